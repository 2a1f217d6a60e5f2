// The horizontal scroll bar on every port: steps of one from its arrows, its trough and its
// keys, a dragged thumb that changes Value once, when released, and a Value kept in its range.
#include "forms/hscrollbar.h"

#include <memory>
#include <vector>

#include "forms/design.h"
#include "forms/form.h"
#include "tests/forms/forms_driver.h"

namespace formstest {
namespace {

// The scroll bar of the window: 1 to 500 at 20, 657 pixels wide.
constexpr forms::ControlDesign kBar[] = {
    {.kind = forms::ControlKind::HScrollBar,
     .name = "Radius",
     .left = 150,
     .top = 150,
     .width = 9855,
     .height = 255,
     .min = 1,
     .max = 500,
     .value = 20},
};

// At 15 twips a pixel the client area is 700 x 60 pixels, and the bar covers 10 to 667 across it.
constexpr forms::FormDesign kDesign = {.name = "FrmBar",
                                       .caption = "滚动条",
                                       .clientWidth = 10500,
                                       .clientHeight = 900,
                                       .startUpPosition = forms::kStartUpScreen,
                                       .controls = kBar};

// Each test starts with a shown form, the bar at 20 and an empty changes_, so the lists expected
// below hold every Change since the form appeared.
class HScrollBarTest : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        // The base SetUp has to come first: it sets the scale the form's twips are converted with
        // and the hook that records errors.
        form_ = std::make_unique<forms::Form>(kDesign);
        bar_ = form_->Control<forms::HScrollBar>("Radius");
        // Reading Value inside the handler also checks that the new value is already in place when
        // Change is raised.
        bar_->Change.Connect([this] { changes_.push_back(bar_->Value()); });
        port.Show(*form_);
    }

    void TearDown() override {
        // The form goes before the base TearDown, while errors raised by its destruction are still
        // recorded and then checked.
        form_.reset();
        FormsTest::TearDown();
    }

    std::unique_ptr<forms::Form> form_;
    forms::HScrollBar* bar_ = nullptr;
    std::vector<int> changes_;  // Value at each Change
};

TEST_F(HScrollBarTest, ArrowsAndTroughMoveByOneAndRaiseChange) {
    port.ClickArrow(bar_, true);
    EXPECT_EQ(bar_->Value(), 21) << "right arrow";
    port.ClickArrow(bar_, false);
    EXPECT_EQ(bar_->Value(), 20) << "left arrow";
    port.ClickTrough(bar_, true);
    EXPECT_EQ(bar_->Value(), 21) << "trough right of the thumb: one step, no jump";
    port.ClickTrough(bar_, false);
    EXPECT_EQ(bar_->Value(), 20) << "trough left of the thumb";
    EXPECT_EQ(changes_, (std::vector<int>{21, 20, 21, 20}));
    EXPECT_EQ(port.ThumbPosition(bar_), 20);
}

TEST_F(HScrollBarTest, KeysMoveItWhileFocused) {
    port.Focus(bar_);
    for (const Key key : {Key::Right, Key::Right, Key::Left, Key::Down, Key::Up, Key::PageDown,
                          Key::PageUp, Key::End, Key::Home}) {
        port.Press(key);
    }
    // From 20, Down and PageDown step towards Max as Right does, Up and PageUp step back as Left
    // does, and End and Home go to 500 and 1.
    EXPECT_EQ(changes_, (std::vector<int>{21, 22, 21, 22, 21, 22, 21, 500, 1}));
    EXPECT_EQ(port.ThumbPosition(bar_), 1);
}

TEST_F(HScrollBarTest, ADraggedThumbChangesOnlyWhenReleased) {
    port.DragThumb(bar_, [&] {
        EXPECT_TRUE(changes_.empty()) << "no Change while dragging";
        EXPECT_EQ(bar_->Value(), 20) << "Value keeps its old value while dragging";
    });
    ASSERT_EQ(changes_.size(), 1u) << "one Change on release";
    // The exact value depends on how far the port drags. Anything above 100 shows that the thumb
    // travelled, since a single step from 20 would give 21.
    EXPECT_GT(changes_[0], 100);
    EXPECT_EQ(bar_->Value(), changes_[0]);
    EXPECT_EQ(port.ThumbPosition(bar_), bar_->Value()) << "the thumb stays where it was let go";
}

TEST_F(HScrollBarTest, StaysWithinItsRange) {
    port.ClickArrow(bar_, false);
    bar_->SetValue(1);
    port.ClickArrow(bar_, false);
    EXPECT_EQ(bar_->Value(), 1);
    // The arrow gives 19 and SetValue gives 1. The second arrow click is already at Min and adds
    // nothing.
    EXPECT_EQ(changes_, (std::vector<int>{19, 1})) << "at Min: no change, no Change";
    bar_->SetValue(500);
    // SetValue(500) raised a Change of its own, which is dropped so that the following checks
    // count from an empty list.
    changes_.clear();
    port.ClickArrow(bar_, true);
    EXPECT_EQ(bar_->Value(), 500);
    bar_->SetValue(500);
    EXPECT_TRUE(changes_.empty()) << "no change, no Change";
    bar_->SetValue(1000);
    EXPECT_EQ(bar_->Value(), 500);
    bar_->SetValue(-5);
    EXPECT_EQ(bar_->Value(), 1);
    // 1000 is cut to 500, the value the bar already has, so it raises nothing. -5 is cut to 1,
    // which is a change and the only entry.
    EXPECT_EQ(changes_, (std::vector<int>{1})) << "a value set by the program raises Change too";
    EXPECT_EQ(port.ThumbPosition(bar_), 1);

    // The widest range of a signed 16-bit value. Its span, 65535, does not fit in 16 signed bits
    // itself, so Value must reach the far end without wrapping.
    bar_->SetMin(-32768);
    bar_->SetMax(32767);
    bar_->SetValue(32767);
    EXPECT_EQ(bar_->Value(), 32767);
    EXPECT_EQ(bar_->Min(), -32768);
    EXPECT_EQ(bar_->Max(), 32767);
}

}  // namespace
}  // namespace formstest
