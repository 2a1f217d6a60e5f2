// The texts and the screen as Qt gives them (what every port shares is
// tests/forms/texts_and_screen_test.cpp).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include "forms/screen.h"
#include "forms/texts.h"
#include "tests/forms/qt/forms_test_support.h"

namespace {

using QtTextsTest = testsupport::FormsTest;

TEST_F(QtTextsTest, TheSystemsEncodingIsQtsLocal8Bit) {
    // The Chinese characters make the test depend on the locale: an encoding without them would
    // lose them in ToAnsi.
    const forms::String text = u"选择图像 /tmp/照片.jpg";
    EXPECT_EQ(forms::FromAnsi(forms::ToAnsi(text)), text) << "a UTF-8 locale holds any text";
    // The round trip alone would also pass if both functions agreed on some other encoding.
    EXPECT_EQ(forms::ToAnsi(text), QString::fromStdU16String(text).toLocal8Bit().toStdString())
        << "the system's 8-bit encoding";
}

using QtScreenTest = testsupport::FormsTest;

TEST_F(QtScreenTest, TwipsPerPixelIs1440OverTheLogicalDotsPerInch) {
    // Values for 120 and 72 dots per inch, so that on a usual screen of 96, which gives 15, the
    // test fails if nothing is read.
    forms::Screen::SetTwipsPerPixel(12.0f, 20.0f);
    forms::Screen::ReadPrimaryScreen();
    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_FLOAT_EQ(forms::Screen::TwipsPerPixelX(), 1440.0 / screen->logicalDotsPerInchX());
    EXPECT_FLOAT_EQ(forms::Screen::TwipsPerPixelY(), 1440.0 / screen->logicalDotsPerInchY());
}

}  // namespace
