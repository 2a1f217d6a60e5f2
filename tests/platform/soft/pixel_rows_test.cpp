// The vectorised row conversions on every SIMD target against the plain loops, at lengths
// around the vector widths, and over every source byte, destination byte and alpha.
#include "platform/soft/pixel_rows.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Adding 127 before the division rounds to the nearest value; 255 is odd, so there are no ties.
// Source 200 over 100 at alpha 128 gives (25600 + 12700 + 127) / 255 = 150. Alpha 255 returns s
// exactly and alpha 0 returns d.
unsigned Blend(unsigned s, unsigned d, unsigned alpha) {
    return (s * alpha + d * (255 - alpha) + 127) / 255;
}

// What DrawBgraRow should leave: the picture object's per-pixel rule, with the fill after the
// row untouched.
Bytes DrawnPlainly(const Bytes& bgra, Bytes dst, int pixels, int dstBytes) {
    // The destination came in by value, so the caller's bytes stay available for comparison. Only
    // three channels are written: with 4 bytes a pixel the fourth keeps its old value, as does
    // everything after the row.
    for (int i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) {
            auto& d = dst[static_cast<std::size_t>(dstBytes * i + c)];
            d = static_cast<std::uint8_t>(Blend(bgra[4 * i + c], d, bgra[4 * i + 3]));
        }
    }
    return dst;
}

// The generator is taken by reference, so successive calls give different bytes, while the fixed
// seed in the test makes a failure repeatable.
Bytes Random(std::mt19937& rng, std::size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(rng());
    }
    return bytes;
}

class PixelRowsOnEachTarget : public ::testing::TestWithParam<std::int64_t> {
  protected:
    // Limits Highway's dispatch to the one target under test. The assertion matters: if dispatch
    // picked another target, the case would pass without having run the code it is named after.
    void SetUp() override {
        hwy::SetSupportedTargetsForTest(GetParam());
        ASSERT_EQ(platform::PixelRowsTarget(), GetParam());
    }
    // Zero lifts the limit, so that later tests choose among all the targets the processor
    // supports again.
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};

// Rows of 0 to 200 pixels, opaque, transparent, mixed and random, each into a destination with
// 16 bytes of fill after the row that must stay as they were.
TEST_P(PixelRowsOnEachTarget, DrawAndCopyRowsGiveThePlainBytes) {
    std::mt19937 rng(14);
    for (int pixels = 0; pixels <= 200; ++pixels) {
        for (int kind = 0; kind < 4; ++kind) {
            Bytes bgra = Random(rng, 4 * static_cast<std::size_t>(pixels));
            for (int i = 0; i < pixels; ++i) {
                auto& alpha = bgra[4 * static_cast<std::size_t>(i) + 3];
                // Kind 0 is opaque and kind 1 transparent. Kind 2 is opaque except for pixels 3,
                // 10, 17 and so on, which keep their random alpha, so a vector can hold mostly
                // opaque pixels with a blended one among them. Kind 3 keeps every random alpha.
                alpha = kind == 0 ? 255 : kind == 1 ? 0 : kind == 2 && i % 7 != 3 ? 255 : alpha;
            }
            for (const int dstBytes : {3, 4}) {
                const Bytes before = Random(rng, static_cast<std::size_t>(dstBytes * pixels) + 16);
                // The conversion and the plain loop both start from the same bytes, and the whole
                // buffers are compared, so a write past the row shows up in the 16 bytes of fill.
                Bytes drawn = before;
                platform::DrawBgraRow(bgra.data(), drawn.data(), pixels, dstBytes);
                ASSERT_EQ(drawn, DrawnPlainly(bgra, before, pixels, dstBytes))
                    << pixels << " pixels of kind " << kind << " into " << dstBytes << " bytes";
            }
            const Bytes rgb = Random(rng, 3 * static_cast<std::size_t>(pixels));
            Bytes wide = Random(rng, 4 * static_cast<std::size_t>(pixels) + 16);
            Bytes expectedWide = wide;
            for (int i = 0; i < pixels; ++i) {
                for (int c = 0; c < 4; ++c) {
                    // Widening sets the fourth byte to 0. The buffer starts out random, so a
                    // fourth byte left unwritten would almost surely be noticed.
                    expectedWide[4 * i + c] = c < 3 ? rgb[3 * i + c] : 0;
                }
            }
            platform::CopyRow24To32(rgb.data(), wide.data(), pixels);
            ASSERT_EQ(wide, expectedWide) << pixels << " pixels, 24 to 32 bits";
            Bytes narrow = Random(rng, 3 * static_cast<std::size_t>(pixels) + 16);
            Bytes expectedNarrow = narrow;
            for (int i = 0; i < pixels; ++i) {
                for (int c = 0; c < 3; ++c) {
                    // Narrowing drops the fourth byte and copies the colours as they are; alpha
                    // has no influence here, unlike in DrawBgraRow.
                    expectedNarrow[3 * i + c] = bgra[4 * i + c];
                }
            }
            platform::CopyRow32To24(bgra.data(), narrow.data(), pixels);
            ASSERT_EQ(narrow, expectedNarrow) << pixels << " pixels, 32 to 24 bits";
        }
    }
}

// Every source byte over every destination byte at every alpha.
TEST_P(PixelRowsOnEachTarget, BlendsEveryByteAtEveryAlphaExactly) {
    // One row holds all 256 source values, so each call covers them for one destination byte and
    // one alpha. The 256 * 256 calls together reach all 16,777,216 combinations.
    Bytes bgra(4 * 256);
    for (unsigned alpha = 0; alpha < 256; ++alpha) {
        for (unsigned s = 0; s < 256; ++s) {
            bgra[4 * s] = bgra[4 * s + 1] = bgra[4 * s + 2] = static_cast<std::uint8_t>(s);
            bgra[4 * s + 3] = static_cast<std::uint8_t>(alpha);
        }
        for (unsigned d = 0; d < 256; ++d) {
            Bytes dst(3 * 256, static_cast<std::uint8_t>(d));
            platform::DrawBgraRow(bgra.data(), dst.data(), 256, 3);
            for (unsigned s = 0; s < 256; ++s) {
                ASSERT_EQ(dst[3 * s], Blend(s, d, alpha))
                    << "source " << s << " over " << d << " at alpha " << alpha;
            }
        }
    }
}

// Makes one instance of each test for every target that was both compiled in and is supported by
// the processor running it, so the set of tests varies between machines.
INSTANTIATE_TEST_SUITE_P(Simd, PixelRowsOnEachTarget,
                         ::testing::ValuesIn(hwy::SupportedAndGeneratedTargets()),
                         [](const ::testing::TestParamInfo<std::int64_t>& info) {
                             return std::string(hwy::TargetName(info.param));
                         });

}  // namespace
