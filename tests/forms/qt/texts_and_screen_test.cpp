/*
 * Checks the text helpers on fixed strings, and the conversion between twips and pixels against
 * the real primary screen and then against a made-up one. The screen scale is shared state that
 * the lower layer reads too; the fixture sets it back to 15 after each test.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "forms/screen.h"
#include "forms/texts.h"
#include "platform/instance.h"
#include "platform/screen_metrics.h"
#include "tests/forms/qt/forms_test_support.h"

namespace {

using TextsTest = testsupport::FormsTest;

TEST_F(TextsTest, SpaceTrimAndDecimalText) {
    EXPECT_EQ(forms::Space(3), u"   ");
    EXPECT_EQ(forms::Space(0), u"");
    // A negative count gives an empty text, not an error.
    EXPECT_EQ(forms::Space(-2), u"");
    EXPECT_EQ(forms::Trim(u"  C:\\图片\\a.bmp   "), u"C:\\图片\\a.bmp");
    EXPECT_EQ(forms::Trim(u"\ta b\n"), u"\ta b\n") << "spaces only";
    EXPECT_EQ(forms::Trim(u"    "), u"");
    EXPECT_EQ(forms::CStr(500), u"500");
    EXPECT_EQ(forms::CStr(-32768), u"-32768");
    EXPECT_EQ(forms::CStr(47), u"47") << "no leading blank";
    const forms::String text = u"选择图像 /tmp/照片.jpg";
    // The round trip holds only where the system's 8-bit encoding has these characters, as UTF-8
    // does.
    EXPECT_EQ(forms::FromAnsi(forms::ToAnsi(text)), text);
    EXPECT_EQ(forms::ToAnsi(text), QString::fromStdU16String(text).toLocal8Bit().toStdString())
        << "the system's 8-bit encoding";
    EXPECT_EQ(forms::ToUtf8(forms::FromUtf8("模糊半径")), "模糊半径");
    EXPECT_EQ(forms::FromUtf8("模糊半径"), u"模糊半径");
}

using ScreenTest = testsupport::FormsTest;

TEST_F(ScreenTest, TwipsPerPixelIs1440OverTheLogicalDotsPerInch) {
    // Replaces the fixture's 15 with the real screen's value; 96 dots per inch would give 1440 /
    // 96 = 15 again.
    forms::Screen::ReadPrimaryScreen();
    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_FLOAT_EQ(forms::Screen::TwipsPerPixelX(), 1440.0 / screen->logicalDotsPerInchX());
    EXPECT_FLOAT_EQ(forms::Screen::TwipsPerPixelY(), 1440.0 / screen->logicalDotsPerInchY());

    // Different values for the two axes, so that mixing them up shows. 1335 / 12 = 111.25 becomes
    // 111 and 1335 / 20 = 66.75 becomes 67: rounded to the nearest, not cut off.
    forms::Screen::SetTwipsPerPixel(12.0f, 20.0f);
    EXPECT_EQ(platform::TwipsPerPixelX(), 12.0f) << "the layers below see the same screen";
    EXPECT_EQ(platform::TwipsPerPixelY(), 20.0f);
    EXPECT_EQ(forms::Screen::TwipsToPixelsX(1335), 111);
    EXPECT_EQ(forms::Screen::TwipsToPixelsY(1335), 67);
    EXPECT_EQ(forms::App::hInstance(), platform::InstanceHandle());
}

}  // namespace
