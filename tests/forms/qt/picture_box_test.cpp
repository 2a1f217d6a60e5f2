/*
 * Checks a picture box from its geometry and painting to the mouse events it raises. Solid-colour
 * pictures make the painted result easy to test pixel by pixel, read either from the screen as it
 * stands or from a fresh repaint. The fixtures build on each other: a bare window, then a box
 * inside a box, then the same pair with its mouse events recorded. Sizes and positions rest on the
 * 15 twips per pixel that the base fixture sets before each test.
 */
#include "forms/qt/picture_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <vector>

#include "image/cimage.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/soft/std_picture.h"
#include "tests/forms/qt/forms_test_support.h"

namespace {

// Opaque, with alpha 0xFF, because that is what pixel() returns for the Format_RGB32 images these
// are compared with.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;

// A picture of one colour, whose HIMETRIC size converts back to its pixels at 15 twips a pixel.
platform::StdPicturePtr SolidPicture(int width, int height, QRgb colour) {
    // Four bytes per pixel in the order blue, green, red, alpha. Alpha is taken from `colour`, so
    // 0x00FF0000 makes a fully transparent picture.
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < width * height; ++i) {
        bgra.insert(
            bgra.end(),
            {static_cast<std::uint8_t>(qBlue(colour)), static_cast<std::uint8_t>(qGreen(colour)),
             static_cast<std::uint8_t>(qRed(colour)), static_cast<std::uint8_t>(qAlpha(colour))});
    }
    // At 15 twips a pixel, 10 pixels are 150 twips, or about 265 HIMETRIC units at 2540 to the
    // inch.
    return std::make_shared<const platform::StdPicture>(
        width, height, std::move(bgra),
        static_cast<std::int32_t>(platform::PixelsToHimetric(width, 15.0f)),
        static_cast<std::int32_t>(platform::PixelsToHimetric(height, 15.0f)));
}

// What the screen shows of `widget` now, without painting anything anew.
QImage OnScreen(QWidget* widget) {
    // The grab is made from the top-level window, so the widget's corner must be given in that
    // window's coordinates.
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// `widget` painted anew, children included.
QImage Repainted(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// True when every pixel of `area` in `image` is `colour`.
bool AllOf(const QImage& image, QRect area, QRgb colour) {
    // QRect's bottom() and right() are the last row and column inside it, hence <=. `area` must
    // lie within the image; an empty one gives true.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != colour) {
                return false;
            }
        }
    }
    return true;
}

class PictureBoxTest : public testsupport::FormsTest {
  protected:
    // The window is not shown here; a test that needs it on the screen adds its boxes first and
    // then calls ShowAndActivate. Boxes made with window_ as parent are deleted with it.
    void SetUp() override {
        FormsTest::SetUp();
        window_.resize(200, 150);
    }

    QWidget window_;
};

// The border takes 2 pixels on each side, so 100 x 50 leaves 96 x 46 inside. Without it the inner
// area is the whole box, and 100 pixels at 15 twips make 1500.
TEST_F(PictureBoxTest, TheBorderTakesTwoPixelsEachSide) {
    auto* box = new forms::qt::PictureBox(&window_);
    box->resize(100, 50);
    ShowAndActivate(&window_);
    EXPECT_EQ(box->BorderStyle(), forms::kBorderFixedSingle) << "the default";
    box->SetScaleMode(forms::kPixels);
    EXPECT_EQ(box->ScaleWidth(), 96.0f);
    EXPECT_EQ(box->ScaleHeight(), 46.0f);
    EXPECT_EQ(box->InnerArea()->geometry(), QRect(2, 2, 96, 46));
    box->SetBorderStyle(forms::kBorderNone);
    EXPECT_EQ(box->ScaleWidth(), 100.0f);
    EXPECT_EQ(box->InnerArea()->geometry(), QRect(0, 0, 100, 50));
    box->SetScaleMode(forms::kTwips);
    EXPECT_EQ(box->ScaleWidth(), 1500.0f);
    // Values outside the supported ones must throw, not be ignored: 2 as a border style and 5 as a
    // scale mode.
    EXPECT_THROW(box->SetBorderStyle(2), platform::Error);
    EXPECT_THROW(box->SetScaleMode(5), platform::Error);
}

TEST_F(PictureBoxTest, AutoSizeTakesThePicturesSize) {
    auto* box = new forms::qt::PictureBox(&window_);
    box->resize(30, 30);
    box->SetAutoSize(true);
    box->SetPicture(SolidPicture(10, 7, kRed));
    // 10 + 2 * 2 = 14 and 7 + 2 * 2 = 11. Removing the border below must fit the box to the
    // picture again without a new SetPicture.
    EXPECT_EQ(box->size(), QSize(14, 11)) << "the picture and the border";
    box->SetBorderStyle(forms::kBorderNone);
    EXPECT_EQ(box->size(), QSize(10, 7));
    box->SetScaleMode(forms::kPixels);
    EXPECT_EQ(box->ScaleWidth(), 10.0f);
    EXPECT_EQ(box->ScaleHeight(), 7.0f);

    auto* fixed = new forms::qt::PictureBox(&window_);
    fixed->resize(30, 30);
    fixed->SetPicture(SolidPicture(10, 7, kRed));
    EXPECT_EQ(fixed->size(), QSize(30, 30)) << "without AutoSize the box keeps its size";
}

TEST_F(PictureBoxTest, PersistentImageShowsOnRefreshAndEveryRepaint) {
    auto* box = new forms::qt::PictureBox(&window_);
    box->SetBorderStyle(forms::kBorderNone);
    box->SetAutoSize(true);
    box->SetAutoRedraw(true);
    const platform::StdPicturePtr red = SolidPicture(8, 6, kRed);
    box->SetPicture(red);
    ShowAndActivate(&window_);
    // Lets pending paint events run, so that the red picture is on the screen before it is grabbed
    // as the starting state.
    QApplication::processEvents();
    ASSERT_TRUE(AllOf(OnScreen(box), box->rect(), kRed));

    // Blue into the persistent image through hDC, as the blur's result is drawn: from a 24-bit
    // buffer, which leaves the fourth byte of each pixel 0.
    Cimage blue;
    ASSERT_TRUE(blue.CreateNewImage(4, 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The first of a pixel's three bytes is blue. Rows are Stride() bytes apart, which can
            // be more than 3 * 4 because of padding.
            blue.Pixels()[y * blue.Stride() + 3 * x] = 0xFF;
        }
    }
    ASSERT_NE(box->hDC(), 0);
    ASSERT_TRUE(blue.OutPut(box->hDC(), 2, 2));
    // No event is processed between the drawing and this grab, so the screen still holds the
    // earlier painting.
    EXPECT_TRUE(AllOf(OnScreen(box), box->rect(), kRed)) << "not shown before a repaint";

    box->Refresh();  // at once: no event is processed in between
    const QImage shown = OnScreen(box);
    EXPECT_TRUE(AllOf(shown, QRect(2, 2, 4, 3), kBlue));
    // The blue block covers x 2 to 5 and y 2 to 4. The points (1, 1) and (6, 5) lie just outside
    // its opposite corners and show that it was neither shifted nor stretched.
    EXPECT_EQ(shown.pixel(1, 1), kRed);
    EXPECT_EQ(shown.pixel(6, 5), kRed);

    EXPECT_EQ(box->Picture(), red) << "drawing leaves the Picture alone";
    EXPECT_TRUE(AllOf(Repainted(box), QRect(2, 2, 4, 3), kBlue)) << "every repaint shows it";

    box->SetPicture(SolidPicture(8, 6, kGreen));
    EXPECT_TRUE(AllOf(Repainted(box), box->rect(), kGreen))
        << "a new picture begins the persistent image anew";
}

TEST_F(PictureBoxTest, TransparentPartsShowTheBackground) {
    auto* box = new forms::qt::PictureBox(&window_);
    box->SetBorderStyle(forms::kBorderNone);
    box->resize(4, 1);
    box->SetAutoRedraw(true);
    // The colour bytes are red but alpha is 0, so red in the result would mean that alpha was
    // ignored. Pixel (0, 0) lies under the picture, not beside it.
    box->SetPicture(SolidPicture(2, 1, 0x00FF0000));  // transparent red
    const QImage painted = Repainted(box);
    EXPECT_EQ(painted.pixel(0, 0), box->palette().color(QPalette::Window).rgb());
}

TEST_F(PictureBoxTest, GivesItsGdiObjectsBack) {
    // Counted first, because only the difference made by this box matters, not what is already
    // alive.
    const std::size_t before = platform::LiveGdiObjects();
    auto* box = new forms::qt::PictureBox(&window_);
    box->SetAutoRedraw(true);
    box->SetPicture(SolidPicture(8, 6, kRed));
    EXPECT_EQ(platform::LiveGdiObjects(), before + 2) << "a device context and a bitmap";
    // A picture of another size and then a resize may each need a new bitmap. The count staying at
    // two shows that any replaced object was released.
    box->SetPicture(SolidPicture(9, 6, kRed));
    box->resize(50, 40);
    EXPECT_EQ(platform::LiveGdiObjects(), before + 2);
    // Deleting a child also takes it out of its parent's list, so window_ does not delete it a
    // second time.
    delete box;
    EXPECT_EQ(platform::LiveGdiObjects(), before);

    auto* plain = new forms::qt::PictureBox(&window_);
    plain->SetPicture(SolidPicture(8, 6, kRed));
    EXPECT_EQ(plain->hDC(), 0) << "no persistent image without AutoRedraw";
    EXPECT_EQ(platform::LiveGdiObjects(), before);
}

class PictureBoxInBox : public PictureBoxTest {
  protected:
    // The inner box is made with the container as parent but lands in the container's inner area.
    // The container's scale is set to pixels because Left and Top of the inner box are measured in
    // it. At 30 x 30 the picture is larger than the 16 x 16 area, so it can be moved about and
    // clipped.
    void SetUp() override {
        PictureBoxTest::SetUp();
        container_ = new forms::qt::PictureBox(&window_);
        container_->setGeometry(10, 10, 20, 20);  // inner area 16 x 16 at (2, 2)
        container_->SetScaleMode(forms::kPixels);
        pic_ = new forms::qt::PictureBox(container_);
        pic_->SetBorderStyle(forms::kBorderNone);
        pic_->SetScaleMode(forms::kPixels);
        pic_->SetAutoSize(true);
        pic_->SetAutoRedraw(true);
        pic_->SetPicture(SolidPicture(30, 30, kRed));
    }

    forms::qt::PictureBox* container_ = nullptr;
    forms::qt::PictureBox* pic_ = nullptr;
};

TEST_F(PictureBoxInBox, LeftAndTopKeepTheirFractions) {
    ASSERT_EQ(pic_->parentWidget(), container_->InnerArea());
    // The widget stands at floor(value + 0.5): -11.5 gives -11, 3.25 gives 3, -11.75 gives -12 and
    // -0.5 gives 0. Left and Top return the unrounded value, so small steps add up instead of
    // being lost.
    pic_->Move(-11.5f, 3.25f);
    EXPECT_EQ(pic_->Left(), -11.5f);
    EXPECT_EQ(pic_->Top(), 3.25f);
    EXPECT_EQ(pic_->pos(), QPoint(-11, 3)) << "the nearest whole pixel, halves upwards";
    pic_->SetLeft(pic_->Left() - 0.25f);
    EXPECT_EQ(pic_->Left(), -11.75f);
    EXPECT_EQ(pic_->pos(), QPoint(-12, 3));
    pic_->SetTop(-0.5f);
    EXPECT_EQ(pic_->pos(), QPoint(-12, 0));

    // On the window, whose scale is twips, Left and Top are twips.
    container_->Move(240, 120);
    EXPECT_EQ(container_->pos(), QPoint(16, 8));
    // The same 240 and 120 twips now give 240 / 12 = 20 and 120 / 12 = 10 pixels. The second Move
    // is what converts them with the new scale; TearDown puts 15 back.
    forms::Screen::SetTwipsPerPixel(12.0f, 12.0f);
    container_->Move(240, 120);
    EXPECT_EQ(container_->pos(), QPoint(20, 10));
}

TEST_F(PictureBoxInBox, TheInnerBoxIsClippedToTheOuterOnesInnerArea) {
    // From -5 the 30 pixels reach to 24, past both ends of the 16-pixel area. The picture must
    // fill it completely and still leave the two border pixels on each side alone.
    pic_->Move(-5, -5);
    QImage painted = Repainted(container_);
    EXPECT_NE(painted.pixel(0, 0), kRed);
    EXPECT_NE(painted.pixel(1, 1), kRed);
    EXPECT_NE(painted.pixel(18, 18), kRed);
    EXPECT_NE(painted.pixel(19, 10), kRed);
    EXPECT_TRUE(AllOf(painted, QRect(2, 2, 16, 16), kRed));

    // The inner area starts at (2, 2), so the picture begins at (12, 12) and 6 of its pixels fit
    // before the border at 18.
    pic_->Move(10, 10);  // covers only the lower right of the inner area
    painted = Repainted(container_);
    EXPECT_TRUE(AllOf(painted, QRect(12, 12, 6, 6), kRed));
    EXPECT_NE(painted.pixel(11, 11), kRed);
    EXPECT_NE(painted.pixel(18, 18), kRed) << "not over the border";
}

class PictureBoxMouse : public PictureBoxInBox {
  protected:
    // The container grows to 100 x 100 so that the points used by the tests are not clipped away.
    // The box gets a border and a fractional Left, so that x and y are tested with both in play.
    void SetUp() override {
        PictureBoxInBox::SetUp();
        container_->setGeometry(10, 10, 100, 100);
        pic_->SetBorderStyle(forms::kBorderFixedSingle);
        pic_->Move(-1.5f, 2.0f);
        pic_->MouseDown.Connect([this](std::int16_t button, std::int16_t shift, float x, float y) {
            events_.push_back({'D', button, shift, x, y});
        });
        pic_->MouseMove.Connect([this](std::int16_t button, std::int16_t shift, float x, float y) {
            events_.push_back({'M', button, shift, x, y});
        });
        ShowAndActivate(&window_);
    }

    // A point of the window, from one of pic_'s own pixels (inside its border).
    QPoint WindowPoint(int x, int y) const {
        // Uses the box's position at the time of the call; a point kept from before a move no
        // longer names the same pixel of the box.
        return pic_->InnerArea()->mapTo(&window_, QPoint(x, y));
    }

    // One recorded event: kind is 'D' for MouseDown and 'M' for MouseMove. The equality lets whole
    // lists be compared.
    struct Seen {
        char kind;
        std::int16_t button, shift;
        float x, y;
        bool operator==(const Seen&) const = default;
    };
    // Lets a failed comparison print the events readably. It is found by argument lookup because
    // Seen is a member of this class.
    friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
        return out << s.kind << "(" << s.button << ", " << s.shift << ", " << s.x << ", " << s.y
                   << ")";
    }
    std::vector<Seen> events_;
};

TEST_F(PictureBoxMouse, ButtonIsABitSetAndXYAreTheBoxsOwnPixels) {
    // Input goes to the window rather than to the box, so Qt itself picks the widget under the
    // pointer and adds the move when the pointer jumps.
    QWindow* window = window_.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, WindowPoint(5, 6));
    QTest::mouseMove(window, WindowPoint(7, 9));
    QTest::mousePress(window, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier,
                      WindowPoint(7, 9));
    QTest::mouseMove(window, WindowPoint(8, 9));
    QTest::mouseRelease(window, Qt::RightButton, {}, WindowPoint(8, 9));
    QTest::mouseRelease(window, Qt::LeftButton, {}, WindowPoint(8, 9));
    QTest::mousePress(window, Qt::MiddleButton, Qt::AltModifier, WindowPoint(3, 4));
    QTest::mouseRelease(window, Qt::MiddleButton, {}, WindowPoint(3, 4));
    QTest::mouseMove(window, WindowPoint(4, 4));

    // For a press, button is the one that went down; for a move, it is the sum of those held: left
    // 1, right 2, middle 4, so left and right give 3. Shift adds up likewise, Shift 1, Ctrl 2 and
    // Alt 4, so Shift with Ctrl gives 3. Pressing at a new point first yields a move there, as
    // with {'M', 0, 4, 3, 4}. Releases add nothing here.
    const std::vector<Seen> expected = {
        {'M', 0, 0, 5, 6},  // the pointer arrives
        {'D', 1, 0, 5, 6}, {'M', 1, 0, 7, 9}, {'D', 2, 3, 7, 9},
        {'M', 3, 0, 8, 9},  // every button held
        {'M', 0, 4, 3, 4}, {'D', 4, 4, 3, 4}, {'M', 0, 0, 4, 4},
    };
    EXPECT_EQ(events_, expected);
}

TEST_F(PictureBoxMouse, XAndYAreTakenWhereTheBoxStandsNow) {
    // A drag that moves the box under the pointer, as panning does.
    float downX = 0;
    // Connected in addition to the fixture's handlers, which go on filling events_.
    pic_->MouseDown.Connect([&](std::int16_t, std::int16_t, float x, float) { downX = x; });
    pic_->MouseMove.Connect([&](std::int16_t button, std::int16_t, float x, float) {
        if (button == forms::kLeftButton) {
            // The press gives downX = 5 and each move arrives with x = 8, so Left grows by 3 each
            // time: -1.5, 1.5, 4.5, 7.5. Were x measured from the box's old place, it would grow
            // from move to move and the box would run ahead of the pointer.
            pic_->SetLeft(pic_->Left() + x - downX);
        }
    });
    QWindow* window = window_.windowHandle();
    // Fixed in window coordinates before the drag; calling WindowPoint again later would follow
    // the moving box.
    const QPoint start = WindowPoint(5, 5);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 3; ++step) {
        QTest::mouseMove(window, start + QPoint(3 * step, 0));
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(9, 0));
    EXPECT_EQ(pic_->Left(), -1.5f + 9) << "the pressed point stays under the pointer";
    for (const Seen& s : events_) {
        if (s.kind == 'M' && s.button == forms::kLeftButton) {
            EXPECT_EQ(s.x, 8) << "each move 3 pixels right of where the box then stood";
        }
    }
}

TEST_F(PictureBoxMouse, XAndYFollowTheScaleMode) {
    pic_->SetScaleMode(forms::kTwips);
    QTest::mousePress(window_.windowHandle(), Qt::LeftButton, {}, WindowPoint(5, 6));
    QTest::mouseRelease(window_.windowHandle(), Qt::LeftButton, {}, WindowPoint(5, 6));
    ASSERT_EQ(events_.size(), 2u);
    // Entry 0 is the move that brings the pointer in, so the press is entry 1. In twips 5 * 15 =
    // 75 and 6 * 15 = 90: the box's own scale counts here, not its container's.
    EXPECT_EQ(events_[1], (Seen{'D', 1, 0, 75, 90}));
}

}  // namespace
