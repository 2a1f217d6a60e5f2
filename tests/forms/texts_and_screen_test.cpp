// The text functions and the screen's units, on every port.
#include <gtest/gtest.h>

#include "forms/screen.h"
#include "forms/texts.h"
#include "platform/instance.h"
#include "platform/screen_metrics.h"
#include "tests/forms/forms_driver.h"

namespace formstest {
namespace {

using TextsTest = FormsTest;

TEST_F(TextsTest, SpaceTrimAndDecimalText) {
    EXPECT_EQ(forms::Space(3), u"   ");
    EXPECT_EQ(forms::Space(0), u"");
    // A negative count gives an empty text, not an error.
    EXPECT_EQ(forms::Space(-2), u"");
    EXPECT_EQ(forms::Trim(u"  C:\\图片\\a.bmp   "), u"C:\\图片\\a.bmp");
    EXPECT_EQ(forms::Trim(u"\ta b\n"), u"\ta b\n") << "spaces only";
    EXPECT_EQ(forms::Trim(u"    "), u"");
    EXPECT_EQ(forms::CStr(500), u"500");
    // The lowest 16-bit value, whose positive counterpart does not fit in 16 bits.
    EXPECT_EQ(forms::CStr(-32768), u"-32768");
    EXPECT_EQ(forms::CStr(47), u"47") << "no leading blank";
}

TEST_F(TextsTest, Utf8AndTheSystemsEncodingRoundTrip) {
    EXPECT_EQ(forms::ToUtf8(forms::FromUtf8("模糊半径")), "模糊半径");
    EXPECT_EQ(forms::FromUtf8("模糊半径"), u"模糊半径");
    EXPECT_EQ(forms::FromUtf8(""), u"");
    // The bytes are spelled out because a round trip shows only that the two functions agree. The
    // characters take one, two and three bytes: 61, C3 A9 and E4 B8 AD.
    EXPECT_EQ(forms::ToUtf8(u"a\u00e9\u4e2d"), "a\xc3\xa9\xe4\xb8\xad");
    // The system's 8-bit encoding is the locale's; ASCII is the same in every one.
    EXPECT_EQ(forms::FromAnsi(forms::ToAnsi(u"C:/tmp/a b.jpg")), u"C:/tmp/a b.jpg");
    EXPECT_EQ(forms::ToAnsi(u"abc"), "abc");
    EXPECT_EQ(forms::FromAnsi(""), u"");
}

using ScreenTest = FormsTest;

TEST_F(ScreenTest, TwipsPerPixelIsSharedWithTheLayersBelow) {
    // Different values for the two axes, so that a mix-up of X and Y shows.
    forms::Screen::SetTwipsPerPixel(12.0f, 20.0f);
    EXPECT_EQ(forms::Screen::TwipsPerPixelX(), 12.0f);
    EXPECT_EQ(platform::TwipsPerPixelX(), 12.0f) << "the layers below see the same screen";
    EXPECT_EQ(platform::TwipsPerPixelY(), 20.0f);
    // 1335 / 12 is 111.25 and gives 111, while 1335 / 20 is 66.75 and gives 67: the result is
    // rounded to the nearest pixel, not cut off.
    EXPECT_EQ(forms::Screen::TwipsToPixelsX(1335), 111);
    EXPECT_EQ(forms::Screen::TwipsToPixelsY(1335), 67);
    EXPECT_EQ(forms::App::hInstance(), platform::InstanceHandle());
}

}  // namespace
}  // namespace formstest
