// The picture-file rules that the Linux loader, the Windows one and the command-line tool share.
#include "platform/common/picture_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::HeaderSize;
using platform::SizeFromHeader;

// Takes ints so that callers can mix character literals, values above 127 and run-time expressions
// such as `height >> 8`; the cast keeps the low 8 bits of each.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (const int v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    return bytes;
}

// Overwrites bytes already in `b`, lowest first, so `b` must reach at least `at + bytes`. A width
// of 640 (0x0280) put at 6 in two bytes gives 0x80, 0x02.
void PutLittle(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Only the signature and the 7-byte screen descriptor, with no image after it: enough for a reader
// of the header, not for a decoder. Each side has 16 bits, hence the 65535 case.
std::vector<std::uint8_t> Gif(int width, int height) {
    std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0};
    PutLittle(b, 6, static_cast<std::uint32_t>(width), 2);
    PutLittle(b, 8, static_cast<std::uint32_t>(height), 2);
    return b;
}

std::vector<std::uint8_t> Bmp(std::uint32_t headerSize, std::int32_t width, std::int32_t height) {
    // 14 bytes of file header and 40 of info header. The length stays 54 whatever `headerSize`
    // announces, so the 124-byte case holds only the start of its header and its size must still
    // be found.
    std::vector<std::uint8_t> b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLittle(b, 14, headerSize, 4);
    // The 12-byte core header has 16-bit sides, which puts the height at 20; the longer headers
    // have 32-bit signed sides, with the height at 22. A height of -200 is stored as 0xFFFFFF38
    // and means rows from the top down.
    if (headerSize == 12) {
        PutLittle(b, 18, static_cast<std::uint32_t>(width), 2);
        PutLittle(b, 20, static_cast<std::uint32_t>(height), 2);
    } else {
        PutLittle(b, 18, static_cast<std::uint32_t>(width), 4);
        PutLittle(b, 22, static_cast<std::uint32_t>(height), 4);
    }
    return b;
}

std::vector<std::uint8_t> Png(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> b =
        Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    for (const std::uint32_t v : {width, height}) {
        // PNG numbers have their highest byte first, the reverse of `PutLittle`: 8192 becomes 0,
        // 0, 0x20, 0. The bytes end after the height, before the bit depth.
        for (int shift = 24; shift >= 0; shift -= 8) {
            b.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
    return b;
}

// A JPEG whose frame header (marker `frame`) follows an APP0 segment and a table of 4 bytes.
std::vector<std::uint8_t> Jpeg(int frame, int width, int height) {
    // A segment's length counts its own two bytes: 6 covers "JFIF", and 4 leaves two bytes of
    // table. The table's marker 0xC4 lies among the frame markers' numbers without being one, so a
    // reader that took it for a frame would find the wrong size.
    std::vector<std::uint8_t> b =
        Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F', 0xFF, 0xC4, 0, 4, 0, 0});
    // The height comes before the width here. The length 11 is 2 for itself, 1 for the precision,
    // 4 for the sides, 1 for the component count and 3 for the single component.
    const std::vector<std::uint8_t> sof = Bytes({0xFF, frame, 0, 11, 8, height >> 8, height & 0xFF,
                                                 width >> 8, width & 0xFF, 1, 1, 0x11, 0});
    b.insert(b.end(), sof.begin(), sof.end());
    return b;
}

struct Case {
    const char* what;
    std::vector<std::uint8_t> head;
    // 64 bits, because a top-down BMP may have 2^31 rows, one more than a 32-bit int holds. -1 in
    // both sides stands for a size the header does not settle.
    std::int64_t width;
    std::int64_t height;
};

TEST(PictureFileTest, SizeFromHeaderReadsEachFormatAndLeavesTheUncertainUnknown) {
    const std::vector<Case> cases = {
        {"GIF", Gif(640, 480), 640, 480},
        {"GIF of the largest sides", Gif(65535, 65535), 65535, 65535},
        {"GIF with no screen size: the images decide", Gif(0, 480), -1, -1},
        {"GIF cut short", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, -1, -1},
        {"BMP, BITMAPCOREHEADER", Bmp(12, 300, 200), 300, 200},
        {"BMP, BITMAPINFOHEADER", Bmp(40, 300, 200), 300, 200},
        {"BMP, top-down", Bmp(124, 300, -200), 300, 200},
        {"BMP of no width", Bmp(40, 0, 200), -1, -1},
        {"BMP of a negative width", Bmp(40, -5, 200), -1, -1},
        {"BMP, top-down of 2^31 rows", Bmp(40, 0x7FFFFFFF, INT32_MIN), 0x7FFFFFFF,
         std::int64_t{1} << 31},
        {"BMP of an unknown header", Bmp(20, 300, 200), -1, -1},
        {"PNG", Png(8192, 8192), 8192, 8192},
        {"PNG of no width: no pixels", Png(0, 10), 0, 10},
        {"JPEG, baseline", Jpeg(0xC0, 1024, 768), 1024, 768},
        {"JPEG, progressive", Jpeg(0xC2, 4096, 2048), 4096, 2048},
        {"JPEG whose height comes later", Jpeg(0xC0, 1024, 0), -1, -1},
        {"JPEG with no frame header", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F'}), -1,
         -1},
        {"text", Bytes({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}), -1, -1},
        {"nothing", {}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HeaderSize size = SizeFromHeader(c.head);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        // A width of 0 still counts as known: the PNG of 0 x 10 has a definite size without
        // pixels, unlike the GIF of width 0.
        EXPECT_EQ(size.Known(), c.width >= 0);
    }
}

TEST(PictureFileTest, TheLargestPictureIs64MiPixelsOfAnyShape) {
    EXPECT_EQ(platform::kMaxPicturePixels, std::int64_t{8192} * 8192);
    // The limit itself is allowed, as a square here and as a single row below; one more column of
    // 8192 pixels, or one more pixel in the row, is refused.
    EXPECT_FALSE(platform::PictureTooLarge(8192, 8192));
    EXPECT_FALSE(platform::PictureTooLarge(std::int64_t{64} << 20, 1));
    EXPECT_TRUE(platform::PictureTooLarge(8193, 8192));
    EXPECT_TRUE(platform::PictureTooLarge(65535, 65535));
    EXPECT_TRUE(platform::PictureTooLarge(0x7FFFFFFF, std::int64_t{1} << 31));
    EXPECT_TRUE(platform::PictureTooLarge((std::int64_t{64} << 20) + 1, 1));
    // Sides whose product would not fit in 64 bits.
    EXPECT_TRUE(platform::PictureTooLarge(std::int64_t{1} << 40, std::int64_t{1} << 40));
    // No size is never too large: the decoder decides.
    EXPECT_FALSE(platform::PictureTooLarge(0, std::int64_t{1} << 40));
    // The unknown size that `SizeFromHeader` gives passes as well, so a picture is not refused
    // merely because its header was unclear.
    EXPECT_FALSE(platform::PictureTooLarge(-1, -1));
}

TEST(PictureFileTest, RefusalsNameTheFileAndSayWhy) {
    EXPECT_EQ(platform::PictureRefusal("C:\\图片\\a.bmp", "文件不存在"),
              "无法载入图片“C:\\图片\\a.bmp”：文件不存在");
    // The reason carries the sides and is placed after the file name unchanged, so the two
    // functions must agree on the punctuation between them.
    EXPECT_EQ(platform::PictureRefusal("a.bmp", platform::TooLargeReason(65535, 65535)),
              "无法载入图片“a.bmp”：图片太大（65535 × 65535 像素），超出了可载入的大小");
}

}  // namespace
