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

// What Qt's picture box paints, on the screen and when it is grabbed (its behaviour is
// tests/forms/picture_box_test.cpp): the inner area, the persistent image, the background.
class QtPictureBoxTest : public testsupport::FormsTest {
  protected:
    // The window is not shown here; a test that needs it on the screen adds its boxes first and
    // then calls ShowAndActivate. Boxes made with window_ as parent are deleted with it.
    void SetUp() override {
        FormsTest::SetUp();
        window_.resize(200, 150);
    }

    QWidget window_;
};

TEST_F(QtPictureBoxTest, TheInnerAreaLiesInsideTheBorder) {
    auto* box = new forms::qt::PictureBox(&window_);
    box->resize(100, 50);
    ShowAndActivate(&window_);
    EXPECT_EQ(box->InnerArea()->geometry(), QRect(2, 2, 96, 46));
    box->SetBorderStyle(forms::kBorderNone);
    EXPECT_EQ(box->InnerArea()->geometry(), QRect(0, 0, 100, 50));
}

TEST_F(QtPictureBoxTest, PersistentImageShowsOnRefreshAndEveryRepaint) {
    auto* box = new forms::qt::PictureBox(&window_);
    box->SetBorderStyle(forms::kBorderNone);
    box->SetAutoSize(true);
    box->SetAutoRedraw(true);
    const platform::StdPicturePtr red = SolidPicture(8, 6, kRed);
    box->SetPicture(red);
    ShowAndActivate(&window_);
    QApplication::processEvents();
    ASSERT_TRUE(AllOf(OnScreen(box), box->rect(), kRed));

    // Blue into the persistent image through hDC, as the blur's result is drawn: from a 24-bit
    // buffer, which leaves the fourth byte of each pixel 0.
    Cimage blue;
    ASSERT_TRUE(blue.CreateNewImage(4, 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            blue.Pixels()[y * blue.Stride() + 3 * x] = 0xFF;
        }
    }
    ASSERT_NE(box->hDC(), 0);
    ASSERT_TRUE(blue.OutPut(box->hDC(), 2, 2));
    EXPECT_TRUE(AllOf(OnScreen(box), box->rect(), kRed)) << "not shown before a repaint";

    box->Refresh();  // at once: no event is processed in between
    const QImage shown = OnScreen(box);
    EXPECT_TRUE(AllOf(shown, QRect(2, 2, 4, 3), kBlue));
    EXPECT_EQ(shown.pixel(1, 1), kRed);
    EXPECT_EQ(shown.pixel(6, 5), kRed);

    EXPECT_EQ(box->Picture(), red) << "drawing leaves the Picture alone";
    EXPECT_TRUE(AllOf(Repainted(box), QRect(2, 2, 4, 3), kBlue)) << "every repaint shows it";

    box->SetPicture(SolidPicture(8, 6, kGreen));
    EXPECT_TRUE(AllOf(Repainted(box), box->rect(), kGreen))
        << "a new picture begins the persistent image anew";
}

TEST_F(QtPictureBoxTest, TransparentPartsShowTheBackground) {
    auto* box = new forms::qt::PictureBox(&window_);
    box->SetBorderStyle(forms::kBorderNone);
    box->resize(4, 1);
    box->SetAutoRedraw(true);
    box->SetPicture(SolidPicture(2, 1, 0x00FF0000));  // transparent red
    const QImage painted = Repainted(box);
    EXPECT_EQ(painted.pixel(0, 0), box->palette().color(QPalette::Window).rgb());
}

class QtPictureBoxInBox : public QtPictureBoxTest {
  protected:
    void SetUp() override {
        QtPictureBoxTest::SetUp();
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

TEST_F(QtPictureBoxInBox, TheInnerBoxIsClippedToTheOuterOnesInnerArea) {
    pic_->Move(-5, -5);
    QImage painted = Repainted(container_);
    EXPECT_NE(painted.pixel(0, 0), kRed);
    EXPECT_NE(painted.pixel(1, 1), kRed);
    EXPECT_NE(painted.pixel(18, 18), kRed);
    EXPECT_NE(painted.pixel(19, 10), kRed);
    EXPECT_TRUE(AllOf(painted, QRect(2, 2, 16, 16), kRed));

    pic_->Move(10, 10);  // covers only the lower right of the inner area
    painted = Repainted(container_);
    EXPECT_TRUE(AllOf(painted, QRect(12, 12, 6, 6), kRed));
    EXPECT_NE(painted.pixel(11, 11), kRed);
    EXPECT_NE(painted.pixel(18, 18), kRed) << "not over the border";
}

}  // namespace
