// The command button on every port: Click from the left mouse button, and from Space or Enter
// while it has the focus.
#include "forms/command_button.h"

#include <memory>

#include "forms/design.h"
#include "forms/form.h"
#include "tests/forms/forms_driver.h"

namespace formstest {
namespace {

// Sends simulated mouse and key input to two command buttons on a shown form and counts the clicks
// each one raises. The fixture builds the form from these constant tables, connects a counter to
// each button's Click and shows the form, so a test only has to send input through the port and
// compare totals. The counters are not reset within a test, so an expected number includes the
// clicks before it.
constexpr forms::ControlDesign kButtons[] = {
    {.kind = forms::ControlKind::CommandButton,
     .name = "First",
     .left = 150,
     .top = 150,
     .width = 1335,
     .height = 375,
     .tabIndex = 0,
     .caption = "选择图像"},
    {.kind = forms::ControlKind::CommandButton,
     .name = "Second",
     .left = 1800,
     .top = 150,
     .width = 1335,
     .height = 375,
     .tabIndex = 1,
     .caption = "Quorblend"},
};

constexpr forms::FormDesign kDesign = {.name = "FrmButtons",
                                       .caption = "按钮",
                                       .clientWidth = 4500,
                                       .clientHeight = 1500,
                                       .startUpPosition = forms::kStartUpScreen,
                                       .controls = kButtons};

class CommandButtonTest : public FormsTest {
  protected:
    // The base fixture is set up first, as the form is built and shown on top of it. The counters
    // are connected before any input is sent, so no click is missed.
    void SetUp() override {
        FormsTest::SetUp();
        form_ = std::make_unique<forms::Form>(kDesign);
        first_ = form_->Control<forms::CommandButton>("First");
        second_ = form_->Control<forms::CommandButton>("Second");
        first_->Click.Connect([this] { ++firstClicks_; });
        second_->Click.Connect([this] { ++secondClicks_; });
        port.Show(*form_);
    }

    void TearDown() override {
        // The form goes before the base fixture is torn down. first_ and second_ are borrowed from
        // it and must not be used after this.
        form_.reset();
        FormsTest::TearDown();
    }

    std::unique_ptr<forms::Form> form_;
    forms::CommandButton* first_ = nullptr;
    forms::CommandButton* second_ = nullptr;
    int firstClicks_ = 0;
    int secondClicks_ = 0;
};

TEST_F(CommandButtonTest, ClickComesFromTheLeftMouseButtonOnly) {
    port.Click(first_, forms::kLeftButton);
    EXPECT_EQ(firstClicks_, 1);
    port.Click(first_, forms::kRightButton);
    port.Click(first_, forms::kMiddleButton);
    EXPECT_EQ(firstClicks_, 1);
    EXPECT_EQ(secondClicks_, 0);
    // The design holds the caption as a narrow string, while Caption() is compared as UTF-16.
    EXPECT_EQ(first_->Caption(), u"选择图像");
    first_->SetCaption(u"打开");
    EXPECT_EQ(first_->Caption(), u"打开");
}

TEST_F(CommandButtonTest, SpaceAndEnterClickTheFocusedButtonOnly) {
    port.Focus(first_);
    port.Press(Key::Space);
    EXPECT_EQ(firstClicks_, 1) << "Space";
    port.Press(Key::Enter);
    EXPECT_EQ(firstClicks_, 2) << "Enter";
    port.Press(Key::KeypadEnter);
    EXPECT_EQ(firstClicks_, 3) << "Enter on the keypad";
    port.Repeat(Key::Enter);
    EXPECT_EQ(firstClicks_, 3) << "a key held down clicks once";
    EXPECT_EQ(secondClicks_, 0) << "no button is a default button";

    // With the focus moved, the same Enter counts for the second button and the first stays at 3.
    port.Focus(second_);
    port.Press(Key::Enter);
    EXPECT_EQ(secondClicks_, 1);
    EXPECT_EQ(firstClicks_, 3);

    port.Press(Key::Enter, forms::kCtrlMask);
    port.Press(Key::A);
    EXPECT_EQ(secondClicks_, 1) << "other keys and Ctrl+Enter do not click";
}

}  // namespace
}  // namespace formstest
