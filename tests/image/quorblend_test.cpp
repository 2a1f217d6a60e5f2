/*
 * Checks the in-place box blur of a 24-bit picture, from results worked by hand up to a comparison
 * with a plain reference blur on random pictures. The cases follow one path: make a picture, load
 * bytes into its pixels, blur it with radii held in variables, then compare a copy of the buffer.
 * Because the blur overwrites its input, a case that needs the original again keeps it in a vector
 * and reloads it. The property test also sends the same pictures through the banded, threaded
 * engine and expects identical bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/box_blur_threads.h"
#include "image/cimage.h"
#include "tests/support/band_threads.h"
#include "tests/support/reference_blur.h"
#include "tests/support/simd_targets.h"

namespace {

// Copies the whole buffer, fill bytes included, so the snapshot survives a later blur of the same
// picture.
std::vector<std::uint8_t> Bytes(const Cimage& img) {
    return {img.Pixels().begin(), img.Pixels().end()};
}

// The bytes must cover whole rows with their fill. A failed ASSERT returns only from this helper,
// so the calling test carries on with the picture unloaded.
void Load(Cimage& img, const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(bytes.size(), img.Pixels().size());
    std::memcpy(img.Pixels().data(), bytes.data(), bytes.size());
}

TEST(Quorblend, WorkedExampleTruncatesTheMeans) {
    Cimage img;
    ASSERT_TRUE(img.CreateNewImage(3, 3));
    // A row is 9 colour bytes and 3 fill bytes, so 12 in all, and three rows take 36.
    std::vector<std::uint8_t> bytes(36, 0);
    bytes[12 + 3] = 255;  // centre pixel (1, 1): blue 255, green 90, red 9
    bytes[12 + 4] = 90;
    bytes[12 + 5] = 9;
    Load(img, bytes);
    std::int32_t rx = 1, ry = 1;
    EXPECT_FALSE(img.Quorblend(rx, ry)) << "the result is false after a complete blur too";
    const auto out = Bytes(img);
    auto pixel = [&](int x, int y) {
        const std::size_t o = static_cast<std::size_t>(y) * 12 + 3 * x;
        return std::vector<int>{out[o], out[o + 1], out[o + 2]};
    };
    // The window is cut at the borders and divided by the pixels really inside it: 4 at a corner,
    // 6 at an edge, 9 in the centre. Blue is thus 255 / 4 = 63.75, 255 / 6 = 42.5 and 255 / 9 =
    // 28.3, each truncated.
    const std::vector<int> corner{63, 22, 2}, edge{42, 15, 1}, centre{28, 10, 1};
    EXPECT_EQ(pixel(0, 0), corner);
    EXPECT_EQ(pixel(2, 0), corner);
    EXPECT_EQ(pixel(0, 2), corner);
    EXPECT_EQ(pixel(2, 2), corner);
    EXPECT_EQ(pixel(1, 0), edge);
    EXPECT_EQ(pixel(0, 1), edge);
    EXPECT_EQ(pixel(2, 1), edge);
    EXPECT_EQ(pixel(1, 2), edge);
    EXPECT_EQ(pixel(1, 1), centre);
    for (int y = 0; y < 3; ++y) {
        for (int f = 9; f < 12; ++f) {
            EXPECT_EQ(out[static_cast<std::size_t>(y) * 12 + f], 0) << "fill byte";
        }
    }
}

TEST(Quorblend, ClampsEachRadiusInTheCallersVariable) {
    struct Case {
        std::int32_t given, clamped;
    };
    const Case cases[] = {{0, 1},
                          {-5, 1},
                          {1, 1},
                          {2, 2},
                          {99, 99},
                          {100, 100},
                          {101, 100},
                          {500, 100},
                          {std::numeric_limits<std::int32_t>::min(), 1},
                          {std::numeric_limits<std::int32_t>::max(), 100}};
    Cimage img;
    ASSERT_TRUE(img.CreateNewImage(4, 4));
    for (const Case c : cases) {
        // The other radius stays at a valid 7, which shows that clamping one variable does not
        // disturb the other.
        std::int32_t rx = c.given, ry = 7;
        img.Quorblend(rx, ry);
        EXPECT_EQ(rx, c.clamped) << "RadiusX " << c.given;
        EXPECT_EQ(ry, 7);
        rx = 7;
        ry = c.given;
        img.Quorblend(rx, ry);
        EXPECT_EQ(ry, c.clamped) << "RadiusY " << c.given;
        EXPECT_EQ(rx, 7);
    }
}

TEST(Quorblend, OmittedRadiiActAsThree) {
    std::mt19937 rng(7);
    Cimage a, b, c;
    for (Cimage* img : {&a, &b, &c}) {
        ASSERT_TRUE(img->CreateNewImage(13, 11));
    }
    std::vector<std::uint8_t> bytes(a.Pixels().size());
    for (auto& v : bytes) {
        v = static_cast<std::uint8_t>(rng());
    }
    for (Cimage* img : {&a, &b, &c}) {
        Load(*img, bytes);
    }
    std::int32_t three = 3, threeAgain = 3, five = 5;
    a.Quorblend(three, threeAgain);
    b.Quorblend();
    EXPECT_EQ(Bytes(a), Bytes(b));
    // A single argument sets the horizontal radius, and the vertical one falls back to 3.
    c.Quorblend(five);
    EXPECT_EQ(Bytes(c), testsupport::ReferenceBlur(bytes, 13, 11, c.Stride(), 5, 3));
}

TEST(Quorblend, SingleColourAndSinglePixelAreUnchanged) {
    Cimage img;
    ASSERT_TRUE(img.CreateNewImage(17, 9));
    auto px = img.Pixels();
    for (int y = 0; y < 9; ++y) {
        for (int i = 0; i < img.Stride(); ++i) {
            const std::uint8_t colour[3] = {200, 13, 255};
            // 17 pixels fill 51 bytes, leaving one fill byte a row. Its 77 is in none of the
            // channels, so a window that read it would shift the mean.
            px[y * img.Stride() + i] = i < 51 ? colour[i % 3] : 77;
        }
    }
    const auto before = Bytes(img);
    // No reload is needed between the rounds, since each must leave the picture as it was. A
    // quotient even one too low would show here, because the exact mean is the colour itself.
    for (const auto& [rx, ry] : {std::pair{1, 1}, std::pair{3, 8}, std::pair{100, 2}}) {
        std::int32_t x = rx, y = ry;
        img.Quorblend(x, y);
        EXPECT_EQ(Bytes(img), before) << rx << ", " << ry;
    }
    ASSERT_TRUE(img.CreateNewImage(1, 1));
    img.Pixels()[0] = 1;
    img.Pixels()[1] = 2;
    img.Pixels()[2] = 3;
    img.Pixels()[3] = 4;
    std::int32_t r = 100, r2 = 100;
    img.Quorblend(r, r2);
    EXPECT_EQ(Bytes(img), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(Quorblend, RadiiAtAndBeyondThePictureSize) {
    std::mt19937 rng(11);
    const int w = 9, h = 6;
    Cimage img;
    ASSERT_TRUE(img.CreateNewImage(w, h));
    std::vector<std::uint8_t> bytes(img.Pixels().size());
    for (auto& v : bytes) {
        v = static_cast<std::uint8_t>(rng());
    }
    // Reloads the original before each blur, so that the results do not build on one another.
    auto blur = [&](int rx, int ry) {
        Load(img, bytes);
        std::int32_t x = rx, y = ry;
        img.Quorblend(x, y);
        return Bytes(img);
    };
    const int stride = img.Stride();
    // Leaves out the fill bytes, which stay random and differ from row to row even when the
    // colours agree.
    auto row = [&](const std::vector<std::uint8_t>& v, int y) {
        return std::vector<std::uint8_t>(v.begin() + y * stride, v.begin() + y * stride + 3 * w);
    };

    // A vertical window over the whole column makes all rows equal; more changes nothing.
    const auto tall = blur(2, h - 1);
    // With a radius of h - 1 = 5, the window of the first row and that of the last both reach
    // across all 6 rows.
    for (int y = 1; y < h; ++y) {
        EXPECT_EQ(row(tall, y), row(tall, 0));
    }
    EXPECT_EQ(blur(2, 50), tall);

    // A horizontal window over the whole row makes the pixels of a row equal.
    const auto wide = blur(w - 1, 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 1; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(wide[y * stride + 3 * x + c], wide[y * stride + c]);
            }
        }
    }

    // Both: every pixel is the picture's mean colour, each channel truncated.
    const auto all = blur(100, 100);
    for (int c = 0; c < 3; ++c) {
        long sum = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                sum += bytes[y * stride + 3 * x + c];
            }
        }
        // One pixel, (4, 2), is sampled; the integer division by 54 truncates as the blur does.
        EXPECT_EQ(all[2 * stride + 3 * 4 + c], sum / (w * h)) << "channel " << c;
    }
}

TEST(Quorblend, KeepsTheFillBytes) {
    for (const int w : {1, 2, 3, 5}) {  // 1, 2, 3 and 1 fill bytes a row
        Cimage img;
        ASSERT_TRUE(img.CreateNewImage(w, 4));
        auto px = img.Pixels();
        for (std::size_t i = 0; i < px.size(); ++i) {
            // The step of 37 gives every byte of these buffers, 64 at the largest, a different
            // value, so a moved or overwritten fill byte is noticed.
            px[i] = static_cast<std::uint8_t>(i * 37 + 1);
        }
        const auto before = Bytes(img);
        std::int32_t r = 2, r2 = 1;
        img.Quorblend(r, r2);
        const auto after = Bytes(img);
        for (int y = 0; y < 4; ++y) {
            for (int f = 3 * w; f < img.Stride(); ++f) {
                EXPECT_EQ(after[y * img.Stride() + f], before[y * img.Stride() + f])
                    << "width " << w << " row " << y << " byte " << f;
            }
        }
    }
}

TEST(Quorblend, EmptyBufferIsLeftAlone) {
    Cimage img;
    // The radii are clamped even when there is no picture to blur.
    std::int32_t rx = 0, ry = 900;
    EXPECT_FALSE(img.Quorblend(rx, ry));
    EXPECT_EQ(rx, 1);
    EXPECT_EQ(ry, 100);
    ASSERT_TRUE(img.CreateNewImage(3, 3));
    img.DisposeResource();
    EXPECT_FALSE(img.Quorblend(rx, ry));
}

// The blur against the obvious implementation on many random pictures, fill bytes and radii, on
// each SIMD target.
class QuorblendProperty : public testsupport::OnEachSimdTarget {};

TEST_P(QuorblendProperty, MatchesTheDirectMeanOnRandomPictures) {
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> size(1, 40), radius(-5, 500), byte(0, 255);
    Cimage img;
    for (int round = 0; round < 400; ++round) {
        int w = size(rng), h = size(rng);
        // Pictures one pixel wide or high come up in a fifth of the rounds, where one axis has
        // nothing to average.
        if (round % 10 == 0) {
            w = 1;
        } else if (round % 10 == 1) {
            h = 1;
        }
        // Mostly small radii, where the edges and the windows interact; some far beyond.
        int rx = round % 3 == 0 ? radius(rng) : 1 + static_cast<int>(rng() % 45);
        int ry = round % 3 == 1 ? radius(rng) : 1 + static_cast<int>(rng() % 45);
        // Unequal radii expose an exchange of the two axes, although clamping can still make them
        // equal, as with 0 and 1.
        if (rx == ry) {
            ++ry;
        }
        ASSERT_TRUE(img.CreateNewImage(w, h));
        std::vector<std::uint8_t> bytes(img.Pixels().size());
        for (auto& v : bytes) {
            v = static_cast<std::uint8_t>(byte(rng));
        }
        Load(img, bytes);
        std::int32_t x = rx, y = ry;
        img.Quorblend(x, y);
        // By now x and y hold the clamped radii written back by the blur; the reference and the
        // banded engine are given these, not rx and ry.
        const auto expected = testsupport::ReferenceBlur(bytes, w, h, img.Stride(), x, y);
        ASSERT_EQ(Bytes(img), expected)
            << "round " << round << ": " << w << " x " << h << ", radii " << rx << ", " << ry;

        // The same picture cut into 1 to h + 2 bands, on as many threads.
        const int bands = 1 + round % (h + 2);
        // The first blur has overwritten the pixels. The band count can exceed the rows by two, so
        // bands without a row of their own are covered as well.
        Load(img, bytes);
        engine::BoxBlur24InBands(img.Pixels().data(), w, h, img.Stride(), x, y, bands,
                                 testsupport::BandThreads(bands));
        ASSERT_EQ(Bytes(img), expected)
            << "round " << round << ": " << w << " x " << h << ", radii " << rx << ", " << ry
            << ", " << bands << " bands";
    }
}

QUORBLEND_ON_EACH_SIMD_TARGET(QuorblendProperty);

}  // namespace
