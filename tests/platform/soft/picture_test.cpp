/*
 * Draws small generated pictures through StdPicture::Render into DIB surfaces filled beforehand
 * with a known byte, then reads the surfaces back. Each pixel of a Pattern carries its own column
 * and row in its colour, so a test can tell which source pixel landed at a place, and a remaining
 * 0xEE shows that nothing was drawn there. The other tests cover alpha blending, the contexts
 * Render refuses, the sizes the constructor refuses and the conversion from pixels to HIMETRIC.
 */
#include "platform/soft/std_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/support/dib_surface.h"

namespace platform {
namespace {

using testsupport::DibSurface;

// Pixel (x, y) of the test pictures: blue and green name the column and row, red is fixed.
std::array<std::uint8_t, 4> Colour(int x, int y) {
    // Pixel (3, 2) gets blue 31 and green 22. Blue ends in the decimal digit 1 as long as the
    // column is at most 25, so it cannot be mistaken for the fill byte 0xEE, which is 238.
    return {static_cast<std::uint8_t>(10 * x + 1), static_cast<std::uint8_t>(10 * y + 2), 200, 255};
}

// A picture of width x height pixels, 100 HIMETRIC a pixel unless told otherwise.
StdPicture Pattern(int width, int height, int himetricPerPixel = 100) {
    // Four bytes a pixel, top row first and without padding between rows. The cast comes before
    // the multiplication by height so that the product is formed in size_t.
    std::vector<std::uint8_t> bgra(4 * static_cast<std::size_t>(width) * height);
    auto at = bgra.begin();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto c = Colour(x, y);
            at = std::copy(c.begin(), c.end(), at);
        }
    }
    return StdPicture(width, height, std::move(bgra), width * himetricPerPixel,
                      height * himetricPerPixel);
}

// Which source pixel landed at (x, y), from its blue and green bytes; (-1, -1) for an
// untouched byte 0xEE.
std::pair<int, int> SourceAt(const DibSurface& s, int x, int y) {
    const std::uint8_t* p = s.At(x, y);
    // The blue byte alone decides whether the pixel was touched. Integer division then undoes
    // Colour: blue 31 gives (31 - 1) / 10 = column 3.
    if (p[0] == 0xEE) {
        return {-1, -1};
    }
    return {(p[0] - 1) / 10, (p[1] - 2) / 10};
}

// Source y runs upwards from the picture's bottom edge. Starting at Height with a negative extent
// therefore walks from the top row down, which puts the picture upright on the surface.
void RenderUpright(const StdPicture& p, HDC dc, int x, int y, int cx, int cy) {
    p.Render(dc, x, y, cx, cy, 0, p.Height(), p.Width(), -p.Height(), nullptr);
}

TEST(StdPictureRender, OneToOneIsAnExactUprightCopyIn24And32Bits) {
    const StdPicture picture = Pattern(5, 3);
    for (const int bits : {24, 32}) {
        for (const bool bottomUp : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, bottom-up " << bottomUp);
            // Five pixels of 24 bits take 15 bytes, and a DIB pads its rows to 16, so a stride
            // without the padding would go wrong from the second row on.
            DibSurface s(5, 3, bits, 0xEE, bottomUp);
            RenderUpright(picture, s.Dc(), 0, 0, 5, 3);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 5; ++x) {
                    const auto c = Colour(x, y);
                    const std::uint8_t* p = s.At(x, y);
                    ASSERT_EQ(p[0], c[0]) << x << "," << y;
                    ASSERT_EQ(p[1], c[1]) << x << "," << y;
                    ASSERT_EQ(p[2], c[2]) << x << "," << y;
                    if (bits == 32) {
                        ASSERT_EQ(p[3], 0xEE) << "the fourth byte is left alone";
                    }
                }
            }
        }
    }
}

TEST(StdPictureRender, PositiveSourceExtentFromTheBottomDrawsUpsideDown) {
    const StdPicture picture = Pattern(2, 3);
    DibSurface s(2, 3, 24, 0xEE);
    picture.Render(s.Dc(), 0, 0, 2, 3, 0, 0, picture.Width(), picture.Height(), nullptr);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            // Destination row 0 shows source row 2, while the columns stay in order: only the
            // vertical direction depends on the sign of the source height.
            EXPECT_EQ(SourceAt(s, x, y), std::make_pair(x, 2 - y)) << x << "," << y;
        }
    }
}

TEST(StdPictureRender, ScalesByTheNearestSourcePixel) {
    struct Case {
        int pictureSize, targetSize;
        std::vector<int> sourceOfColumn;
    };
    // The expected source is the one under the destination pixel's centre, (2 * i + 1) *
    // pictureSize / (2 * targetSize) rounded down. For 3 -> 7, column 4 gives 9 * 3 / 14 = 1 and
    // column 5 gives 11 * 3 / 14 = 2.
    const Case cases[] = {
        {2, 4, {0, 0, 1, 1}},           // each pixel twice
        {4, 2, {1, 3}},                 // the pixel under each centre
        {3, 7, {0, 0, 1, 1, 1, 2, 2}},  // uneven stretch
        {7, 3, {1, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictureSize << " -> " << c.targetSize);
        // An odd HIMETRIC size a pixel, as a loaded picture has, must not shift a column.
        const StdPicture picture = Pattern(c.pictureSize, c.pictureSize, 27);
        DibSurface s(c.targetSize, c.targetSize, 24, 0xEE);
        RenderUpright(picture, s.Dc(), 0, 0, c.targetSize, c.targetSize);
        for (int i = 0; i < c.targetSize; ++i) {
            // Picture and target are both square, so one table serves the columns along the top
            // row and the rows along the left edge.
            EXPECT_EQ(SourceAt(s, i, 0).first, c.sourceOfColumn[i]) << "column " << i;
            EXPECT_EQ(SourceAt(s, 0, i).second, c.sourceOfColumn[i]) << "row " << i;
        }
    }
}

TEST(StdPictureRender, ClipsToTheDestinationBitmap) {
    const StdPicture picture = Pattern(4, 4);
    DibSurface s(3, 3, 32, 0xEE);
    RenderUpright(picture, s.Dc(), -2, 1, 4, 4);  // sticks out left and below
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            // The picture's corner lies at (-2, 1), so destination (x, y) shows source (x + 2, y -
            // 1). Destination column 2 would need source column 4, one past the last, and
            // destination row 0 lies above the picture.
            const auto expected =
                (y >= 1 && x <= 1) ? std::make_pair(x + 2, y - 1) : std::make_pair(-1, -1);
            EXPECT_EQ(SourceAt(s, x, y), expected) << x << "," << y;
        }
    }
    // Wholly off the bitmap, or an empty destination: nothing is drawn and nothing fails.
    DibSurface untouched(3, 3, 24, 0xEE);
    // These two just miss the bitmap: column 3 is the first one past its right edge, and a picture
    // of 4 pixels placed at -4 ends right before column 0.
    RenderUpright(picture, untouched.Dc(), 3, 0, 4, 4);
    RenderUpright(picture, untouched.Dc(), -4, -4, 4, 4);
    RenderUpright(picture, untouched.Dc(), 0, 0, 0, 4);
    // A negative destination height counts as empty here and does not flip the picture.
    RenderUpright(picture, untouched.Dc(), 0, 0, 4, -4);
    // The far edge, 2'000'000'000 + 2'000'000'000, is beyond the 32-bit int range, so clipping
    // must not form that sum in an int.
    RenderUpright(picture, untouched.Dc(), 2'000'000'000, 2'000'000'000, 2'000'000'000,
                  2'000'000'000);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(SourceAt(untouched, x, y), std::make_pair(-1, -1)) << x << "," << y;
        }
    }
}

TEST(StdPictureRender, DrawsOnlyWhatThePictureCovers) {
    const StdPicture picture = Pattern(2, 2);
    DibSurface s(4, 2, 24, 0xEE);
    // A source rectangle twice the picture's width: its right half is not the picture's.
    picture.Render(s.Dc(), 0, 0, 4, 2, 0, picture.Height(), 2 * picture.Width(), -picture.Height(),
                   nullptr);
    // Four source columns go onto four destination columns one to one. Columns 0 and 1 come from
    // the picture, and columns 2 and 3 have no source pixel, so they keep the fill instead of
    // repeating the edge.
    EXPECT_EQ(SourceAt(s, 0, 0), std::make_pair(0, 0));
    EXPECT_EQ(SourceAt(s, 1, 1), std::make_pair(1, 1));
    EXPECT_EQ(SourceAt(s, 2, 0), std::make_pair(-1, -1));
    EXPECT_EQ(SourceAt(s, 3, 1), std::make_pair(-1, -1));
}

TEST(StdPictureRender, TransparentPixelsLeaveTheDestination) {
    // Opaque, transparent, half transparent.
    std::vector<std::uint8_t> bgra = {10, 20, 30, 255, 10, 20, 30, 0, 200, 100, 0, 128};
    const StdPicture picture(3, 1, std::move(bgra), 300, 100);
    DibSurface s(3, 1, 24, 100);
    RenderUpright(picture, s.Dc(), 0, 0, 3, 1);
    // The half transparent pixel over 100 gives blue (200 * 128 + 100 * 127) / 255 = 150.2, green
    // 100 and red 12700 / 255 = 49.8, which rounds to 50. Cutting off the fraction would give 49.
    EXPECT_EQ(std::vector<std::uint8_t>(s.At(0, 0), s.At(0, 0) + 9),
              (std::vector<std::uint8_t>{10, 20, 30, 100, 100, 100, 150, 100, 50}));
}

TEST(StdPictureRender, AnEmptyPictureDrawsNothing) {
    const StdPicture empty;
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 0);
    DibSurface s(2, 2, 24, 0xEE);
    empty.Render(s.Dc(), 0, 0, 2, 2, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(SourceAt(s, 0, 0), std::make_pair(-1, -1));
}

TEST(StdPictureRender, RefusesContextsItCannotDrawInto) {
    const StdPicture picture = Pattern(2, 2);
    // Returns the message so that each refusal can be told by its text. If Render does not throw,
    // "no error" holds none of the expected texts and the check fails.
    auto reason = [&](HDC dc) {
        try {
            RenderUpright(picture, dc, 0, 0, 2, 2);
        } catch (const Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(reason(0).find("设备上下文 0 无效"), std::string::npos) << reason(0);
    EXPECT_NE(reason(4242).find("4242"), std::string::npos);
    const HDC screen = GetDC(0);
    EXPECT_NE(reason(screen).find("无效"), std::string::npos) << "the screen holds no bitmap";
    ReleaseDC(0, screen);
    // A new memory context already has a bitmap of one pixel at 1 bit selected, so this refusal
    // concerns the depth, unlike the screen's.
    const HDC fresh = CreateCompatibleDC(0);
    EXPECT_NE(reason(fresh).find("1 位"), std::string::npos) << "the monochrome stock bitmap";
    DeleteDC(fresh);
    // Even an empty picture checks its context.
    EXPECT_THROW(StdPicture().Render(0, 0, 0, 1, 1, 0, 0, 0, 0, nullptr), Error);
}

TEST(StdPicture, RefusesPixelsThatDoNotFitItsSize) {
    // 2 x 2 pixels need 16 bytes, so 15 is one short. The next line has the right byte count and
    // fails on its HIMETRIC width of 0, a size that only the empty picture below may have.
    EXPECT_THROW(StdPicture(2, 2, std::vector<std::uint8_t>(15), 200, 200), Error);
    EXPECT_THROW(StdPicture(2, 2, std::vector<std::uint8_t>(16), 0, 200), Error);
    EXPECT_THROW(StdPicture(-1, 2, {}, 100, 100), Error);
    EXPECT_NO_THROW(StdPicture(0, 0, {}, 0, 0));
}

TEST(PixelsToHimetric, IsPixelsTimes2540OverTheDotsPerInch) {
    // 96 dots per inch make 1440 / 96 = 15 twips a pixel, so 96 * 15 * 2540 / 1440 = 2540.
    EXPECT_EQ(PixelsToHimetric(96, 15.0f), 2540);   // one inch at 96 dots per inch
    EXPECT_EQ(PixelsToHimetric(120, 12.0f), 2540);  // and at 120
    EXPECT_EQ(PixelsToHimetric(1024, 15.0f), 27093);
    EXPECT_EQ(PixelsToHimetric(1, 15.0f), 26);  // 26.46
    EXPECT_EQ(PixelsToHimetric(3'000'000'000, 15.0f), 79'375'000'000) << "in 64 bits";
}

}  // namespace
}  // namespace platform
