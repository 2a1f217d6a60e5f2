// The label on every port: with AutoSize its size follows its text and its corner stays; without,
// its size stays whatever the text.
#include "forms/label.h"

#include <memory>

#include "forms/design.h"
#include "forms/form.h"
#include "tests/forms/forms_driver.h"

namespace formstest {
namespace {

// At 15 twips a pixel LblRadius stands at (976, 598), and Label1 at (240, 598) with 57 x 25
// pixels, the numbers the tests expect.
constexpr forms::ControlDesign kLabels[] = {
    // One pixel in the design: AutoSize gives it its size.
    {.kind = forms::ControlKind::Label,
     .name = "LblRadius",
     .left = 14640,
     .top = 8970,
     .width = 15,
     .height = 15,
     .caption = "20",
     .autoSize = true},
    {.kind = forms::ControlKind::Label,
     .name = "Label1",
     .left = 3600,
     .top = 8970,
     .width = 855,
     .height = 375,
     .caption = "模糊半径"},
};

constexpr forms::FormDesign kDesign = {.name = "FrmLabels",
                                       .caption = "标签",
                                       .clientWidth = 15480,
                                       .clientHeight = 9345,
                                       .controls = kLabels};

// The form is built but not shown, so the geometry read here must be right before the window
// appears.
class LabelTest : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        form_ = std::make_unique<forms::Form>(kDesign);
    }

    void TearDown() override {
        // Destroyed before the base TearDown so that an error raised on the way is still recorded
        // and checked.
        form_.reset();
        FormsTest::TearDown();
    }

    std::unique_ptr<forms::Form> form_;
};

TEST_F(LabelTest, AutoSizeMakesTheSizeFollowTheTextAndKeepsTheCorner) {
    auto* label = form_->Control<forms::Label>("LblRadius");
    EXPECT_TRUE(label->AutoSize());
    const Rect twenty = port.Geometry(label);
    EXPECT_EQ(twenty.left, 976);
    EXPECT_EQ(twenty.top, 598);
    // Text sizes depend on the port's font, so the checks use loose bounds and comparisons between
    // captions instead of exact pixels.
    EXPECT_GT(twenty.width, 4) << "two digits";
    EXPECT_GT(twenty.height, 4) << "a line of text";

    label->SetCaption(u"500");
    const Rect wide = port.Geometry(label);
    EXPECT_GT(wide.width, twenty.width);
    label->SetCaption(u"1");
    const Rect narrow = port.Geometry(label);
    EXPECT_LT(narrow.width, twenty.width) << "it narrows again";
    EXPECT_GT(narrow.width, 0);
    EXPECT_EQ(narrow.height, twenty.height) << "one line whatever the text";
    label->SetCaption(u"一段更长的文字");
    // Seven full-width characters against two digits, which leaves a wide margin over three times
    // the width.
    EXPECT_GT(port.Geometry(label).width, 3 * twenty.width);
    EXPECT_EQ(port.Geometry(label).left, 976);
    EXPECT_EQ(port.Geometry(label).top, 598);
    EXPECT_EQ(label->Caption(), u"一段更长的文字");

    // The long caption's size is the one to be kept. With AutoSize still on, "1" would shrink the
    // label below the width of "20" and fail the last check.
    label->SetAutoSize(false);
    label->SetCaption(u"1");
    EXPECT_GT(port.Geometry(label).width, 3 * twenty.width) << "without AutoSize it stays";
}

TEST_F(LabelTest, WithoutAutoSizeTheSizeStays) {
    auto* label = form_->Control<forms::Label>("Label1");
    EXPECT_FALSE(label->AutoSize());
    EXPECT_EQ(port.Geometry(label), (Rect{240, 598, 57, 25}));
    // Twelve characters in place of four, far more than 57 pixels can show: the caption is stored
    // whole while the box stays as designed.
    label->SetCaption(u"模糊半径模糊半径模糊半径");
    EXPECT_EQ(port.Geometry(label), (Rect{240, 598, 57, 25}));
    EXPECT_EQ(label->Caption(), u"模糊半径模糊半径模糊半径");
}

}  // namespace
}  // namespace formstest
