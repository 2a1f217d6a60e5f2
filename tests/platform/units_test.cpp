// The one set of conversions between twips, HIMETRIC and screen pixels.
#include "platform/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

TEST(UnitsTest, TwipsPerPixelIs1440OverTheDotsPerInch) {
    EXPECT_EQ(platform::TwipsPerPixelAt(96), 15.0f);
    EXPECT_EQ(platform::TwipsPerPixelAt(120), 12.0f);
    EXPECT_EQ(platform::TwipsPerPixelAt(144), 10.0f);
    EXPECT_FLOAT_EQ(platform::TwipsPerPixelAt(72), 20.0f);
}

TEST(UnitsTest, HimetricToPixelsIsTheInchesTimesTheDotsPerInch) {
    EXPECT_DOUBLE_EQ(platform::HimetricToPixels(2540, 15.0f), 96.0);  // one inch
    EXPECT_DOUBLE_EQ(platform::HimetricToPixels(2540, 12.0f), 120.0);
    EXPECT_DOUBLE_EQ(platform::HimetricToPixels(1270, 15.0f), 48.0);
    EXPECT_NEAR(platform::HimetricToPixels(26, 15.0f), 0.9827, 1e-4);
    // The largest 32-bit length: its product with 1440 is beyond 32 bits and still exact.
    EXPECT_NEAR(platform::HimetricToPixels(INT32_MAX, 15.0f), 81'164'736.2646, 1e-4);
    EXPECT_DOUBLE_EQ(platform::HimetricToPixels(-2540, 15.0f), -96.0);
}

// A picture's HIMETRIC size, made from its pixels, converts back to the same pixels: the rule
// the loaders rely on at every usual screen resolution.
TEST(UnitsTest, PixelsToHimetricRoundTripsThroughHimetricToPixels) {
    for (const float twipsPerPixel : {15.0f, 12.0f, 10.0f, 7.5f, 1440.0f / 110}) {
        SCOPED_TRACE(twipsPerPixel);
        for (std::int64_t pixels = 0; pixels <= 70'000; ++pixels) {
            const std::int64_t himetric = platform::PixelsToHimetric(pixels, twipsPerPixel);
            ASSERT_EQ(std::llround(
                          platform::HimetricToPixels(static_cast<double>(himetric), twipsPerPixel)),
                      pixels);
        }
    }
}

}  // namespace
