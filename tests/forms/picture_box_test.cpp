// The picture box on every port: its border and scale, AutoSize, the persistent image behind
// hDC, Left and Top with their fractions, and the mouse events in its own scale.
#include "forms/picture_box.h"

#include <memory>
#include <ostream>
#include <vector>

#include "forms/design.h"
#include "forms/form.h"
#include "platform/common/memory_bitmap.h"
#include "platform/gdi.h"
#include "tests/forms/forms_driver.h"

namespace formstest {
namespace {

// Opaque colours as 0xAARRGGBB. PixelOf returns no alpha, so comparisons mask them with 0xFFFFFF.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

constexpr forms::ControlDesign kBoxes[] = {
    // 100 x 50 pixels.
    {.kind = forms::ControlKind::PictureBox, .name = "Box", .width = 1500, .height = 750},
    // 30 x 30 pixels, with AutoSize.
    {.kind = forms::ControlKind::PictureBox,
     .name = "Fitted",
     .left = 1800,
     .width = 450,
     .height = 450,
     .autoSize = true},
    // An inner area of 16 x 16 pixels at (2, 2) of the window's (150, 150), in pixels, holding
    // a box without a border.
    {.kind = forms::ControlKind::PictureBox,
     .name = "Container",
     .left = 150,
     .top = 1500,
     .width = 300,
     .height = 300,
     .scaleMode = forms::kPixels},
    {.kind = forms::ControlKind::PictureBox,
     .name = "Pic",
     .parent = "Container",
     .width = 450,
     .height = 450,
     .autoSize = true,
     .scaleMode = forms::kPixels,
     .autoRedraw = true,
     .borderStyle = forms::kBorderNone},
};

constexpr forms::FormDesign kDesign = {.name = "FrmBoxes",
                                       .caption = "图片框",
                                       .clientWidth = 4500,
                                       .clientHeight = 3000,
                                       .startUpPosition = forms::kStartUpScreen,
                                       .controls = kBoxes};

// Pic has AutoRedraw and gets its red picture here, so each test starts with one persistent image
// already alive. The form is not shown; a fixture that needs mouse input shows it itself.
class PictureBoxTest : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        form_ = std::make_unique<forms::Form>(kDesign);
        box_ = form_->Control<forms::PictureBox>("Box");
        fitted_ = form_->Control<forms::PictureBox>("Fitted");
        container_ = form_->Control<forms::PictureBox>("Container");
        pic_ = form_->Control<forms::PictureBox>("Pic");
        pic_->SetPicture(SolidPicture(30, 30, kRed));
    }

    void TearDown() override {
        // The form is released while the recording error hook is still installed, so a failure in
        // its destruction reaches the base check.
        form_.reset();
        FormsTest::TearDown();
    }

    std::unique_ptr<forms::Form> form_;
    forms::PictureBox* box_ = nullptr;
    forms::PictureBox* fitted_ = nullptr;
    forms::PictureBox* container_ = nullptr;
    forms::PictureBox* pic_ = nullptr;
};

TEST_F(PictureBoxTest, TheBorderTakesTwoPixelsEachSide) {
    EXPECT_EQ(box_->BorderStyle(), forms::kBorderFixedSingle) << "the default";
    EXPECT_EQ(box_->ScaleMode(), forms::kTwips) << "the default";
    // 1500 twips less two borders of 2 pixels at 15 twips each: 1500 - 60 = 1440. In pixels that
    // is 100 - 4 = 96, and 50 - 4 = 46 for the height.
    EXPECT_EQ(box_->ScaleWidth(), 1440.0f);
    box_->SetScaleMode(forms::kPixels);
    EXPECT_EQ(box_->ScaleWidth(), 96.0f);
    EXPECT_EQ(box_->ScaleHeight(), 46.0f);
    box_->SetBorderStyle(forms::kBorderNone);
    EXPECT_EQ(box_->ScaleWidth(), 100.0f);
    EXPECT_EQ(box_->ScaleHeight(), 50.0f);
    EXPECT_EQ(port.Geometry(box_), (Rect{0, 0, 100, 50})) << "the box itself keeps its size";
    box_->SetScaleMode(forms::kTwips);
    EXPECT_EQ(box_->ScaleWidth(), 1500.0f);
    // A refused value must throw and leave the property as it was, which the two checks after
    // these calls confirm.
    EXPECT_THROW(box_->SetBorderStyle(2), platform::Error);
    EXPECT_THROW(box_->SetScaleMode(5), platform::Error);
    EXPECT_EQ(box_->BorderStyle(), forms::kBorderNone);
    EXPECT_EQ(box_->ScaleMode(), forms::kTwips);
}

TEST_F(PictureBoxTest, AutoSizeTakesThePicturesSize) {
    fitted_->SetPicture(SolidPicture(10, 7, kRed));
    // 10 + 4 by 7 + 4 pixels. The left edge stays at 1800 / 15 = 120, and taking the border away
    // below fits the box again to 10 x 7.
    EXPECT_EQ(port.Geometry(fitted_), (Rect{120, 0, 14, 11})) << "the picture and the border";
    fitted_->SetBorderStyle(forms::kBorderNone);
    EXPECT_EQ(port.Geometry(fitted_), (Rect{120, 0, 10, 7}));
    fitted_->SetScaleMode(forms::kPixels);
    EXPECT_EQ(fitted_->ScaleWidth(), 10.0f);
    EXPECT_EQ(fitted_->ScaleHeight(), 7.0f);

    box_->SetPicture(SolidPicture(10, 7, kRed));
    EXPECT_EQ(port.Geometry(box_), (Rect{0, 0, 100, 50}))
        << "without AutoSize the box keeps its size";
    box_->SetAutoSize(true);
    EXPECT_EQ(port.Geometry(box_), (Rect{0, 0, 14, 11})) << "AutoSize turned on fits it at once";
}

TEST_F(PictureBoxTest, ThePersistentImageHoldsThePictureAndWhatIsDrawnIntoIt) {
    EXPECT_EQ(box_->hDC(), 0) << "no AutoRedraw, no persistent image";
    ASSERT_NE(pic_->hDC(), 0);
    EXPECT_EQ(PixelOf(pic_->hDC(), 0, 0), kRed & 0xFFFFFF);
    // The last pixel of the 30 x 30 picture: the image covers the whole inner area, not just its
    // first corner.
    EXPECT_EQ(PixelOf(pic_->hDC(), 29, 29), kRed & 0xFFFFFF);

    // Blue into the persistent image through hDC, as the blur's result is drawn: BitBlt from a
    // 24-bit bitmap.
    const platform::MemoryBitmap blue(4, 3, 24);
    ASSERT_TRUE(blue.Created());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Byte 0 of a 24-bit pixel is blue. Only that byte is written; the pure blue expected
            // below relies on green and red being zero in the new bitmap.
            blue.View().Row(y)[3 * x] = 0xFF;
        }
    }
    // Covers x 2 to 5 and y 2 to 4. The checks take its first and last pixels, (2, 2) and (5, 4),
    // and the pixels diagonally outside them, (1, 1) and (6, 5), which must stay red.
    ASSERT_TRUE(platform::BitBlt(pic_->hDC(), 2, 2, 4, 3, blue.Dc(), 0, 0, platform::SRCCOPY));
    pic_->Refresh();
    EXPECT_EQ(PixelOf(pic_->hDC(), 2, 2), kBlue & 0xFFFFFF);
    EXPECT_EQ(PixelOf(pic_->hDC(), 5, 4), kBlue & 0xFFFFFF);
    EXPECT_EQ(PixelOf(pic_->hDC(), 1, 1), kRed & 0xFFFFFF);
    EXPECT_EQ(PixelOf(pic_->hDC(), 6, 5), kRed & 0xFFFFFF);
    EXPECT_NE(pic_->Picture(), nullptr) << "drawing leaves the Picture alone";

    pic_->SetPicture(SolidPicture(30, 30, kGreen));
    EXPECT_EQ(PixelOf(pic_->hDC(), 2, 2), kGreen & 0xFFFFFF)
        << "a new picture begins the persistent image anew";
    pic_->SetAutoRedraw(false);
    EXPECT_EQ(pic_->hDC(), 0);
}

TEST_F(PictureBoxTest, GivesItsGdiObjectsBack) {
    // Pic's device context and bitmap are already in this count, which is why the last check goes
    // below it.
    const std::size_t before = platform::LiveGdiObjects();
    box_->SetAutoRedraw(true);
    box_->SetPicture(SolidPicture(8, 6, kRed));
    EXPECT_EQ(platform::LiveGdiObjects(), before + 2) << "a device context and a bitmap";
    // A new picture and then a new box size each touch the image. An old bitmap or device context
    // left behind would push the count above before + 2.
    box_->SetPicture(SolidPicture(9, 6, kRed));
    box_->SetAutoSize(true);  // a new size for the image
    EXPECT_EQ(platform::LiveGdiObjects(), before + 2);
    box_->SetAutoRedraw(false);
    EXPECT_EQ(platform::LiveGdiObjects(), before);
    box_->SetAutoRedraw(true);
    // Box's image is alive again here, at before + 2. The form gives back that pair and Pic's
    // pair, ending at before - 2.
    form_.reset();
    EXPECT_EQ(platform::LiveGdiObjects(), before - 2) << "Pic's image goes with the form too";
}

TEST_F(PictureBoxTest, LeftAndTopKeepTheirFractions) {
    EXPECT_EQ(port.Geometry(pic_), (Rect{0, 0, 30, 30}));
    pic_->Move(-11.5f, 3.25f);
    EXPECT_EQ(pic_->Left(), -11.5f);
    EXPECT_EQ(pic_->Top(), 3.25f);
    // Rounding is floor(v + 0.5): -11.5 gives -11 and 3.25 gives 3. Below, -11.75 gives -12 and
    // -0.5 gives 0. Left and Top themselves keep the unrounded values.
    EXPECT_EQ(port.Geometry(pic_), (Rect{-11, 3, 30, 30})) << "the nearest pixel, halves upwards";
    pic_->SetLeft(pic_->Left() - 0.25f);
    EXPECT_EQ(pic_->Left(), -11.75f);
    EXPECT_EQ(port.Geometry(pic_).left, -12);
    pic_->SetTop(-0.5f);
    EXPECT_EQ(port.Geometry(pic_).top, 0);

    // On the window, whose scale is twips, Left and Top are twips.
    EXPECT_EQ(container_->Left(), 150.0f);
    // 240 / 15 = 16 and 120 / 15 = 8. The size stays 300 / 15 = 20 pixels.
    container_->Move(240, 120);
    EXPECT_EQ(port.Geometry(container_), (Rect{16, 8, 20, 20}));
    // The same twips now land on 240 / 12 = 20 and 120 / 12 = 10, while the size stays at 20
    // pixels because Move is given only a position. TearDown sets the scale back to 15 for the
    // next test.
    forms::Screen::SetTwipsPerPixel(12.0f, 12.0f);
    container_->Move(240, 120);
    EXPECT_EQ(port.Geometry(container_), (Rect{20, 10, 20, 20}));
}

// What a picture box's mouse events carried.
struct Seen {
    char kind;  // 'D' MouseDown, 'M' MouseMove
    // For MouseDown, button is the one that went down; for MouseMove, it is the set of all buttons
    // held.
    std::int16_t button, shift;
    float x, y;
    bool operator==(const Seen&) const = default;
};
// gtest finds this operator when a comparison fails and prints the events in readable form instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << s.kind << "(" << s.button << ", " << s.shift << ", " << s.x << ", " << s.y << ")";
}

// Adds recording handlers and a shown window to the boxes. MouseUp has no handler here, so
// releases leave no entry in events_.
class PictureBoxMouse : public PictureBoxTest {
  protected:
    void SetUp() override {
        PictureBoxTest::SetUp();
        container_->Move(150, 150);
        // The border makes the box's own pixel (0, 0) differ from its corner. With the container
        // at window pixel (10, 10), its border of 2, Pic at (-1, 2) after rounding and Pic's
        // border of 2, that pixel lies at (13, 16).
        pic_->SetBorderStyle(forms::kBorderFixedSingle);
        pic_->Move(-1.5f, 2.0f);
        pic_->MouseDown.Connect([this](std::int16_t button, std::int16_t shift, float x, float y) {
            events_.push_back({'D', button, shift, x, y});
        });
        pic_->MouseMove.Connect([this](std::int16_t button, std::int16_t shift, float x, float y) {
            events_.push_back({'M', button, shift, x, y});
        });
        port.Show(*form_);
    }

    // A point of the window, from one of pic_'s own pixels (inside its border).
    Point At(int x, int y) { return port.WindowPoint(pic_, {x, y}); }

    std::vector<Seen> events_;
};

TEST_F(PictureBoxMouse, ButtonIsABitSetAndXYAreTheBoxsOwnPixels) {
    using forms::kLeftButton, forms::kRightButton, forms::kMiddleButton;
    port.MouseMove(pic_, At(5, 6), 0);
    port.MouseDown(pic_, At(5, 6), kLeftButton);
    port.MouseMove(pic_, At(7, 9), kLeftButton);
    // The left button is still held, yet the event must carry only the button that went down: 2,
    // with shift 1 | 2 = 3.
    port.MouseDown(pic_, At(7, 9), kRightButton, forms::kShiftMask | forms::kCtrlMask);
    // Outside the box with buttons held: the box keeps the mouse.
    port.MouseMove(pic_, At(-3, 9), kLeftButton | kRightButton, forms::kCtrlMask);
    port.MouseUp(pic_, At(-3, 9), kRightButton);
    port.MouseUp(pic_, At(-3, 9), kLeftButton);
    port.MouseMove(pic_, At(3, 4), 0);
    port.MouseDown(pic_, At(3, 4), kMiddleButton, forms::kAltMask);
    port.MouseUp(pic_, At(3, 4), kMiddleButton);
    port.MouseMove(pic_, At(4, 4), 0);

    // The move outside the box carries left and right together, 1 | 2 = 3, with Ctrl as 2 and a
    // negative x. The three releases show only in the later moves, whose button is 0 again.
    const std::vector<Seen> expected = {
        {'M', 0, 0, 5, 6}, {'D', 1, 0, 5, 6},  {'M', 1, 0, 7, 9},
        {'D', 2, 3, 7, 9}, {'M', 3, 2, -3, 9},  // every button held
        {'M', 0, 0, 3, 4}, {'D', 4, 4, 3, 4},  {'M', 0, 0, 4, 4},
    };
    EXPECT_EQ(events_, expected);
}

TEST_F(PictureBoxMouse, XAndYAreTakenWhereTheBoxStandsNow) {
    // A drag that moves the box under the pointer, as panning does.
    float downX = 0;
    // These handlers join the fixture's, which go on recording into events_ for the count at the
    // end.
    pic_->MouseDown.Connect([&](std::int16_t, std::int16_t, float x, float) { downX = x; });
    pic_->MouseMove.Connect([&](std::int16_t button, std::int16_t, float x, float) {
        if (button == forms::kLeftButton) {
            // The press is at x = 5. Each move finds the pointer at 8 in the box, so Left grows by
            // 3: -1.5, 1.5, 4.5, 7.5. As halves round upwards, the box also moves exactly 3 pixels
            // on screen each time.
            pic_->SetLeft(pic_->Left() + x - downX);
        }
    });
    const Point start = At(5, 5);
    port.MouseMove(pic_, start, 0);
    port.MouseDown(pic_, start, forms::kLeftButton);
    for (int step = 1; step <= 3; ++step) {
        // Points are given in the window's client area and counted from the start, so they do not
        // shift along with the box.
        port.MouseMove(pic_, {start.x + 3 * step, start.y}, forms::kLeftButton);
    }
    port.MouseUp(pic_, {start.x + 9, start.y}, forms::kLeftButton);
    EXPECT_EQ(pic_->Left(), -1.5f + 9) << "the pressed point stays under the pointer";
    int moves = 0;
    for (const Seen& s : events_) {
        if (s.kind == 'M' && s.button == forms::kLeftButton) {
            ++moves;
            // If x were measured from where the box stood at the press, the moves would give 8, 11
            // and 14 and the box would run ahead of the pointer.
            EXPECT_EQ(s.x, 8) << "each move 3 pixels right of where the box then stood";
        }
    }
    EXPECT_EQ(moves, 3);
}

TEST_F(PictureBoxMouse, XAndYFollowTheScaleMode) {
    pic_->SetScaleMode(forms::kTwips);
    port.MouseMove(pic_, At(5, 6), 0);
    port.MouseDown(pic_, At(5, 6), forms::kLeftButton);
    port.MouseUp(pic_, At(5, 6), forms::kLeftButton);
    ASSERT_EQ(events_.size(), 2u);
    // At 15 twips a pixel, (5, 6) becomes (75, 90). Entry 0 is the move; the release is not
    // recorded, hence two events.
    EXPECT_EQ(events_[1], (Seen{'D', 1, 0, 75, 90}));
}

}  // namespace
}  // namespace formstest
