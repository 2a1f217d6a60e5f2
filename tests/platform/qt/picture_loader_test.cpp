/*
 * Feeds files, Qt resources and in-memory devices to the picture loader and checks the pixels,
 * himetric sizes, error texts and busy cursor that result. Tests that load by path look at the
 * returned StdPicture or, on refusal, at the text of the platform::Error. Two of them go on to
 * copy or render the picture into another buffer, to see its size or transparency carried over.
 * The cursor test passes its own device, so that it can look at the cursor while the decoder is
 * reading.
 */
#include "platform/qt/picture_loader.h"
#include "platform/qt/file_names.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

#include "image/cimage.h"
#include "platform/error.h"
#include "tests/forms/qt/forms_test_support.h"
#include "tests/platform/qt/load_failure.h"
#include "tests/support/bmp_header.h"
#include "tests/support/crafted_pictures.h"
#include "tests/support/dib_surface.h"

namespace {

// kGif is built from this string, and the globals of one file are initialised from top to bottom,
// so this line must stay above it.
const QString kData = QStringLiteral(QUORBLEND_TEST_DATA);
// 4 x 3 pixels, two frames. The first: red, green, blue and transparent in a pattern; the
// second all blue.
const QString kGif = kData + "/pictures/transparent-two-frames.gif";

class LoadPictureTest : public testsupport::PictureFilesTest {
  protected:
    static QRgb PixelOf(const platform::StdPicture& picture, int x, int y) {
        return PixelAt(picture, y * picture.PixelWidth() + x);
    }
};

TEST_F(LoadPictureTest, ReadsABitmapWithTheHimetricSizeOfThisScreen) {
    const platform::StdPicturePtr bmp =
        picture_loader::LoadPicture(kData + "/bmpsuite/g/rgb24.bmp");
    EXPECT_EQ(bmp->PixelWidth(), 127);
    EXPECT_EQ(bmp->PixelHeight(), 64);
    // An inch is 2540 himetric units: 127 * 2540 / 96 = 3360.2 and 64 * 2540 / 96 = 1693.3.
    EXPECT_EQ(bmp->Width(), 3360) << "127 pixels at 96 dots per inch";
    EXPECT_EQ(bmp->Height(), 1693);

    forms::Screen::SetTwipsPerPixel(12.0f, 20.0f);  // 120 and 72 dots per inch
    const platform::StdPicturePtr again =
        picture_loader::LoadPicture(kData + "/bmpsuite/g/rgb24.bmp");
    // The new scale counts for the next load, each axis by itself: 127 * 2540 / 120 = 2688.2, and
    // 64 * 2540 / 72 = 2257.8, which is rounded up, not cut off.
    EXPECT_EQ(again->Width(), 2688);
    EXPECT_EQ(again->Height(), 2258);
    Cimage image;
    // The conversion has to use the same scale as the load: 2258 * 72 / 2540 gives 64 rows again,
    // while 96 dots per inch would give 85.
    image.LoadPictureFromStdPicture(again.get());
    EXPECT_EQ(image.Width(), 127) << "it converts back to its own pixel size";
    EXPECT_EQ(image.Height(), 64);
}

TEST_F(LoadPictureTest, ReadsAJpegWhateverItsName) {
    QImage colours(40, 30, QImage::Format_RGB32);
    colours.fill(QColor(200, 30, 60));
    const QString jpeg = dir_.filePath("photo.jpg");
    QImageWriter writer(jpeg, "jpeg");
    writer.setQuality(100);
    ASSERT_TRUE(writer.write(colours));
    // The copy holds JPEG bytes under a BMP name, so it loads only if the content decides the
    // format, not the extension.
    ASSERT_TRUE(QFile::copy(jpeg, dir_.filePath("photo.bmp")));

    for (const QString& name : {QStringLiteral("photo.jpg"), QStringLiteral("photo.bmp")}) {
        SCOPED_TRACE(name.toStdString());
        const platform::StdPicturePtr picture = picture_loader::LoadPicture(dir_.filePath(name));
        ASSERT_EQ(picture->PixelWidth(), 40);
        ASSERT_EQ(picture->PixelHeight(), 30);
        const QRgb centre = PixelOf(*picture, 20, 15);
        EXPECT_NEAR(qRed(centre), 200, 3);
        EXPECT_NEAR(qGreen(centre), 30, 3);
        EXPECT_NEAR(qBlue(centre), 60, 3);
        EXPECT_EQ(qAlpha(centre), 255);
    }
}

TEST_F(LoadPictureTest, ReadsTheFirstFrameOfAGifWithItsTransparency) {
    const platform::StdPicturePtr gif = picture_loader::LoadPicture(kGif);
    ASSERT_EQ(gif->PixelWidth(), 4);
    ASSERT_EQ(gif->PixelHeight(), 3);
    EXPECT_EQ(PixelOf(*gif, 0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(PixelOf(*gif, 1, 0), qRgba(0, 255, 0, 255));
    EXPECT_EQ(PixelOf(*gif, 2, 0), qRgba(0, 0, 255, 255));
    EXPECT_EQ(qAlpha(PixelOf(*gif, 3, 0)), 0);
    EXPECT_EQ(qAlpha(PixelOf(*gif, 0, 1)), 0);
    EXPECT_EQ(PixelOf(*gif, 1, 1), qRgba(255, 0, 0, 255)) << "not the all-blue second frame";
}

TEST_F(LoadPictureTest, TransparentPartsOfAGifLeaveTheBuffersPixels) {
    const platform::StdPicturePtr gif = picture_loader::LoadPicture(kGif);
    Cimage image;
    image.LoadPictureFromStdPicture(gif.get());
    ASSERT_EQ(image.Width(), 4);
    ASSERT_EQ(image.Height(), 3);
    auto at = [&](int x, int y) { return image.Pixels().data() + y * image.Stride() + 3 * x; };
    EXPECT_EQ(at(0, 0)[2], 255) << "red, row 0 is the picture's top row";
    EXPECT_EQ(at(3, 0)[0] | at(3, 0)[1] | at(3, 0)[2], 0) << "a new buffer's pixels stay";
    EXPECT_EQ(at(1, 2)[0] | at(1, 2)[1] | at(1, 2)[2], 0);

    // Drawn over something, the transparent pixels keep what was there.
    const testsupport::DibSurface target(4, 3, 24, 0x77);
    // Source coordinates are himetric with y pointing up, so the whole picture is taken from its
    // top edge, Height(), with a negative extent down to 0.
    gif->Render(target.Dc(), 0, 0, 4, 3, 0, gif->Height(), gif->Width(), -gif->Height(), nullptr);
    EXPECT_EQ(target.At(3, 0)[0], 0x77);
    EXPECT_EQ(target.At(0, 0)[2], 255);
}

TEST_F(LoadPictureTest, AFailureNamesTheFileAndSaysWhy) {
    // The length is given because the bytes contain zeros, where a C string would end. 8 bytes of
    // signature and a 25-byte IHDR chunk make 33: enough to be known as a PNG, with no pixel data
    // after it.
    QByteArray pngWithoutData(
        "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0"
        "\x90\x91\x68\x36",
        33);
    struct Case {
        QString path;
        const char* why;
    };
    // Write runs while the table is built, so the files exist before the loop starts. An empty
    // file and a text share one reason; a PNG that stops after its header counts as damaged.
    const Case cases[] = {
        {dir_.filePath("missing.bmp"), "文件不存在"},
        {QString(), "文件不存在"},
        {dir_.path(), "文件夹"},
        {Write("empty.bmp", {}), "没有可识别的图片"},
        {Write("notes.gif", "这不是图片，只是几个字。"), "没有可识别的图片"},
        {Write("cut.png", pngWithoutData), "损坏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::string failure = Failure(c.path);
        // A backward search from position 0 can match only at the very start, so this asks whether
        // the message begins with this prefix.
        EXPECT_EQ(failure.rfind("无法载入图片“" + c.path.toStdString() + "”：", 0), 0) << failure;
        EXPECT_NE(failure.find(c.why), std::string::npos) << failure;
    }
}

TEST_F(LoadPictureTest, AFileThatCannotBeReadIsNamed) {
    const QString path = Write("locked.bmp", "BM");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    // An account such as root opens the file in spite of its permissions, and the failure expected
    // below could then not occur.
    if (QFile file(path); file.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "this user reads files whatever their permissions";
    }
    EXPECT_NE(Failure(path).find("无法读取"), std::string::npos) << Failure(path);
}

// Headers that announce a huge picture and hold no pixels: refused from the header.
TEST_F(LoadPictureTest, APictureTooLargeIsRefusedFromItsHeader) {
    // Qt reads BMP headers up to 16384 pixels a side.
    const QByteArray bmp = QByteArray::fromStdString(testsupport::BmpHeader24(16000, 16000, 54));
    // GIF: a 65535 x 65535 logical screen and image.
    QByteArray gif(
        "GIF89a\xff\xff\xff\xff\x00\x00\x00"
        "\x2c\0\0\0\0\xff\xff\xff\xff\x00\x02\x02\x44\x01\x00\x3b",
        30);
    // The GIF announces 65535 * 65535 = 4294836225 pixels. In a signed 32-bit int that wraps to
    // -131071, which is below any limit, so this case also guards the arithmetic of the check.
    for (const QString& path : {Write("huge.bmp", bmp), Write("huge.gif", gif)}) {
        SCOPED_TRACE(path.toStdString());
        const std::string failure = Failure(path);
        EXPECT_NE(failure.find("图片太大"), std::string::npos) << failure;
        EXPECT_NE(failure.find(path.toStdString()), std::string::npos) << failure;
    }
}

TEST_F(LoadPictureTest, AQtResourceServesAsAPath) {
    const platform::StdPicturePtr gif =
        picture_loader::LoadPicture(":/pictures/transparent-two-frames.gif");
    EXPECT_EQ(gif->PixelWidth(), 4);
    EXPECT_NE(Failure(":/pictures/none.gif").find("文件不存在"), std::string::npos);
}

// A file's bytes that note, each time the decoder reads them, whether the busy cursor is up.
class WatchedBytes : public QBuffer {
  public:
    // setBuffer keeps a pointer and does nothing on an open device, so the object holds its own
    // copy of the bytes and sets the buffer before opening.
    explicit WatchedBytes(const QByteArray& bytes) : bytes_(bytes) {
        setBuffer(&bytes_);
        open(QIODevice::ReadOnly);
    }
    // Neither flag is ever cleared, and one picture may set both, for example if its header is
    // read before the cursor changes.
    bool busySeen = false;
    bool idleSeen = false;

  protected:
    qint64 readData(char* data, qint64 size) override {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        (cursor != nullptr && cursor->shape() == Qt::WaitCursor ? busySeen : idleSeen) = true;
        return QBuffer::readData(data, size);
    }

  private:
    QByteArray bytes_;
};

// A 24-bit BMP of width x height black pixels, whose rows the reader reads as it decodes.
QByteArray BlackBmp(int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 3 gives 9, then 12, while 400 gives
    // 1200 unchanged.
    const int rowBytes = (3 * width + 3) & ~3;
    const qsizetype pixelBytes = static_cast<qsizetype>(rowBytes) * height;
    QByteArray bmp = QByteArray::fromStdString(testsupport::BmpHeader24(
        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
        static_cast<std::uint32_t>(54 + pixelBytes)));
    return bmp.append(pixelBytes, '\0');
}

TEST_F(LoadPictureTest, ALargePictureDecodesUnderTheBusyCursor) {
    WatchedBytes large(BlackBmp(4096, 2048));
    EXPECT_EQ(picture_loader::ReadPicture(large, QStringLiteral("large"))->PixelWidth(), 4096);
    EXPECT_TRUE(large.busySeen) << "8 Mi pixels take a while";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "and the cursor is back";

    WatchedBytes small(BlackBmp(400, 300));
    EXPECT_EQ(picture_loader::ReadPicture(small, QStringLiteral("small"))->PixelWidth(), 400);
    EXPECT_FALSE(small.busySeen) << "no flicker for a moment's work";
    // Shows that the device was read at all; otherwise busySeen could be false merely because
    // readData never ran.
    EXPECT_TRUE(small.idleSeen);

    // A refusal leaves ReadPicture by an exception, and on that path too no override cursor may
    // stay behind.
    WatchedBytes refused(testsupport::GifBomb(9000, 9000));
    EXPECT_THROW(picture_loader::ReadPicture(refused, QStringLiteral("refused")), platform::Error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(LoadPictureTest, AFileNameKeepsItsBytesAndIsShownOnOneLine) {
    struct Case {
        QByteArray native;
        QString shown;
    };
    // Valid text is shown unchanged, bytes that are not UTF-8 as \x and two hex digits, and
    // control or direction characters as escapes, so that a name can neither break nor reorder its
    // line.
    const Case cases[] = {
        {"plain.jpg", QStringLiteral("plain.jpg")},
        {"照片.jpg", QStringLiteral("照片.jpg")},
        {"\xf0\x9f\x8c\xbe.gif", QStringLiteral("\U0001F33E.gif")},   // beyond 16 bits
        {"caf\xe9.jpg", QStringLiteral("caf\\xe9.jpg")},              // Latin-1
        {"\xc0\xaf.bmp", QStringLiteral("\\xc0\\xaf.bmp")},           // an overlong "/"
        {"\xed\xa0\x80.bmp", QStringLiteral("\\xed\\xa0\\x80.bmp")},  // a surrogate in UTF-8
        {"cut\xe7\x85", QStringLiteral("cut\\xe7\\x85")},             // a sequence cut short
        {"two\nlines\t\r\x1b[2J\x7f", QStringLiteral("two\\nlines\\t\\r\\e[2J\\x7f")},
        {"\xc2\x9b\xe2\x80\xae", QStringLiteral("\\u009b\\u202e")},  // C1 CSI, right-to-left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native.toStdString());
        const QString name = picture_loader::FileNameFromNative(c.native);
        // The bytes must come back exactly or the file could not be found again: had e9 been
        // decoded to U+FFFD, it would return as ef bf bd.
        EXPECT_EQ(picture_loader::NativeFileName(name), c.native);
        EXPECT_EQ(picture_loader::Printable(name), c.shown);
    }
    EXPECT_EQ(picture_loader::FileNameFromNative("照片.jpg"), QStringLiteral("照片.jpg"));
}

}  // namespace
