/*
 * Checks the import of a picture object into a Cimage: the size conversion, the exact calls made
 * on the picture, and what happens to an existing buffer. LoadPictureFromStdPicture reads the
 * HIMETRIC size, converts it with the screen's twips per pixel, makes a buffer of that size and
 * has the picture render into its context. FakePicture stands at the far end of that path and
 * records the calls, while the last test renders a real StdPicture to check the pixels. The import
 * returns false even on success, so the tests look at the size, the calls or the bytes instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/cimage.h"
#include "platform/error.h"
#include "platform/screen_metrics.h"
#include "platform/soft/std_picture.h"

namespace {

// A picture object that records which of its members are used, and in which order.
class FakePicture : public platform::IPictureDisp {
  public:
    FakePicture(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}

    std::int32_t Width() const override {
        calls.push_back("Width");
        return width_;
    }
    std::int32_t Height() const override {
        calls.push_back("Height");
        return height_;
    }
    void Render(platform::HDC hdc, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc, std::int32_t cySrc,
                const platform::RECTL* bounds) const override {
        calls.push_back("Render");
        // Stored in parameter order, so a test can compare the whole call with one list. The
        // record is complete before the optional throw.
        renderArgs = {hdc, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc};
        renderBounds = bounds;
        if (throwOnRender) {
            throw platform::Error("绘制失败");
        }
    }

    // The interface's members are const, so the records have to be mutable to be filled from
    // within them.
    mutable std::vector<std::string> calls;
    mutable std::vector<std::int32_t> renderArgs;
    mutable const platform::RECTL* renderBounds = nullptr;
    bool throwOnRender = false;

  private:
    std::int32_t width_;
    std::int32_t height_;
};

class PictureImport : public testing::Test {
  protected:
    // The scale is global and the tests change it. 15 twips per pixel is 1440 / 15 = 96 dots per
    // inch, which the tests that set no scale themselves rely on.
    void TearDown() override { platform::SetTwipsPerPixel(15.0f, 15.0f); }

    // The buffer's size after importing a picture of the given HIMETRIC size.
    std::pair<int, int> ImportedSize(std::int32_t himetricWidth, std::int32_t himetricHeight) {
        // A new image for each call: if nothing is imported the result is 0 x 0, not the size left
        // by an earlier picture.
        Cimage image;
        FakePicture picture(himetricWidth, himetricHeight);
        image.LoadPictureFromStdPicture(&picture);
        return {image.Width(), image.Height()};
    }
};

// A buffer of 3 x 2 pixels whose bytes are all 0x5A, to show that an import left it alone.
void MakeMarkedBuffer(Cimage& image) {
    // A failed ASSERT leaves only this helper, not the test that called it. The 3 pixels of a row
    // take 9 bytes padded to 12, so the fill below marks 24 bytes, those at the row ends included.
    ASSERT_TRUE(image.CreateNewImage(3, 2));
    std::fill(image.Pixels().begin(), image.Pixels().end(), std::uint8_t{0x5A});
}

void ExpectMarkedBuffer(const Cimage& image, platform::HDC hdc) {
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    // An equal size is not enough: a buffer made anew at 3 x 2 would pass the two checks above,
    // but the context and the marked bytes would give it away.
    EXPECT_EQ(image.Hdc(), hdc);
    for (const std::uint8_t byte : image.Pixels()) {
        ASSERT_EQ(byte, 0x5A);
    }
}

TEST_F(PictureImport, ConvertsHimetricToScreenPixels) {
    struct Case {
        float twipsPerPixelX, twipsPerPixelY;
        std::int32_t himetricWidth, himetricHeight;
        int width, height;
    };
    // An inch is 2540 HIMETRIC or 1440 twips, so pixels = himetric * 1440 / 2540 / twipsPerPixel.
    // For 27093 that is 15359.8 twips and, at 15 per pixel, 1023.99, rounded to 1024. For 127 it
    // is exactly 72 twips and, at 16 per pixel, 4.5, which goes to the even 4.
    const Case cases[] = {
        {15, 15, 27093, 20320, 1024, 768},  // 1023.99 pixels wide, exactly 768 high
        {12, 12, 27093, 20320, 1280, 960},  // the same picture at 120 dots per inch
        {15, 15, 2540, 2540, 96, 96},       // one inch
        {12, 12, 2540, 2540, 120, 120},
        {15, 12, 2540, 2540, 96, 120},  // width by the X factor, height by the Y factor
        {12, 15, 2540, 2540, 120, 96},
        {15, 15, 14, 14, 1, 1},      // 0.53 pixels
        {16, 16, 127, 381, 4, 14},   // exactly 4.5 and 13.5: halves go to even
        {16, 16, 635, 889, 22, 32},  // 22.5 and 31.5
        // 2,000,000 x 1440 does not fit in 32 bits; the 64-bit product converts it.
        {15, 15, 2'000'000, 26, 75591, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.himetricWidth << " x " << c.himetricHeight << " at "
                                        << c.twipsPerPixelX << " / " << c.twipsPerPixelY);
        platform::SetTwipsPerPixel(c.twipsPerPixelX, c.twipsPerPixelY);
        EXPECT_EQ(ImportedSize(c.himetricWidth, c.himetricHeight),
                  std::make_pair(c.width, c.height));
    }
}

// Converting pixels to whole HIMETRIC units loses a fraction, and the import has to round it away
// again. Even at 7.5 twips a pixel is about 13.2 units, so an error below one unit stays under a
// tenth of a pixel, far from the half that would change the result.
TEST_F(PictureImport, ALoadedPictureComesBackAtItsOwnPixelSize) {
    for (const float twipsPerPixel : {15.0f, 12.0f, 20.0f, 10.0f, 7.5f, 16.0f}) {
        SCOPED_TRACE(testing::Message() << twipsPerPixel << " twips per pixel");
        platform::SetTwipsPerPixel(twipsPerPixel, twipsPerPixel);
        // The other side needs a size that converts to 1, because a side of 0 pixels would stop
        // the import before a buffer is made.
        const auto onePixel =
            static_cast<std::int32_t>(platform::PixelsToHimetric(1, twipsPerPixel));
        for (int pixels = 1; pixels <= 1500; ++pixels) {
            const auto himetric =
                static_cast<std::int32_t>(platform::PixelsToHimetric(pixels, twipsPerPixel));
            ASSERT_EQ(ImportedSize(himetric, onePixel), std::make_pair(pixels, 1)) << pixels;
            ASSERT_EQ(ImportedSize(onePixel, himetric), std::make_pair(1, pixels)) << pixels;
        }
    }
}

TEST_F(PictureImport, ReadsTheSizeAndRendersInTheOrderGiven) {
    Cimage image;
    FakePicture picture(27093, 20320);
    EXPECT_FALSE(image.LoadPictureFromStdPicture(&picture)) << "false even when drawn";
    // The first two reads give the buffer's size. The next three match the order of Render's
    // source arguments: Height for the start, Width, then Height again for the negated extent.
    EXPECT_EQ(picture.calls,
              (std::vector<std::string>{"Width", "Height", "Height", "Width", "Height", "Render"}));
    // HIMETRIC y runs upwards, so the source starts at the full height and extends by its
    // negative. That puts the picture's top row into row 0 of the buffer.
    EXPECT_EQ(picture.renderArgs,
              (std::vector<std::int32_t>{image.Hdc(), 0, 0, 1024, 768, 0, 20320, 27093, -20320}));
    EXPECT_EQ(picture.renderBounds, nullptr);
}

TEST_F(PictureImport, LeavesTheBufferWhenThereIsNothingToDraw) {
    struct Case {
        const char* what;
        std::int32_t himetricWidth, himetricHeight;
    };
    // 13 HIMETRIC are 7.37 twips, 0.49 pixels at 15 twips each, which rounds to 0. One side
    // without pixels is enough to stop the import, however large the other is.
    const Case cases[] = {
        {"a picture that holds no picture", 0, 0},
        {"0.49 pixels wide", 13, 2540},
        {"0.49 pixels high", 2540, 13},
        {"a negative size", -2540, 2540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cimage image;
        MakeMarkedBuffer(image);
        const platform::HDC hdc = image.Hdc();
        FakePicture picture(c.himetricWidth, c.himetricHeight);
        EXPECT_FALSE(image.LoadPictureFromStdPicture(&picture));
        EXPECT_EQ(picture.calls, (std::vector<std::string>{"Width", "Height"}))
            << "Render is not called";
        ExpectMarkedBuffer(image, hdc);
    }
    Cimage image;
    MakeMarkedBuffer(image);
    const platform::HDC hdc = image.Hdc();
    // Without a picture there is no size to read, and the buffer has to survive just as in the
    // cases above.
    EXPECT_FALSE(image.LoadPictureFromStdPicture(nullptr));
    ExpectMarkedBuffer(image, hdc);
}

TEST_F(PictureImport, ErrorsOfThePicturePassOn) {
    Cimage image;
    FakePicture picture(2540, 2540);
    picture.throwOnRender = true;
    EXPECT_THROW(image.LoadPictureFromStdPicture(&picture), platform::Error);
}

TEST_F(PictureImport, PutsThePicturesTopRowFirst) {
    // 2 x 3 pixels: opaque colours that name their place, and one transparent pixel.
    std::vector<std::uint8_t> bgra(2 * 3 * 4);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            // The pixel keeps its colour bytes (2, 3, 99) and only its alpha is 0, so an import
            // that ignored alpha would show them.
            const bool transparent = x == 1 && y == 2;
            std::uint8_t* p = &bgra[(y * 2 + x) * 4];
            p[0] = static_cast<std::uint8_t>(x + 1);
            p[1] = static_cast<std::uint8_t>(y + 1);
            p[2] = 99;
            p[3] = transparent ? 0 : 255;
        }
    }
    // The pixel data is moved away here, so the checks below compute the colours from x and y
    // again. 2 pixels are about 52.9 HIMETRIC, which convert back to 2.
    const platform::StdPicture picture(
        2, 3, std::move(bgra), static_cast<std::int32_t>(platform::PixelsToHimetric(2, 15)),
        static_cast<std::int32_t>(platform::PixelsToHimetric(3, 15)));
    Cimage image;
    image.LoadPictureFromStdPicture(&picture);
    ASSERT_EQ(image.Width(), 2);
    ASSERT_EQ(image.Height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            const std::uint8_t* p = image.Pixels().data() + y * image.Stride() + 3 * x;
            const bool transparent = x == 1 && y == 2;
            // A transparent pixel leaves the new buffer's zero bytes as they are, so it ends up
            // black. An upside-down import would show in green, with 3 instead of 1 in the top
            // row.
            EXPECT_EQ(p[0], transparent ? 0 : x + 1) << x << "," << y;
            EXPECT_EQ(p[1], transparent ? 0 : y + 1) << x << "," << y;
            EXPECT_EQ(p[2], transparent ? 0 : 99) << x << "," << y;
        }
    }
}

}  // namespace
