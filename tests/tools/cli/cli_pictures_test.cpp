// quorblend-cli on the pictures that photo tools meet: turned by their EXIF orientation, with a
// colour profile, a resolution and EXIF, grey, with alpha, many at once, cut short. Each
// picture is made here; the results are checked against the bytes of a plain box blur, or
// against the tool's own output for the same pixels by another way.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdint>
#include <random>
#include <string>

#include "tests/tools/cli/cli_run.h"

namespace {

using testsupport::CliResult;
using testsupport::RunCli;

// Every byte the floor of the mean over the box cut to the picture, each byte of a pixel on
// its own: what the blur promises, written the slow way.
QImage BoxBlurred(const QImage& image, int bytesPerPixel, int radiusX, int radiusY) {
    QImage blurred = image.copy();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            for (int c = 0; c < bytesPerPixel; ++c) {
                int sum = 0;
                int count = 0;
                for (int v = std::max(0, y - radiusY);
                     v <= std::min(image.height() - 1, y + radiusY); ++v) {
                    for (int u = std::max(0, x - radiusX);
                         u <= std::min(image.width() - 1, x + radiusX); ++u) {
                        sum += image.constScanLine(v)[bytesPerPixel * u + c];
                        ++count;
                    }
                }
                blurred.scanLine(y)[bytesPerPixel * x + c] = static_cast<uchar>(sum / count);
            }
        }
    }
    return blurred;
}

// "none", or the first pixel where the two differ, both taken as 32-bit ARGB.
std::string Difference(const QImage& expected, const QImage& actual) {
    if (expected.size() != actual.size()) {
        return "size " + std::to_string(expected.width()) + "x" +
               std::to_string(expected.height()) + " against " + std::to_string(actual.width()) +
               "x" + std::to_string(actual.height());
    }
    const QImage a = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage b = actual.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + QString::number(a.pixel(x, y), 16).toStdString() + " against " +
                       QString::number(b.pixel(x, y), 16).toStdString();
            }
        }
    }
    return "none";
}

QImage Noise(int width, int height, QImage::Format format, unsigned seed) {
    std::mt19937 random(seed);
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i) {
            row[i] = static_cast<uchar>(random());
        }
    }
    return image;
}

const QRgb kQuadrants[4] = {qRgb(230, 20, 20), qRgb(20, 200, 20), qRgb(20, 20, 230),
                            qRgb(240, 240, 40)};

// Four flat quadrants (top left, top right, bottom left, bottom right), clear through JPEG.
QImage Quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, kQuadrants[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)]);
        }
    }
    return image;
}

// The pixels a camera stores for the upright picture under EXIF orientation 1 to 8: the
// stored pixel of each upright pixel (x, y), as the orientation's rows and columns say.
QImage Stored(const QImage& upright, int orientation) {
    const int w = upright.width();
    const int h = upright.height();
    const bool across = orientation >= 5;
    QImage stored(across ? h : w, across ? w : h, upright.format());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QPoint at[9] = {{},
                                  {x, y},
                                  {w - 1 - x, y},
                                  {w - 1 - x, h - 1 - y},
                                  {x, h - 1 - y},
                                  {y, x},
                                  {y, w - 1 - x},
                                  {h - 1 - y, w - 1 - x},
                                  {h - 1 - y, x}};
            stored.setPixel(at[orientation], upright.pixel(x, y));
        }
    }
    return stored;
}

QByteArray Little16(unsigned value) {
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    return QByteArray(bytes, 2);
}

// A JPEG with an EXIF block that holds the orientation alone, right after its start.
QByteArray WithOrientation(const QByteArray& jpeg, int orientation) {
    const QByteArray tiff = QByteArray("II*\0", 4) + Little16(8) + Little16(0) + Little16(1) +
                            Little16(0x0112) + Little16(3) + Little16(1) + Little16(0) +
                            Little16(static_cast<unsigned>(orientation)) + Little16(0) +
                            QByteArray(4, '\0');
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const auto length = static_cast<unsigned>(body.size() + 2);
    const QByteArray segment = QByteArray("\xFF\xE1") + static_cast<char>(length >> 8) +
                               static_cast<char>(length & 0xFF) + body;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray Encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return bytes;
}

// A profile of grey pixels that Qt does not read: a header and no tags.
QByteArray GreyProfile() {
    QByteArray profile(132, '\0');
    profile[3] = static_cast<char>(132);
    profile.replace(12, 4, "mntr");
    profile.replace(16, 4, "GRAY");
    profile.replace(20, 4, "XYZ ");
    profile.replace(36, 4, "acsp");
    return profile;
}

struct FileMetadata {
    Exiv2::ExifData exif;
    QByteArray profile;
};

FileMetadata MetadataOf(const QString& path) {
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    FileMetadata metadata{image->exifData(), {}};
    if (image->iccProfileDefined()) {
        metadata.profile = QByteArray(reinterpret_cast<const char*>(image->iccProfile()->pData_),
                                      static_cast<qsizetype>(image->iccProfile()->size_));
    }
    return metadata;
}

std::string ExifText(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? std::string("(none)") : found->toString();
}

class CliPicturesTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    static void ExpectSuccess(const CliResult& result) {
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    }

    QTemporaryDir dir_;
};

// Each orientation's stored pixels come out as the upright picture: each quadrant where it
// belongs, and the very bytes of the upright pixels that Qt's reader gives blurred; with
// --no-auto-orient the stored pixels stay as they are.
TEST_F(CliPicturesTest, EachExifOrientationComesOutUpright) {
    const QImage upright = Quadrants(64, 40);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const QString photo =
            Write(QStringLiteral("photo%1.jpg").arg(orientation),
                  WithOrientation(Encoded(Stored(upright, orientation), "jpeg", 95), orientation));
        QImageReader viewer(photo);
        viewer.setAutoTransform(true);
        const QString viewed = Path(QStringLiteral("viewed%1.png").arg(orientation));
        ASSERT_TRUE(viewer.read().save(viewed));

        const QString out = Path(QStringLiteral("out%1.png").arg(orientation));
        const QString reference = Path(QStringLiteral("reference%1.png").arg(orientation));
        ExpectSuccess(RunCli({"blur", photo, out, "-r", "2"}));
        ExpectSuccess(RunCli({"blur", viewed, reference, "-r", "2"}));
        const QImage result(out);
        ASSERT_EQ(result.size(), upright.size());
        for (const QPoint& centre :
             {QPoint(16, 10), QPoint(48, 10), QPoint(16, 30), QPoint(48, 30)}) {
            const QRgb expected = upright.pixel(centre);
            const QRgb actual = result.pixel(centre);
            EXPECT_LT(std::abs(qRed(expected) - qRed(actual)) +
                          std::abs(qGreen(expected) - qGreen(actual)) +
                          std::abs(qBlue(expected) - qBlue(actual)),
                      60)
                << "at (" << centre.x() << ", " << centre.y() << ")";
        }
        EXPECT_EQ(Difference(QImage(reference), result), "none");

        const QString asStored = Path(QStringLiteral("stored%1.png").arg(orientation));
        ExpectSuccess(RunCli({"blur", photo, asStored, "-r", "2", "--no-auto-orient"}));
        EXPECT_EQ(QImage(asStored).size(), Stored(upright, orientation).size());
    }
}

// From a JPEG with a colour profile (Adobe RGB), 72 dots per inch and EXIF (camera, date,
// place, a thumbnail, orientation 6): the JPEG written keeps them all, upright, its orientation
// reset and its thumbnail gone; a PNG keeps the profile and the resolution; --strip drops the
// profile and EXIF, and keeps the resolution.
TEST_F(CliPicturesTest, ProfileResolutionAndExifGoAlongUnlessStripped) {
    QImage stored = Stored(Quadrants(64, 40), 6);
    stored.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    stored.setDotsPerMeterX(2835);  // 72 dots per inch
    stored.setDotsPerMeterY(2835);
    const QString photo = Write("photo.jpg", Encoded(stored, "jpeg", 90));
    const int dots = QImage(photo).dotsPerMeterX();  // 72 dots per inch, as JPEG holds them
    ASSERT_LT(std::abs(dots - 2835), 2);
    {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(photo).toStdString());
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        exif["Exif.Image.Make"] = "Quorblend Test Camera";
        exif["Exif.Image.Orientation"] = std::uint16_t{6};
        exif["Exif.Photo.DateTimeOriginal"] = "2026:12:24 10:00:00";
        exif["Exif.Photo.PixelXDimension"] = std::uint32_t{40};
        exif["Exif.Photo.PixelYDimension"] = std::uint32_t{64};
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"] = "31/1 14/1 0/1";
        const QByteArray thumbnail = Encoded(Quadrants(16, 10), "jpeg");
        Exiv2::ExifThumb(exif).setJpegThumbnail(
            reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()),
            static_cast<long>(thumbnail.size()));
        image->writeMetadata();
    }
    const FileMetadata source = MetadataOf(photo);
    ASSERT_FALSE(source.profile.isEmpty());
    ASSERT_NE(ExifText(source.exif, "Exif.Thumbnail.JPEGInterchangeFormat"), "(none)");

    ExpectSuccess(RunCli({"blur", photo, Path("kept.jpg"), "-r", "2"}));
    const FileMetadata kept = MetadataOf(Path("kept.jpg"));
    EXPECT_EQ(kept.profile, source.profile);
    EXPECT_EQ(ExifText(kept.exif, "Exif.Image.Make"), "Quorblend Test Camera");
    EXPECT_EQ(ExifText(kept.exif, "Exif.Photo.DateTimeOriginal"), "2026:12:24 10:00:00");
    EXPECT_EQ(ExifText(kept.exif, "Exif.GPSInfo.GPSLatitude"), "31/1 14/1 0/1");
    EXPECT_EQ(ExifText(kept.exif, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(ExifText(kept.exif, "Exif.Photo.PixelXDimension"), "64");
    EXPECT_EQ(ExifText(kept.exif, "Exif.Photo.PixelYDimension"), "40");
    EXPECT_EQ(ExifText(kept.exif, "Exif.Thumbnail.JPEGInterchangeFormat"), "(none)");
    const QImage keptImage(Path("kept.jpg"));
    EXPECT_EQ(keptImage.size(), QSize(64, 40));
    EXPECT_EQ(keptImage.dotsPerMeterX(), dots);
    EXPECT_EQ(keptImage.colorSpace(), QColorSpace(QColorSpace::AdobeRgb));

    ExpectSuccess(RunCli({"blur", photo, Path("kept.png"), "-r", "2"}));
    const QImage png(Path("kept.png"));
    EXPECT_EQ(png.colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
    EXPECT_EQ(png.dotsPerMeterX(), dots);
    EXPECT_EQ(png.dotsPerMeterY(), dots);

    ExpectSuccess(RunCli({"blur", photo, Path("stored.jpg"), "-r", "2", "--no-auto-orient"}));
    const FileMetadata asStored = MetadataOf(Path("stored.jpg"));
    EXPECT_EQ(ExifText(asStored.exif, "Exif.Image.Orientation"), "6") << "the tag still true";
    EXPECT_EQ(QImage(Path("stored.jpg")).size(), QSize(40, 64));

    ExpectSuccess(RunCli({"blur", photo, Path("stripped.jpg"), "-r", "2", "--strip"}));
    const FileMetadata stripped = MetadataOf(Path("stripped.jpg"));
    EXPECT_TRUE(stripped.exif.empty());
    EXPECT_TRUE(stripped.profile.isEmpty());
    EXPECT_EQ(QImage(Path("stripped.jpg")).size(), QSize(64, 40)) << "upright all the same";
    EXPECT_EQ(QImage(Path("stripped.jpg")).dotsPerMeterX(), dots);
}

// A grey picture is blurred as grey, one byte a pixel, and written grey, with its grey colour
// profile (one that Qt does not read) in a PNG and in a JPEG.
TEST_F(CliPicturesTest, GreyIsBlurredAndWrittenAsGrey) {
    const QImage grey = Noise(41, 29, QImage::Format_Grayscale8, 7);
    const QString picture = Write("grey.png", Encoded(grey, "png"));
    {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(picture).toStdString());
        image->readMetadata();
        const QByteArray profile = GreyProfile();
        Exiv2::DataBuf buffer(reinterpret_cast<const Exiv2::byte*>(profile.constData()),
                              static_cast<long>(profile.size()));
        image->setIccProfile(buffer);
        image->writeMetadata();
    }
    ExpectSuccess(RunCli({"blur", picture, Path("out.png"), "--rx", "3", "--ry", "5"}));
    const QImage out(Path("out.png"));
    EXPECT_EQ(out.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(Difference(BoxBlurred(grey, 1, 3, 5), out), "none");
    EXPECT_EQ(MetadataOf(Path("out.png")).profile, GreyProfile());

    ExpectSuccess(RunCli({"blur", picture, Path("out.jpg"), "--rx", "3", "--ry", "5"}));
    EXPECT_EQ(QImageReader(Path("out.jpg")).imageFormat(), QImage::Format_Grayscale8);
    EXPECT_EQ(MetadataOf(Path("out.jpg")).profile, GreyProfile());
}

// A picture with alpha is blurred premultiplied, alpha among the channels, and written with its
// alpha where the format has it: transparent pixels lend no colour to their neighbours. Where
// the format has no alpha, the colour over black is written.
TEST_F(CliPicturesTest, AlphaIsBlurredPremultipliedAndKept) {
    QImage translucent = Noise(37, 23, QImage::Format_ARGB32, 9);
    for (int y = 0; y < translucent.height(); ++y) {
        for (int x = 0; x < 6; ++x) {
            translucent.setPixel(x, y, qRgba(200, 10, 30, 0));  // fully transparent, not black
        }
    }
    const QString picture = Write("translucent.png", Encoded(translucent, "png"));
    const QImage premultiplied = translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage blurred = BoxBlurred(premultiplied, 4, 4, 2);

    ExpectSuccess(RunCli({"blur", picture, Path("out.png"), "--rx", "4", "--ry", "2"}));
    const QImage out(Path("out.png"));
    EXPECT_TRUE(out.hasAlphaChannel());
    EXPECT_EQ(Difference(blurred.convertToFormat(QImage::Format_ARGB32), out), "none");

    ExpectSuccess(RunCli({"blur", picture, Path("out.bmp"), "--rx", "4", "--ry", "2"}));
    QImage overBlack = blurred.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    overBlack.reinterpretAsFormat(QImage::Format_RGB32);
    EXPECT_EQ(Difference(overBlack, QImage(Path("out.bmp"))), "none");

    // Opaque red beside transparent black: the blur's edge fades out red, never darker.
    QImage half(40, 20, QImage::Format_ARGB32);
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            half.setPixel(x, y, x < 20 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 0, 0));
        }
    }
    ExpectSuccess(
        RunCli({"blur", Write("half.png", Encoded(half, "png")), Path("half-out.png"), "-r", "5"}));
    const QImage faded = QImage(Path("half-out.png")).convertToFormat(QImage::Format_ARGB32);
    int partly = 0;
    for (int x = 0; x < faded.width(); ++x) {
        const QRgb pixel = faded.pixel(x, 10);
        if (qAlpha(pixel) > 0) {
            EXPECT_EQ(qRed(pixel), 255) << "x " << x;
            EXPECT_EQ(qGreen(pixel), 0) << "x " << x;
        }
        partly += qAlpha(pixel) > 0 && qAlpha(pixel) < 255;
    }
    EXPECT_GT(partly, 5);
}

// Several pictures into a folder at once on several threads give the bytes that each gives on
// its own; a file that fails is said in one line, the others are written, and the status says
// that some failed.
TEST_F(CliPicturesTest, SeveralFilesIntoAFolderGiveTheOneAtATimeBytes) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("all"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath("single"));
    const QStringList good = {
        Write("colour.png", Encoded(Noise(250, 210, QImage::Format_RGB32, 1), "png")),
        Write("large.png", Encoded(Noise(1100, 700, QImage::Format_RGB32, 2), "png")),
        Write("grey.png", Encoded(Noise(90, 70, QImage::Format_Grayscale8, 3), "png")),
        Write("alpha.png", Encoded(Noise(80, 60, QImage::Format_ARGB32, 4), "png")),
        Write("photo.jpg", Encoded(Quadrants(300, 200), "jpeg", 80)),
    };
    const QString notes = Write("notes.jpg", "这不是图片。");
    const QStringList inputs = QStringList{good[0], good[1], notes, good[2]} +
                               QStringList{Path("missing.png"), good[3], good[4]};
    const CliResult all =
        RunCli(QStringList{"blur"} + inputs + QStringList{"-o", Path("all"), "-t", "4", "-r", "7"});
    EXPECT_EQ(all.status, 5);
    const QStringList errors = QString::fromUtf8(all.err).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 3) << all.err.toStdString();
    EXPECT_EQ(errors.filter("notes.jpg").size(), 1) << all.err.toStdString();
    EXPECT_EQ(errors.filter("missing.png").size(), 1) << all.err.toStdString();
    EXPECT_EQ(errors.last(), QStringLiteral("quorblend-cli：7 个文件中有 2 个没有写出"));
    EXPECT_EQ(QString::fromUtf8(all.out).count(QStringLiteral("Quorblend用时：")), 5)
        << all.out.toStdString();
    EXPECT_EQ(QDir(Path("all")).entryList(QDir::Files | QDir::Hidden).size(), 5);

    for (const QString& input : good) {
        const QString name = QFileInfo(input).fileName();
        SCOPED_TRACE(name.toStdString());
        ExpectSuccess(RunCli({"blur", input, Path("single/") + name, "-t", "1", "-r", "7"}));
        EXPECT_EQ(Read(Path("all/") + name), Read(Path("single/") + name));
    }

    // --format gives each its extension.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("bmp"));
    const CliResult asBmp =
        RunCli({"blur", good[0], good[4], "-o", Path("bmp"), "--format", "bmp"});
    ExpectSuccess(asBmp);
    EXPECT_EQ(QDir(Path("bmp")).entryList(QDir::Files), (QStringList{"colour.bmp", "photo.bmp"}));
}

// A JPEG cut short is written as the decoder makes it, and standard error says that its data
// was incomplete; a whole JPEG with bytes after its end is not.
TEST_F(CliPicturesTest, AJpegCutShortIsSaidToBeIncomplete) {
    const QByteArray whole = Encoded(Noise(64, 48, QImage::Format_RGB32, 5), "jpeg", 90);
    const QString cut = Write("cut.jpg", whole.left(whole.size() * 6 / 10));
    for (const QString& input : {cut, QStringLiteral("-")}) {
        SCOPED_TRACE(input.toStdString());
        QFile::remove(Path("cut.png"));
        const CliResult result = RunCli({"blur", input, Path("cut.png")}, Read(cut));
        EXPECT_EQ(result.status, 0);
        const QString text = QString::fromUtf8(result.err);
        EXPECT_TRUE(text.contains(QStringLiteral("不完整")) && text.count('\n') == 1)
            << text.toStdString();
        EXPECT_EQ(QImage(Path("cut.png")).size(), QSize(64, 48));
    }
    const QString trailing = Write("trailing.jpg", whole + QByteArray(5000, '\x55'));
    ExpectSuccess(RunCli({"blur", trailing, Path("trailing.png")}));
}

}  // namespace
