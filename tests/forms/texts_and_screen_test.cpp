/*
 * Checks the text helpers by value, and the twip conversion against the screen that Qt reports.
 * The screen test reads the real display first and then overrides it with fixed factors, so the
 * conversions after that do not depend on the machine's monitor.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "forms/screen.h"
#include "forms/texts.h"
#include "platform/screen_metrics.h"
#include "platform/windows.h"
#include "tests/forms/forms_test_support.h"

namespace {

using TextsTest = testsupport::FormsTest;

TEST_F(TextsTest, SpaceTrimAndDecimalText) {
    EXPECT_EQ(forms::Space(3), "   ");
    EXPECT_EQ(forms::Space(0), "");
    EXPECT_EQ(forms::Space(-2), "");
    EXPECT_EQ(forms::Trim("  C:\\图片\\a.bmp   "), "C:\\图片\\a.bmp");
    EXPECT_EQ(forms::Trim(QString::fromUtf8("\ta b\n")), QString::fromUtf8("\ta b\n"))
        << "spaces only";
    EXPECT_EQ(forms::Trim("    "), "");
    EXPECT_EQ(forms::CStr(500), "500");
    EXPECT_EQ(forms::CStr(-32768), "-32768");
    EXPECT_EQ(forms::CStr(47), "47") << "no leading blank";
    const QString text = QString::fromUtf8("选择图像 /tmp/照片.jpg");
    EXPECT_EQ(forms::FromAnsi(forms::ToAnsi(text)), text);
}

using ScreenTest = testsupport::FormsTest;

TEST_F(ScreenTest, TwipsPerPixelIs1440OverTheLogicalDotsPerInch) {
    forms::Screen::ReadPrimaryScreen();
    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_FLOAT_EQ(forms::Screen::TwipsPerPixelX(), 1440.0 / screen->logicalDotsPerInchX());
    EXPECT_FLOAT_EQ(forms::Screen::TwipsPerPixelY(), 1440.0 / screen->logicalDotsPerInchY());

    forms::Screen::SetTwipsPerPixel(12.0f, 20.0f);
    EXPECT_EQ(platform::TwipsPerPixelX(), 12.0f) << "the layers below see the same screen";
    EXPECT_EQ(platform::TwipsPerPixelY(), 20.0f);
    // Unequal factors show that the two axes do not share one, and that results go to the nearest
    // pixel: 1335 / 12 = 111.25 gives 111, while 1335 / 20 = 66.75 gives 67.
    EXPECT_EQ(forms::Screen::TwipsToPixelsX(1335), 111);
    EXPECT_EQ(forms::Screen::TwipsToPixelsY(1335), 67);
    EXPECT_EQ(forms::App::hInstance(), platform::InstanceHandle());
}

}  // namespace
