// The system's picture object, through the program's IPictureDisp and the image buffer's import.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "image/cimage.h"
#include "platform/error.h"
#include "platform/win32/ole_picture.h"
#include "tests/support/dib_surface.h"

namespace {

using platform::win32::OlePicture;

// A file that cannot be opened gives an empty vector and no error here; Load then refuses it as an
// empty file.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The low byte goes first, as BMP files need: 0x1234 is written as 34 12. Bits above the lower 16
// are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The bytes of channel c of pixel (x, y) in the pictures below: every one different.
std::uint8_t Channel(int x, int y, int c) {
    // In the 7 x 5 picture the largest value is 40 * 4 + 7 * 6 + 2 + 3 = 207, so the cast to a
    // byte loses nothing.
    return static_cast<std::uint8_t>(40 * y + 7 * x + c + 3);
}

// A 24-bit bottom-up BMP file of width x height pixels with Channel's bytes.
std::vector<std::uint8_t> Bmp24(int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: 7 pixels take 21 bytes and the stride is 24.
    const std::uint32_t stride = (3 * width + 3) & ~3u;
    std::vector<std::uint8_t> out = {'B', 'M'};
    // The pixels start after 14 bytes of file header and 40 of info header. The 7 x 5 picture
    // makes a file of 54 + 24 * 5 = 174 bytes.
    Put32(out, 54 + stride * height);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, stride * height);
    // The resolution in pixels per metre, across and then down: 3780 is about 96 dots per inch.
    Put32(out, 3780);
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    // The positive height in the header means that the bottom row is stored first, so the rows are
    // written from the last to the first.
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                out.push_back(Channel(x, row, c));
            }
        }
        out.resize(out.size() + (stride - 3 * width), 0);
    }
    return out;
}

// Gives the refusal's message, or "loaded" if there was none. That word contains none of the texts
// the tests look for, so an unexpected success fails them.
std::string Failure(const std::vector<std::uint8_t>& bytes) {
    try {
        OlePicture::Load(bytes);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "loaded";
}

TEST(OlePicture, ABmpImportsIntoTheImageBufferAtItsSizeAndPixelForPixel) {
    const std::shared_ptr<const OlePicture> picture = OlePicture::Load(Bmp24(7, 5));
    EXPECT_GT(picture->Width(), 0);
    EXPECT_GT(picture->Height(), 0);

    Cimage image;
    image.LoadPictureFromStdPicture(picture.get());
    ASSERT_EQ(image.Width(), 7);
    ASSERT_EQ(image.Height(), 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            for (int c = 0; c < 3; ++c) {
                // The image buffer is read with its top row first and blue, green, red in each
                // pixel. Its rows are Stride bytes apart, which may be more than 3 * 7.
                EXPECT_EQ(image.Pixels()[y * image.Stride() + 3 * x + c], Channel(x, y, c))
                    << x << ", " << y << ", " << c;
            }
        }
    }
}

TEST(OlePicture, AJpegHasItsOwnSizeInPixels) {
    const std::shared_ptr<const OlePicture> picture =
        OlePicture::Load(ReadFile(QUORBLEND_TEST_DATA "/pictures/gradient-160x120.jpg"));
    Cimage image;
    image.LoadPictureFromStdPicture(picture.get());
    EXPECT_EQ(image.Width(), 160);
    EXPECT_EQ(image.Height(), 120);
}

TEST(OlePicture, TransparentPartsOfAGifLeaveTheDestinationsPixels) {
    // 4 x 3: red, green, blue and transparent in a pattern in its first frame.
    const std::shared_ptr<const OlePicture> gif =
        OlePicture::Load(ReadFile(QUORBLEND_TEST_DATA "/pictures/transparent-two-frames.gif"));
    const testsupport::DibSurface target(4, 3, 24, 0x77);
    // The source rectangle starts at the picture's top edge and has a negative height, which draws
    // it upright, so target row 0 is the first row of the GIF.
    gif->Render(target.Dc(), 0, 0, 4, 3, 0, gif->Height(), gif->Width(), -gif->Height(), nullptr);
    // Pixel (3, 0) is transparent and keeps the fill. Pixel (0, 0) is red and (1, 0) green, which
    // shows that the rest of the row was drawn.
    EXPECT_EQ(target.At(3, 0)[0], 0x77);
    EXPECT_EQ(target.At(3, 0)[2], 0x77);
    EXPECT_EQ(target.At(0, 0)[2], 255);
    EXPECT_EQ(target.At(0, 0)[1], 0);
    EXPECT_EQ(target.At(1, 0)[1], 255);
}

TEST(OlePicture, BytesWithoutAPictureAreRefusedInChinese) {
    EXPECT_NE(Failure({}).find("文件是空的"), std::string::npos);
    const std::string text = "这不是图片";
    EXPECT_NE(Failure({text.begin(), text.end()}).find("没有可识别的图片"), std::string::npos);
    std::vector<std::uint8_t> cut = Bmp24(7, 5);
    // Twenty bytes keep the BM signature but end inside the info header. Only the refusal is
    // checked here, not its wording.
    cut.resize(20);
    EXPECT_NE(Failure(cut), "loaded");
}

}  // namespace
