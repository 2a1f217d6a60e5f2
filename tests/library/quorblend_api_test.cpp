// The library's public interface as another program sees it: the blur of 1-, 3- and 4-byte
// pixels against the mean computed the obvious way, on every SIMD target, in place with any
// stride, on one thread and on several; and every bad argument refused with its code, the
// picture untouched.
#include <gtest/gtest.h>
#include <quorblend/quorblend.h>
#include <quorblend/quorblend.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/band_threads.h"
#include "tests/support/simd_targets.h"

namespace {

// Bytes between rows and after the last one keep this value; a blur that wrote them shows.
constexpr std::uint8_t kFill = 0xA5;
constexpr int kTrailingBytes = 16;

struct Picture {
    int width, height, stride, bpp;
    std::vector<std::uint8_t> bytes;

    quorblend::ImageView View() { return {bytes.data(), width, height, stride, bpp}; }
};

Picture RandomPicture(std::mt19937& rng, int width, int height, int bpp, int fillBytes) {
    const int stride = width * bpp + fillBytes;
    Picture p{width, height, stride, bpp,
              std::vector<std::uint8_t>(static_cast<std::size_t>(stride) * height + kTrailingBytes,
                                        kFill)};
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width * bpp; ++i) {
            p.bytes[static_cast<std::size_t>(y) * stride + i] =
                static_cast<std::uint8_t>(byte(rng));
        }
    }
    return p;
}

// Each byte of each pixel the floor of its mean over the box cut to the picture; the fill
// bytes as they were. The box is summed directly, its columns first: for each pixel the sum of
// each column of the box over the box's rows, then the sum of those.
std::vector<std::uint8_t> NaiveBlur(const Picture& p, int radiusX, int radiusY) {
    auto at = [&](int x, int y, int c) {
        return static_cast<std::size_t>(y) * p.stride + static_cast<std::size_t>(x) * p.bpp + c;
    };
    std::vector<long long> columnSums(p.bytes.size(), 0);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            for (int c = 0; c < p.bpp; ++c) {
                for (int j = std::max(0, y - radiusY); j <= std::min(p.height - 1, y + radiusY);
                     ++j) {
                    columnSums[at(x, y, c)] += p.bytes[at(x, j, c)];
                }
            }
        }
    }
    std::vector<std::uint8_t> out = p.bytes;
    for (int y = 0; y < p.height; ++y) {
        const long long rows = std::min(p.height - 1, y + radiusY) - std::max(0, y - radiusY) + 1;
        for (int x = 0; x < p.width; ++x) {
            const int x0 = std::max(0, x - radiusX), x1 = std::min(p.width - 1, x + radiusX);
            for (int c = 0; c < p.bpp; ++c) {
                long long sum = 0;
                for (int i = x0; i <= x1; ++i) {
                    sum += columnSums[at(i, y, c)];
                }
                out[at(x, y, c)] = static_cast<std::uint8_t>(sum / (rows * (x1 - x0 + 1)));
            }
        }
    }
    return out;
}

struct Case {
    int width, height, fillBytes, radiusX, radiusY;
};

// Single pixels, single rows and columns, pictures narrower and shorter than the box, and
// widths around the vector lengths, with and without bytes between the rows.
constexpr Case kCases[] = {
    {1, 1, 0, 1, 1},    {1, 9, 3, 2, 4},     {9, 1, 1, 4, 2},    {2, 2, 0, 100, 100},
    {5, 4, 7, 1, 3},    {15, 6, 0, 3, 1},    {16, 5, 2, 7, 2},   {17, 7, 1, 1, 1},
    {31, 9, 0, 2, 5},   {33, 8, 5, 16, 3},   {64, 3, 0, 1, 100}, {67, 11, 3, 5, 5},
    {40, 40, 4, 19, 1}, {23, 30, 0, 100, 7},
};

class PublicBlurOnEachTarget : public testsupport::OnEachSimdTarget {};

TEST_P(PublicBlurOnEachTarget, EveryPixelSizeIsTheFloorOfTheMean) {
    std::mt19937 rng(20261225);
    for (const int bpp : {1, 3, 4}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message()
                         << bpp << " bytes a pixel, " << c.width << " x " << c.height << " + "
                         << c.fillBytes << ", r = " << c.radiusX << ", " << c.radiusY);
            Picture p = RandomPicture(rng, c.width, c.height, bpp, c.fillBytes);
            const std::vector<std::uint8_t> expected = NaiveBlur(p, c.radiusX, c.radiusY);

            Picture one = p;
            ASSERT_EQ(quorblend::BoxBlur(one.View(), c.radiusX, c.radiusY), quorblend::Status::kOk);
            EXPECT_EQ(one.bytes, expected) << "one thread";

            Picture threads = p;
            ASSERT_EQ(quorblend::BoxBlurOnThreads(threads.View(), c.radiusX, c.radiusY,
                                                  testsupport::BandThreads(3)),
                      quorblend::Status::kOk);
            EXPECT_EQ(threads.bytes, expected) << "on threads";
        }
    }
}

// Sums near their largest: every byte 255 or 0 in stripes, the box at its largest.
TEST_P(PublicBlurOnEachTarget, SumsNearTheirLargest) {
    for (const int bpp : {1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << bpp << " bytes a pixel");
        std::mt19937 rng(7);
        Picture p = RandomPicture(rng, 230, 210, bpp, 2);
        for (int y = 0; y < p.height; ++y) {
            for (int i = 0; i < p.width * bpp; ++i) {
                p.bytes[static_cast<std::size_t>(y) * p.stride + i] =
                    (i / bpp) % 37 == 36 ? 0 : 255;
            }
        }
        const std::vector<std::uint8_t> expected = NaiveBlur(p, 100, 100);
        ASSERT_EQ(quorblend::BoxBlur(p.View(), 100, 100), quorblend::Status::kOk);
        EXPECT_EQ(p.bytes, expected);
    }
}

QUORBLEND_ON_EACH_SIMD_TARGET(PublicBlurOnEachTarget);

// Pictures large enough to be cut into bands: on any number of threads, the one-thread bytes.
TEST(PublicBlurOnThreads, GivesTheOneThreadBytesForEveryPixelSize) {
    std::mt19937 rng(3);
    for (const int bpp : {1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << bpp << " bytes a pixel");
        const Picture p = RandomPicture(rng, 1030, 620, bpp, 5);
        Picture one = p;
        ASSERT_EQ(quorblend::BoxBlur(one.View(), 9, 20), quorblend::Status::kOk);
        for (const int threads : {0, 2, 7}) {
            Picture many = p;
            ASSERT_EQ(quorblend::BoxBlurOnThreads(many.View(), 9, 20,
                                                  testsupport::kTestsHaveThreads ? threads : 1),
                      quorblend::Status::kOk);
            EXPECT_EQ(many.bytes, one.bytes) << threads << " threads";
        }
    }
}

// The C interface, with every argument that the checks refuse, one at a time, and with
// several wrong at once (the first in the header's order is reported).
TEST(PublicBlurArguments, BadOnesAreReportedAndTouchNothing) {
    std::mt19937 rng(11);
    const Picture original = RandomPicture(rng, 6, 5, 4, 3);
    struct Bad {
        const char* what;
        bool nullPixels;
        int width, height, stride, bpp, radiusX, radiusY, threads;
        int expected;
    };
    const int w = 6, h = 5, s = original.stride;
    const Bad cases[] = {
        {"null pixels", true, w, h, s, 4, 3, 3, 0, QUORBLEND_ERROR_NULL_PIXELS},
        {"null pixels, no pixels", true, 0, 0, 0, 4, 3, 3, 0, QUORBLEND_ERROR_NULL_PIXELS},
        {"null pixels before all else", true, -1, h, -5, 2, 0, 0, -1, QUORBLEND_ERROR_NULL_PIXELS},
        {"negative size before the pixel size", false, -2, h, s, 7, 3, 3, 0,
         QUORBLEND_ERROR_NEGATIVE_SIZE},
        {"pixel size before the stride", false, w, h, 1, 2, 3, 3, 0,
         QUORBLEND_ERROR_BYTES_PER_PIXEL},
        {"stride before the radius", false, w, h, 1, 4, 0, 3, 0, QUORBLEND_ERROR_STRIDE_TOO_SMALL},
        {"radius before the threads", false, w, h, s, 4, 0, 3, -1,
         QUORBLEND_ERROR_RADIUS_OUT_OF_RANGE},
        {"negative width", false, -1, h, s, 4, 3, 3, 0, QUORBLEND_ERROR_NEGATIVE_SIZE},
        {"negative height", false, w, -3, s, 4, 3, 3, 0, QUORBLEND_ERROR_NEGATIVE_SIZE},
        {"smallest width", false, INT_MIN, h, s, 4, 3, 3, 0, QUORBLEND_ERROR_NEGATIVE_SIZE},
        {"0 bytes a pixel", false, w, h, s, 0, 3, 3, 0, QUORBLEND_ERROR_BYTES_PER_PIXEL},
        {"2 bytes a pixel", false, w, h, s, 2, 3, 3, 0, QUORBLEND_ERROR_BYTES_PER_PIXEL},
        {"5 bytes a pixel", false, w, h, s, 5, 3, 3, 0, QUORBLEND_ERROR_BYTES_PER_PIXEL},
        {"-4 bytes a pixel", false, w, h, s, -4, 3, 3, 0, QUORBLEND_ERROR_BYTES_PER_PIXEL},
        {"stride a byte short", false, w, h, 4 * w - 1, 4, 3, 3, 0,
         QUORBLEND_ERROR_STRIDE_TOO_SMALL},
        {"negative stride", false, w, h, -s, 4, 3, 3, 0, QUORBLEND_ERROR_STRIDE_TOO_SMALL},
        {"negative stride, no pixels", false, 0, 0, -1, 1, 3, 3, 0,
         QUORBLEND_ERROR_STRIDE_TOO_SMALL},
        {"row beyond an int", false, INT_MAX / 2, 1, INT_MAX, 4, 3, 3, 0,
         QUORBLEND_ERROR_STRIDE_TOO_SMALL},
        {"radius x 0", false, w, h, s, 4, 0, 3, 0, QUORBLEND_ERROR_RADIUS_OUT_OF_RANGE},
        {"radius y 0", false, w, h, s, 4, 3, 0, 0, QUORBLEND_ERROR_RADIUS_OUT_OF_RANGE},
        {"radius x 101", false, w, h, s, 4, 101, 3, 0, QUORBLEND_ERROR_RADIUS_OUT_OF_RANGE},
        {"radius y 101", false, w, h, s, 4, 3, 101, 0, QUORBLEND_ERROR_RADIUS_OUT_OF_RANGE},
        {"negative radius", false, w, h, s, 4, -1, 3, 0, QUORBLEND_ERROR_RADIUS_OUT_OF_RANGE},
        {"radius out of range, no pixels", false, 0, 3, s, 4, 500, 3, 0,
         QUORBLEND_ERROR_RADIUS_OUT_OF_RANGE},
        {"negative threads", false, w, h, s, 4, 3, 3, -1, QUORBLEND_ERROR_NEGATIVE_THREADS},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.what);
        for (const bool onThreads : {false, true}) {
            if (bad.expected == QUORBLEND_ERROR_NEGATIVE_THREADS && !onThreads) {
                continue;
            }
            SCOPED_TRACE(onThreads ? "on threads" : "one thread");
            Picture p = original;
            const quorblend_image image{bad.nullPixels ? nullptr : p.bytes.data(), bad.width,
                                        bad.height, bad.stride, bad.bpp};
            const int status = onThreads ? quorblend_box_blur_on_threads(image, bad.radiusX,
                                                                         bad.radiusY, bad.threads)
                                         : quorblend_box_blur(image, bad.radiusX, bad.radiusY);
            EXPECT_EQ(status, bad.expected) << quorblend_status_text(status);
            EXPECT_EQ(p.bytes, original.bytes);
        }
    }
}

// A picture without pixels is no error, and nothing of its memory is touched.
TEST(PublicBlurArguments, NoPixelsIsNothingToDo) {
    std::vector<std::uint8_t> bytes(64, kFill);
    const std::vector<std::uint8_t> before = bytes;
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
        const quorblend::ImageView view{bytes.data(), width, height, 16, 3};
        EXPECT_EQ(quorblend::BoxBlur(view, 3, 3), quorblend::Status::kOk);
        EXPECT_EQ(quorblend::BoxBlurOnThreads(view, 3, 3, 2), quorblend::Status::kOk);
        EXPECT_EQ(bytes, before);
    }
}

TEST(PublicBlurArguments, EveryStatusHasATextOfItsOwn) {
    const std::string unknown = quorblend_status_text(-1);
    EXPECT_EQ(unknown, quorblend_status_text(QUORBLEND_ERROR_NO_RESOURCES + 1));
    std::vector<std::string> texts;
    for (int status = QUORBLEND_OK; status <= QUORBLEND_ERROR_NO_RESOURCES; ++status) {
        const std::string text = quorblend::StatusText(static_cast<quorblend::Status>(status));
        EXPECT_NE(text, unknown) << status;
        for (const std::string& other : texts) {
            EXPECT_NE(text, other) << status;
        }
        texts.push_back(text);
    }
}

TEST(PublicVersion, IsTheProjectsOnBothSides) {
    EXPECT_STREQ(quorblend::VersionString(), QUORBLEND_PROJECT_VERSION);
    EXPECT_STREQ(QUORBLEND_VERSION_STRING, QUORBLEND_PROJECT_VERSION);
    EXPECT_EQ(quorblend::Version(), quorblend::kHeaderVersion);
    EXPECT_EQ(quorblend::Version(), QUORBLEND_VERSION_MAJOR * 10000 +
                                        QUORBLEND_VERSION_MINOR * 100 + QUORBLEND_VERSION_PATCH);
}

}  // namespace
