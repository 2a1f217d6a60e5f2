// The blur kernels on their own: the fast form on every SIMD target against the direct mean and
// the scalar form, at sizes around the vector widths where the lanes, the row ends and the cut
// windows at the edges meet.
#include "engine/box_blur.h"
#include "engine/box_blur_threads.h"
#include "engine/row_window.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <climits>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "tests/support/band_threads.h"
#include "tests/support/blur_target.h"
#include "tests/support/reference_blur.h"
#include "tests/support/simd_targets.h"

namespace {

// Bytes written past the end of the output would land here.
constexpr std::size_t kGuardBytes = 64;
constexpr std::uint8_t kGuard = 0xC3;

struct Picture {
    int width, height, stride;
    std::vector<std::uint8_t> bytes;  // fill bytes included
    int bytesPerPixel = 3;
};

// The pixel sizes the blur takes.
constexpr int kPixelSizes[] = {1, 3, 4};

// Rows of bytesPerPixel * width bytes padded to a multiple of 4, as in the image buffer: widths
// 1, 2 and 3 (mod 4) give rows of 1 and 3 bytes a pixel with 3, 2 and 1 fill bytes.
Picture RandomPicture(std::mt19937& rng, int width, int height, int low = 0, int high = 255,
                      int bytesPerPixel = 3) {
    const int stride = static_cast<int>(platform::DibRowBytes(width, 8 * bytesPerPixel));
    std::uniform_int_distribution<int> byte(low, high);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * height);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(byte(rng));
    }
    return {width, height, stride, std::move(bytes), bytesPerPixel};
}

Picture RandomPictureOf(int bytesPerPixel, std::mt19937& rng, int width, int height) {
    return RandomPicture(rng, width, height, 0, 255, bytesPerPixel);
}

std::vector<std::uint8_t> Reference(const Picture& p, int radiusX, int radiusY) {
    return testsupport::ReferenceBlur(p.bytes, p.width, p.height, p.stride, radiusX, radiusY,
                                      p.bytesPerPixel);
}

// Blurs a copy of the picture in place with the fast form, or from the picture into the copy
// with the scalar form.
// kBands: the fast form cut into `bands` bands on as many threads.
enum class Form { kFast, kScalar, kBands };

std::vector<std::uint8_t> Blur(Form form, const Picture& p, int radiusX, int radiusY,
                               int bands = 1) {
    std::vector<std::uint8_t> out(p.bytes);
    out.resize(p.bytes.size() + kGuardBytes, kGuard);
    if (form == Form::kFast) {
        engine::BoxBlur(out.data(), p.width, p.height, p.stride, p.bytesPerPixel, radiusX, radiusY);
    } else if (form == Form::kBands) {
        engine::BoxBlurInBands(out.data(), p.width, p.height, p.stride, p.bytesPerPixel, radiusX,
                               radiusY, bands, testsupport::BandThreads(bands));
    } else {
        engine::BoxBlurScalar(p.bytes.data(), out.data(), p.width, p.height, p.stride,
                              p.bytesPerPixel, radiusX, radiusY);
    }
    for (std::size_t i = p.bytes.size(); i < out.size(); ++i) {
        EXPECT_EQ(out[i], kGuard) << "written past the picture, " << i - p.bytes.size();
    }
    out.resize(p.bytes.size());
    return out;
}

// Radii for a picture: the smallest, a few small ones (windows cut at both edges of a narrow
// picture), the picture's own size and beyond, and random ones up to the largest.
std::vector<std::pair<int, int>> RadiiFor(std::mt19937& rng, int width, int height) {
    std::uniform_int_distribution<int> small(1, 9), any(1, 100);
    const auto clamp = [](int r) { return std::clamp(r, 1, 100); };
    return {{1, 1},
            {small(rng), small(rng)},
            {clamp(width - 1), clamp(height)},
            {clamp(width / 2 + 1), any(rng)},
            {any(rng), small(rng)}};
}

// Every width from 1 to 70 (beyond two vectors of 8 pixels' bytes, and many multiples of the
// 4- and 8-lane vectors) on every height from 1 to 5, in pixels of each size.
template <class Check>
void ForEachSmallPicture(std::uint32_t seed, Check check) {
    std::mt19937 rng(seed);
    for (const int bytesPerPixel : kPixelSizes) {
        for (int width = 1; width <= 70; ++width) {
            for (int height = 1; height <= 5; ++height) {
                const Picture p = RandomPictureOf(bytesPerPixel, rng, width, height);
                for (const auto& [rx, ry] : RadiiFor(rng, width, height)) {
                    check(p, rx, ry);
                }
            }
        }
    }
}

std::string Describe(const Picture& p, int radiusX, int radiusY) {
    return std::to_string(p.width) + " x " + std::to_string(p.height) + " of " +
           std::to_string(p.bytesPerPixel) + " bytes, radii " + std::to_string(radiusX) + ", " +
           std::to_string(radiusY);
}

TEST(BoxBlur24Scalar, MatchesTheDirectMeanOnSmallPictures) {
    ForEachSmallPicture(5, [](const Picture& p, int rx, int ry) {
        ASSERT_EQ(Blur(Form::kScalar, p, rx, ry), Reference(p, rx, ry)) << Describe(p, rx, ry);
    });
}

class BoxBlur24OnEachTarget : public testsupport::OnEachSimdTarget {};

TEST_P(BoxBlur24OnEachTarget, MatchesTheDirectMeanAroundTheVectorWidths) {
    ForEachSmallPicture(6, [](const Picture& p, int rx, int ry) {
        ASSERT_EQ(Blur(Form::kFast, p, rx, ry), Reference(p, rx, ry)) << Describe(p, rx, ry);
    });
}

TEST_P(BoxBlur24OnEachTarget, MatchesTheScalarFormOnLargerPictures) {
    struct Case {
        int width, height, radiusX, radiusY;
    };
    const Case cases[] = {
        {1024, 3, 100, 100},  {1024, 7, 1, 3},   {257, 31, 20, 20}, {257, 31, 100, 1},
        {203, 211, 100, 100}, {203, 211, 3, 77}, {640, 9, 33, 4},   {31, 300, 1, 100},
        {202, 2, 100, 1},     {201, 5, 100, 2},  {200, 6, 99, 2},   {403, 4, 100, 1},
        {96, 64, 7, 7},       {95, 64, 47, 47},  {97, 1, 48, 100},  {1, 301, 100, 100},
    };
    std::mt19937 rng(7);
    for (const int bytesPerPixel : kPixelSizes) {
        for (const Case c : cases) {
            const Picture p = RandomPictureOf(bytesPerPixel, rng, c.width, c.height);
            ASSERT_EQ(Blur(Form::kFast, p, c.radiusX, c.radiusY),
                      Blur(Form::kScalar, p, c.radiusX, c.radiusY))
                << Describe(p, c.radiusX, c.radiusY);
        }
    }
}

// Radii around the largest window summed in 16 bits: 255 pixels (radii 7 and 8) fit, 259
// (radii 3 and 18) do not, while the top and bottom rows of that picture, whose windows hold
// fewer rows, do; windows of 203, 205, 213, 231, 243 and 245 pixels have no 16-bit reciprocal,
// nor those of 196 at the top of radii 3 and 14. Pictures of one row and one column, and widths
// that leave whole windows beyond the last 16-lane step.
TEST_P(BoxBlur24OnEachTarget, WindowsAroundTheLargestIn16Bits) {
    const std::pair<int, int> radii[] = {{7, 8},  {8, 7},  {3, 18}, {18, 3}, {7, 7},
                                         {3, 14}, {2, 20}, {1, 35}, {10, 5}, {4, 13},
                                         {3, 17}, {1, 1},  {42, 1}, {1, 42}, {6, 9}};
    const std::pair<int, int> sizes[] = {{1, 40}, {40, 1}, {2, 2}, {17, 45}, {61, 80}, {97, 39}};
    std::mt19937 rng(11);
    for (const int bytesPerPixel : kPixelSizes) {
        for (const auto& [width, height] : sizes) {
            const Picture p = RandomPictureOf(bytesPerPixel, rng, width, height);
            for (const auto& [rx, ry] : radii) {
                ASSERT_EQ(Blur(Form::kFast, p, rx, ry), Blur(Form::kScalar, p, rx, ry))
                    << Describe(p, rx, ry);
            }
        }
        // The largest sums of 16-bit windows: 255 * 255 pixels in every lane.
        const Picture white = RandomPicture(rng, 64, 40, 255, 255, bytesPerPixel);
        EXPECT_EQ(Blur(Form::kFast, white, 7, 8), white.bytes);
        const Picture bright = RandomPicture(rng, 64, 40, 240, 255, bytesPerPixel);
        EXPECT_EQ(Blur(Form::kFast, bright, 7, 8), Blur(Form::kScalar, bright, 7, 8));
    }
}

// Whole windows of rows eight at a time, transposed on AVX2 where they divide in single
// precision: widths whose whole windows span from none to a few steps of 16 lanes (the ends of
// the transposed lanes against the cut windows at both edges), groups of rows cut by the
// picture's height, and rows near the top and bottom, whose windows hold fewer rows.
TEST_P(BoxBlur24OnEachTarget, WholeWindowsOfRowsInGroups) {
    const std::pair<int, int> radii[] = {{5, 20}, {20, 3}, {33, 8}, {100, 100}};
    std::mt19937 rng(12);
    for (const int bytesPerPixel : kPixelSizes) {
        for (const auto& [rx, ry] : radii) {
            for (int width = 2 * rx - 1; width <= 2 * rx + 40; ++width) {
                for (const int height : {8, 17, 24}) {
                    const Picture p = RandomPictureOf(bytesPerPixel, rng, width, height);
                    ASSERT_EQ(Blur(Form::kFast, p, rx, ry), Blur(Form::kScalar, p, rx, ry))
                        << Describe(p, rx, ry);
                }
            }
        }
    }
}

// Rows of more than 8192 bytes, which go two at a time rather than eight (their arrays of
// column sums would leave the caches near the processor), fetching the rows that enter the
// next windows as they go: radii summed directly and with running sums, rows near the top and
// bottom, a last group cut by the height, and bands, whose edge rows come from copies.
TEST_P(BoxBlur24OnEachTarget, RowsWiderThanTheGroupedOnes) {
    const std::pair<int, int> radii[] = {{20, 20}, {3, 2}, {100, 6}, {9, 1}};
    std::mt19937 rng(13);
    for (const int bytesPerPixel : kPixelSizes) {
        for (const int width : {8192 / bytesPerPixel + 1, 8192 / bytesPerPixel + 45}) {
            const Picture p = RandomPictureOf(bytesPerPixel, rng, width, 47);
            for (const auto& [rx, ry] : radii) {
                const auto expected = Blur(Form::kScalar, p, rx, ry);
                ASSERT_EQ(Blur(Form::kFast, p, rx, ry), expected) << Describe(p, rx, ry);
                ASSERT_EQ(Blur(Form::kBands, p, rx, ry, 3), expected) << Describe(p, rx, ry);
            }
        }
    }
}

// Stripes of 0 and 255 wider than the windows, so that a window sum changes from one lane to the
// next by 255 times the rows of its vertical window: 32385 and 32640 for 127 and 128 rows, which
// the changes in 16 bits take, and 32895 for 129 rows, which they do not (at radiusY 64 the
// rows near the top and bottom hold 65 to 128 rows).
TEST_P(BoxBlur24OnEachTarget, WindowSumsChangingByTheMostAroundSixteenBits) {
    const std::pair<int, int> radii[] = {{20, 63}, {20, 64}, {5, 64}, {1, 63}, {8, 100}};
    for (const int bytesPerPixel : kPixelSizes) {
        for (const int stripe : {50, 61}) {
            std::mt19937 rng(13);
            Picture p = RandomPictureOf(bytesPerPixel, rng, 300, 140);
            for (int y = 0; y < p.height; ++y) {
                for (int b = 0; b < bytesPerPixel * p.width; ++b) {
                    p.bytes[static_cast<std::size_t>(y) * p.stride + b] =
                        b / bytesPerPixel / stripe % 2 == 0 ? 0 : 255;
                }
            }
            for (const auto& [rx, ry] : radii) {
                ASSERT_EQ(Blur(Form::kFast, p, rx, ry), Blur(Form::kScalar, p, rx, ry))
                    << Describe(p, rx, ry) << ", stripes of " << stripe;
            }
        }
    }
}

// A program may round its floating-point arithmetic otherwise than to the nearest: the blur's
// divisions in single precision give the same bytes, and the program's mode is its own again.
TEST_P(BoxBlur24OnEachTarget, TheCallersRoundingModeChangesNothing) {
    const std::pair<int, int> radii[] = {{1, 1}, {3, 3}, {5, 20}, {20, 20}, {100, 100}};
    std::mt19937 rng(21);
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        for (const auto& [rx, ry] : radii) {
            const Picture p = RandomPictureOf(3, rng, 2 * rx + 40, 2 * ry + 20);
            const std::vector<std::uint8_t> expected = Blur(Form::kScalar, p, rx, ry);
            ASSERT_EQ(std::fesetround(mode), 0);
            const std::vector<std::uint8_t> fast = Blur(Form::kFast, p, rx, ry);
            const std::vector<std::uint8_t> bands = Blur(Form::kBands, p, rx, ry, 3);
            const int after = std::fegetround();
            std::fesetround(FE_TONEAREST);
            EXPECT_EQ(after, mode);
            ASSERT_EQ(fast, expected) << Describe(p, rx, ry) << ", mode " << mode;
            ASSERT_EQ(bands, expected) << Describe(p, rx, ry) << ", mode " << mode << ", bands";
        }
    }
}

// Rows summed directly (radiusX up to 4, windows in 16 bits), wide enough for the pairs of
// vectors on a cache line: widths whose arrays of column sums start the pairs on and off a whole
// line, and end them before the right edge with none, one or several vectors to spare.
TEST_P(BoxBlur24OnEachTarget, DirectSumsAcrossCacheLines) {
    std::mt19937 rng(13);
    for (const int bytesPerPixel : kPixelSizes) {
        for (int rx = 1; rx <= 4; ++rx) {
            for (int width = 60; width <= 140; width += 5) {
                for (const int ry : {1, 2, 5}) {
                    const Picture p = RandomPictureOf(bytesPerPixel, rng, width, 7);
                    ASSERT_EQ(Blur(Form::kFast, p, rx, ry), Reference(p, rx, ry))
                        << Describe(p, rx, ry);
                }
            }
        }
    }
}

// Windows of 201 x 201 bytes near 255: the sums come close to their bound of 201 * 201 * 255,
// and a picture of 255 alone stays 255.
TEST_P(BoxBlur24OnEachTarget, SumsNearTheirLargest) {
    std::mt19937 rng(8);
    for (const int bytesPerPixel : kPixelSizes) {
        const Picture bright = RandomPicture(rng, 230, 205, 250, 255, bytesPerPixel);
        EXPECT_EQ(Blur(Form::kFast, bright, 100, 100), Blur(Form::kScalar, bright, 100, 100));
        const Picture white = RandomPicture(rng, 205, 203, 255, 255, bytesPerPixel);
        EXPECT_EQ(Blur(Form::kFast, white, 100, 100), white.bytes);
    }
}

// Bands of one row up to more bands than rows, with radii below, at and beyond a band's height,
// so that a band's windows reach across one neighbour or several, and pictures of one row.
TEST_P(BoxBlur24OnEachTarget, BandsGiveTheOneThreadBytes) {
    struct Case {
        int width, height, radiusX, radiusY;
    };
    const Case cases[] = {
        {37, 1, 5, 1},  {64, 1, 100, 100}, {33, 2, 1, 1},    {50, 7, 3, 2},
        {21, 13, 2, 1}, {70, 24, 9, 5},    {17, 30, 1, 100}, {129, 41, 20, 20},
        {8, 64, 3, 7},  {300, 9, 100, 4},  {40, 50, 7, 8},   {30, 60, 3, 18},
    };
    std::mt19937 rng(9);
    for (const int bytesPerPixel : kPixelSizes) {
        for (const Case c : cases) {
            const Picture p = RandomPictureOf(bytesPerPixel, rng, c.width, c.height);
            const auto expected = Blur(Form::kFast, p, c.radiusX, c.radiusY);
            for (int bands = 1; bands <= c.height + 2; ++bands) {
                ASSERT_EQ(Blur(Form::kBands, p, c.radiusX, c.radiusY, bands), expected)
                    << Describe(p, c.radiusX, c.radiusY) << ", " << bands << " bands";
            }
        }
    }
}

// The blur on every core cuts a large picture into bands and leaves a small one whole; either
// way its bytes are those of one thread.
TEST_P(BoxBlur24OnEachTarget, OnThreadsGivesTheOneThreadBytes) {
    if (!testsupport::kTestsHaveThreads) {
        GTEST_SKIP() << "this build's tests start no threads";
    }
    std::mt19937 rng(10);
    for (const int bytesPerPixel : kPixelSizes) {
        for (const auto [width, height, radius] :
             {std::array{40, 30, 3}, std::array{768, 700, 20}}) {
            const Picture p = RandomPictureOf(bytesPerPixel, rng, width, height);
            std::vector<std::uint8_t> out(p.bytes);
            engine::BoxBlurOnThreads(out.data(), width, height, p.stride, bytesPerPixel, radius,
                                     radius, 4);
            ASSERT_EQ(out, Blur(Form::kFast, p, radius, radius)) << Describe(p, radius, radius);
        }
    }
    // The 24-bit names are the same blur.
    const Picture p = RandomPicture(rng, 768, 700);
    std::vector<std::uint8_t> out(p.bytes);
    engine::BoxBlur24OnThreads(out.data(), p.width, p.height, p.stride, 20, 20, 4);
    ASSERT_EQ(out, Blur(Form::kFast, p, 20, 20));
    EXPECT_EQ(engine::BlurBandsFor(40, 30, 3, 4), 1);
    EXPECT_EQ(engine::BlurBandsFor(1024, 700, 20, 1), 1);
    EXPECT_EQ(engine::BlurBandsFor(1024, 700, 20, 4), engine::BoxBlur24CutsIntoBands() ? 2 : 1);
}

// The last rows of pictures as high as an int goes and 98 rows lower, where the row that enters
// a window, y + radiusY, is beyond INT_MAX: only the band of those rows exists, at the address
// the picture would put it, with copies of the rows above it.
TEST_P(BoxBlur24OnEachTarget, TheLastRowsOfAPictureAsHighAsAnInt) {
    if (!engine::BoxBlurCutsIntoBands()) {
        GTEST_SKIP() << "the scalar form blurs whole pictures; its rows are counted by "
                        "engine/row_window.h, tested on its own";
    }
    constexpr int kRadiusY = 100;
    constexpr int kBandRows = 37;
    std::mt19937 rng(12);
    for (const int bytesPerPixel : kPixelSizes) {
        for (const int height : {INT_MAX, INT_MAX - 98}) {
            // The rows above the band and the band, as a picture of their own.
            const Picture local = RandomPictureOf(bytesPerPixel, rng, 9, kRadiusY + kBandRows);
            const std::size_t rowBytes = static_cast<std::size_t>(bytesPerPixel) * local.width;
            std::vector<std::uint8_t> above(kRadiusY * rowBytes);
            for (int r = 0; r < kRadiusY; ++r) {
                std::copy_n(local.bytes.begin() + static_cast<std::ptrdiff_t>(r) * local.stride,
                            rowBytes, above.begin() + static_cast<std::ptrdiff_t>(r * rowBytes));
            }
            const auto bandStart = local.bytes.begin() + std::ptrdiff_t{kRadiusY} * local.stride;
            std::vector<std::uint8_t> band(bandStart, local.bytes.end());
            const int first = height - kBandRows;
            auto* const pixels = reinterpret_cast<std::uint8_t*>(
                reinterpret_cast<std::uintptr_t>(band.data()) -
                static_cast<std::uintptr_t>(first) * static_cast<std::uintptr_t>(local.stride));
            engine::BoxBlurBand(pixels, local.width, height, local.stride, bytesPerPixel, 3,
                                kRadiusY, engine::BandEdges{first, height, above.data(), nullptr});
            const std::vector<std::uint8_t> expected = Reference(local, 3, kRadiusY);
            ASSERT_TRUE(std::equal(band.begin(), band.end(),
                                   expected.begin() + std::ptrdiff_t{kRadiusY} * local.stride))
                << Describe(local, 3, kRadiusY) << ", height " << height;
        }
    }
}

QUORBLEND_ON_EACH_SIMD_TARGET(BoxBlur24OnEachTarget);

// The rows of a window near the top of an int, as every form counts them.
TEST(BoxBlur24RowWindows, CountInSixtyFourBitsNearTheTopOfAnInt) {
    EXPECT_EQ(engine::EnteringRow(INT_MAX - 1, 100, INT_MAX), -1);
    EXPECT_EQ(engine::EnteringRow(INT_MAX - 98 - 1, 100, INT_MAX - 98), -1);
    EXPECT_EQ(engine::EnteringRow(INT_MAX - 101, 100, INT_MAX), INT_MAX - 1);
    EXPECT_EQ(engine::EnteringRow(0, 100, 1), -1);
    EXPECT_EQ(engine::EnteringRow(5, 1, 7), 6);
    EXPECT_EQ(engine::LeavingRow(100, 100), -1);
    EXPECT_EQ(engine::LeavingRow(101, 100), 0);
    EXPECT_EQ(engine::LeavingRow(INT_MAX - 1, 100), INT_MAX - 102);
    const engine::RowWindow last = engine::RowWindowOf(INT_MAX - 1, 100, INT_MAX);
    EXPECT_EQ(last.top, INT_MAX - 101);
    EXPECT_EQ(last.bottom, INT_MAX - 1);
    EXPECT_EQ(last.Rows(), 101);
    EXPECT_EQ(engine::RowWindowOf(INT_MAX - 99 - 1, 100, INT_MAX - 99).Rows(), 101);
    EXPECT_EQ(engine::RowWindowOf(3, 100, 10).Rows(), 10);
    EXPECT_EQ(engine::RowWindowOf(50, 2, INT_MAX).Rows(), 5);
}

// The form that blurs on this processor, named in the output: the best SIMD target that the
// blur is built for and the processor has, never the scalar form where there is one. On 64-bit
// ARM that is NEON, which processors with SVE take as well.
TEST(BoxBlur24, RunsTheBestVectorFormOfThisProcessor) {
    const std::int64_t form = testsupport::BlurTarget();
    std::cout << "The processor has";
    for (int i = 0; i < 63; ++i) {
        const std::int64_t bit = std::int64_t{1} << i;
        if ((hwy::SupportedTargets() & bit & ~(HWY_SCALAR | HWY_EMU128)) != 0) {
            std::cout << " " << hwy::TargetName(bit);
        }
    }
    std::cout << "; the blur runs its " << hwy::TargetName(form) << " form.\n";
    RecordProperty("form", hwy::TargetName(form));
    const std::int64_t simd = hwy::SupportedTargets() & HWY_TARGETS & ~(HWY_SCALAR | HWY_EMU128);
    if (simd != 0) {
        const std::int64_t best = simd & -simd;
        EXPECT_EQ(form, best) << "the processor has " << hwy::TargetName(best);
    }
#if HWY_ARCH_ARM_A64
    ASSERT_NE(hwy::SupportedTargets() & HWY_NEON, 0) << "a 64-bit ARM processor without NEON";
    EXPECT_EQ(form, HWY_NEON) << "not the NEON form but " << hwy::TargetName(form);
#endif
}

}  // namespace
