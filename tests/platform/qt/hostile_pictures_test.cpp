// Pictures whose bytes leave pixels out, or ask the decoder for unbounded time or memory: what
// the file does not give comes out the same on every load, and what would take too long or too
// much is refused from the file's structure, before decoding.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/qt/picture_loader.h"
#include "tests/forms/qt/forms_test_support.h"
#include "tests/platform/qt/load_failure.h"
#include "tests/support/crafted_pictures.h"

namespace {

using testsupport::Big32;
using testsupport::PngChunk;

void Put(QByteArray& bytes, qsizetype at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

// A BMP of `width` x `height` with `bits` a pixel, compression `compression`, the palette
// `palette` (blue, green, red, 0 each) and the pixel bytes `data`, at `offset` when given.
// `alphaMask` set makes a BITMAPV4HEADER with bit fields.
QByteArray Bmp(int width, int height, int bits, int compression, const QByteArray& palette,
               const QByteArray& data, std::uint32_t alphaMask = 0, std::uint32_t offset = 0) {
    const int infoSize = alphaMask != 0 ? 108 : 40;
    QByteArray bmp(14 + infoSize, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    const std::uint32_t pixelsAt = offset != 0 ? offset : 14 + infoSize + palette.size();
    Put(bmp, 2, static_cast<std::uint32_t>(14 + infoSize + palette.size() + data.size()), 4);
    Put(bmp, 10, pixelsAt, 4);
    Put(bmp, 14, static_cast<std::uint32_t>(infoSize), 4);
    Put(bmp, 18, static_cast<std::uint32_t>(width), 4);
    Put(bmp, 22, static_cast<std::uint32_t>(height), 4);
    Put(bmp, 26, 1, 2);
    Put(bmp, 28, static_cast<std::uint32_t>(bits), 2);
    Put(bmp, 30, static_cast<std::uint32_t>(compression), 4);
    Put(bmp, 46, static_cast<std::uint32_t>(palette.size() / 4), 4);
    if (alphaMask != 0) {
        Put(bmp, 54, 0x00FF0000, 4);
        Put(bmp, 58, 0x0000FF00, 4);
        Put(bmp, 62, 0x000000FF, 4);
        Put(bmp, 66, alphaMask, 4);
    }
    return bmp + palette + data;
}

// Red, green, blue, white: indices 0 to 3.
const QByteArray kPalette(
    "\0\0\xff\0"
    "\0\xff\0\0"
    "\xff\0\0\0"
    "\xff\xff\xff\0",
    16);
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kNone = 0x00000000;  // transparent black: what the file does not give

// Freed memory of every small size, filled with `byte`: what a decoder that leaves pixels
// unwritten would show.
void DirtyFreedMemory(unsigned char byte) {
    std::vector<void*> blocks;
    for (std::size_t size = 16; size <= 4096; size += 16) {
        for (int i = 0; i < 4; ++i) {
            void* block = std::malloc(size);
            std::memset(block, byte, size);
            blocks.push_back(block);
        }
    }
    for (void* block : blocks) {
        std::free(block);
    }
}

class HostilePicturesTest : public testsupport::PictureFilesTest {
  protected:
    static std::vector<QRgb> Pixels(const platform::StdPicture& picture) {
        std::vector<QRgb> pixels;
        for (int i = 0; i < picture.PixelWidth() * picture.PixelHeight(); ++i) {
            pixels.push_back(PixelAt(picture, i));
        }
        return pixels;
    }
};

TEST_F(HostilePicturesTest, PixelsABmpDoesNotGiveAreTransparentBlackOnEveryLoad) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int width;
        std::vector<QRgb> expected;  // top row first
    };
    const QByteArray bgr(
        "\0\0\xff"
        "\0\xff\0"
        "\xff\0\0"
        "\xff\xff\xff",
        12);  // R G B W
    const Case cases[] = {
        {"24 bits, cut after the bottom row",
         Bmp(4, 2, 24, 0, {}, bgr),
         4,
         {kNone, kNone, kNone, kNone, kRed, kGreen, kBlue, kWhite}},
        {"8 bits, cut inside the top row",
         Bmp(4, 2, 8, 0, kPalette, QByteArray("\3\2\1\0\1\1", 6)),
         4,
         {kGreen, kGreen, kNone, kNone, kWhite, kBlue, kGreen, kRed}},
        {"RLE8 with a delta",
         Bmp(4, 2, 8, 1, kPalette, QByteArray("\2\1\0\2\1\1\1\2\0\1", 10)),
         4,
         {kNone, kNone, kNone, kBlue, kGreen, kGreen, kNone, kNone}},
        {"RLE8 with an early end of line",
         Bmp(4, 2, 8, 1, kPalette, QByteArray("\1\3\0\0\4\0\0\1", 8)),
         4,
         {kRed, kRed, kRed, kRed, kWhite, kNone, kNone, kNone}},
        {"RLE8 ending after the bottom row",
         Bmp(4, 2, 8, 1, kPalette, QByteArray("\4\2\0\1", 4)),
         4,
         {kNone, kNone, kNone, kNone, kBlue, kBlue, kBlue, kBlue}},
        {"RLE8 cut short",
         Bmp(4, 2, 8, 1, kPalette, QByteArray("\3\1", 2)),
         4,
         {kNone, kNone, kNone, kNone, kGreen, kGreen, kGreen, kNone}},
        {"RLE4 with a delta",
         Bmp(4, 2, 4, 2, kPalette, QByteArray("\2\x12\0\2\1\0\1\x30\0\1", 10)),
         4,
         {kNone, kNone, kNone, kNone, kGreen, kBlue, kNone, kWhite}},
        // Qt's reader clears a 4-bit picture first: its missing rows are colour 0.
        {"4 bits, cut after the bottom row",
         Bmp(4, 2, 4, 0, kPalette, QByteArray("\x32\x10\0\0", 4)),
         4,
         {kRed, kRed, kRed, kRed, kWhite, kBlue, kGreen, kRed}},
        {"1 bit, cut after the bottom row",
         Bmp(8, 2, 1, 0,
             QByteArray("\0\0\0\0"
                        "\xff\xff\xff\0",
                        8),
             QByteArray("\xf0\0\0\0", 4)),
         8,
         {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kWhite, kWhite, kWhite, kWhite,
          0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
        {"32 bits with alpha, cut after the bottom row",
         Bmp(2, 2, 32, 3, {},
             QByteArray("\0\0\xff\xff"
                        "\xff\0\0\x80",
                        8),
             0xFF000000),
         2,
         {kNone, kNone, kRed, 0x800000FF}},
        {"pixels past the end of the file",
         Bmp(2, 2, 24, 0, {}, QByteArray(2, '\x7f'), 0, 4000),
         2,
         {kNone, kNone, kNone, kNone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QStringLiteral("missing.bmp"), c.bytes);
        std::vector<std::vector<QRgb>> loads;
        for (const unsigned char garbage : {0x5A, 0xA5, 0xFF}) {
            DirtyFreedMemory(garbage);
            loads.push_back(Pixels(*picture_loader::LoadPicture(path)));
            QByteArray bytes = c.bytes;
            QBuffer stream(&bytes);
            stream.open(QIODevice::ReadOnly);
            DirtyFreedMemory(garbage);
            loads.push_back(Pixels(*picture_loader::ReadPictureStream(stream, "stream")));
        }
        for (const std::vector<QRgb>& pixels : loads) {
            ASSERT_EQ(pixels.size(), c.expected.size());
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                EXPECT_EQ(pixels[i], c.expected[i])
                    << "pixel (" << i % c.width << ", " << i / c.width << ")";
            }
        }
    }
}

QByteArray ProgressiveJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x * 7, y * 5, (x ^ y) * 3));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    return jpeg;
}

// `jpeg` with its last scan (its header and coded data, up to the end marker) repeated
// `times` more times.
QByteArray WithLastScanRepeated(const QByteArray& jpeg, int times) {
    const qsizetype last = jpeg.lastIndexOf(QByteArray("\xff\xda", 2));
    const qsizetype end = jpeg.lastIndexOf(QByteArray("\xff\xd9", 2));
    const QByteArray scan = jpeg.mid(last, end - last);
    return jpeg.left(end) + scan.repeated(times) + jpeg.mid(end);
}

// A JPEG's opening and frame header, of width x height with the components' sampling
// factors given; then one scan header and the end. The decoder never gets as far as data.
QByteArray JpegHeaders(int width, int height, const std::vector<int>& sampling, bool progressive) {
    QByteArray jpeg("\xff\xd8", 2);
    QByteArray frame;
    frame.append('\x08');
    frame.append(static_cast<char>(height >> 8)).append(static_cast<char>(height & 0xFF));
    frame.append(static_cast<char>(width >> 8)).append(static_cast<char>(width & 0xFF));
    frame.append(static_cast<char>(sampling.size()));
    for (std::size_t c = 0; c < sampling.size(); ++c) {
        frame.append(static_cast<char>(c + 1)).append(static_cast<char>(sampling[c])).append('\0');
    }
    const int length = static_cast<int>(frame.size()) + 2;
    jpeg.append(progressive ? "\xff\xc2" : "\xff\xc0", 2);
    jpeg.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
    jpeg += frame;
    jpeg.append("\xff\xda\x00\x08\x01\x01\x00\x00\x00\x00\xff\xd9", 12);
    return jpeg;
}

TEST_F(HostilePicturesTest, AJpegWithFarMoreScansThanAnEncoderWritesIsRefusedAsDamaged) {
    const QByteArray jpeg = ProgressiveJpeg(64, 48);
    const QString ordinary = Write(QStringLiteral("progressive.jpg"), jpeg);
    EXPECT_EQ(Failure(ordinary), "loaded");
    const QString many = Write(QStringLiteral("many.jpg"), WithLastScanRepeated(jpeg, 150));
    EXPECT_EQ(Failure(many), "loaded") << "fewer scans than 3 components x 64 bands";
    const QString bomb = Write(QStringLiteral("bomb.jpg"), WithLastScanRepeated(jpeg, 5000));
    const std::string failure = Failure(bomb);
    EXPECT_NE(failure.find("已损坏"), std::string::npos) << failure;
}

TEST_F(HostilePicturesTest, AJpegWhoseCoefficientsPassTheBudgetIsTooLargeFromItsHeaders) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool tooLarge;
    };
    const Case cases[] = {
        {"progressive, full-resolution colour", JpegHeaders(8192, 8192, {0x11, 0x11, 0x11}, true),
         true},
        {"progressive CMYK", JpegHeaders(8192, 8192, {0x11, 0x11, 0x11, 0x11}, true), true},
        {"progressive, colour at half resolution",
         JpegHeaders(8192, 8192, {0x22, 0x11, 0x11}, true), false},
        {"baseline, full-resolution colour", JpegHeaders(8192, 8192, {0x11, 0x11, 0x11}, false),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string failure = Failure(Write(QStringLiteral("large.jpg"), c.bytes));
        EXPECT_NE(failure, "loaded");
        EXPECT_EQ(failure.find("图片太大（8192 × 8192 像素）") != std::string::npos, c.tooLarge)
            << failure;
    }
}

// A PNG of width x height, `depth` bits a channel of colour type `colourType`, its rows without
// filter and their bytes counting up, with `before` put between its header and its data.
QByteArray Png(int width, int height, int depth, int colourType, const QByteArray& before = {}) {
    const QByteArray ihdr = Big32(static_cast<std::uint32_t>(width)) +
                            Big32(static_cast<std::uint32_t>(height)) +
                            QByteArray(1, static_cast<char>(depth)) +
                            QByteArray(1, static_cast<char>(colourType)) + QByteArray(3, '\0');
    const int channels = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
    const int rowBytes = 1 + width * channels * depth / 8;
    QByteArray rows(height * rowBytes, '\0');
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows[i] = i % rowBytes == 0 ? '\0' : static_cast<char>(i * 37 % 251);
    }
    QByteArray zlib = qCompress(rows);
    zlib.remove(0, 4);  // Qt's own length before the zlib stream
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", ihdr) + before + PngChunk("IDAT", zlib) +
           PngChunk("IEND", {});
}

TEST_F(HostilePicturesTest, APngChunkIsCheckedAgainstTheRestOfTheFileAndACap) {
    const QByteArray text = PngChunk("tEXt", QByteArray("Comment\0small", 13));
    EXPECT_EQ(Failure(Write(QStringLiteral("text.png"), Png(4, 4, 8, 2, text))), "loaded");

    // A text chunk that announces 2 GiB in a file of a few hundred bytes.
    QByteArray huge = Png(4, 4, 8, 2, Big32(0x7FFFFFF0u) + "tEXtComment" + QByteArray(8, 'x'));
    std::string failure = Failure(Write(QStringLiteral("announces.png"), huge));
    EXPECT_NE(failure.find("已损坏"), std::string::npos) << failure;
    // One over the rest of the file: the cut in a picture's data too.
    QByteArray cut = Png(4, 4, 8, 2);
    cut.chop(13);
    failure = Failure(Write(QStringLiteral("cut.png"), cut));
    EXPECT_NE(failure.find("已损坏"), std::string::npos) << failure;
    // A real one over the cap.
    const QByteArray big = PngChunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(17 << 20, 'x'));
    failure = Failure(Write(QStringLiteral("big-text.png"), Png(4, 4, 8, 2, big)));
    EXPECT_NE(failure.find("超出了可载入的 16 MiB"), std::string::npos) << failure;
    // What Qt's reader decodes wrong, leaving part of each row unwritten.
    failure = Failure(Write(QStringLiteral("transparent-colour.png"),
                            Png(300, 200, 16, 2, PngChunk("tRNS", QByteArray(6, '\0')))));
    EXPECT_NE(failure.find("不支持"), std::string::npos) << failure;
    EXPECT_EQ(Failure(Write(QStringLiteral("transparent-grey.png"),
                            Png(300, 200, 16, 0, PngChunk("tRNS", QByteArray(2, '\0'))))),
              "loaded");
}

TEST_F(HostilePicturesTest, ASixteenBitPngLoadsAsQtConvertsIt) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"RGBA", Png(300, 200, 16, 6)},
        {"RGB", Png(300, 200, 16, 2)},
        {"grey and alpha", Png(300, 200, 16, 4)},
        {"grey", Png(300, 200, 16, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QStringLiteral("sixteen.png"), c.bytes);
        const QImage qt = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(qt.isNull());
        std::vector<QRgb> expected;
        for (int y = 0; y < qt.height(); ++y) {
            for (int x = 0; x < qt.width(); ++x) {
                expected.push_back(qt.pixel(x, y));
            }
        }
        EXPECT_TRUE(Pixels(*picture_loader::LoadPicture(path)) == expected);
        QByteArray bytes = c.bytes;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        EXPECT_TRUE(Pixels(*picture_loader::ReadPictureStream(stream, "stream")) == expected);
    }
}

}  // namespace
