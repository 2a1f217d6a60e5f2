// quorblend-cli as a user runs it: the real executable, with no display, on pictures written
// here, its results checked against the window's own road through the image buffer.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>

#include "image/cimage.h"
#include "platform/qt/picture_loader.h"
#include "platform/screen_metrics.h"
#include "tests/support/bmp_header.h"
#include "tests/tools/cli/cli_run.h"

namespace {

// The build defines both macros as string literals. Only CliOnATerminal starts the tool through
// kCli; the other runs go through RunCli, which uses the same macro, so both start the same
// executable.
const QString kCli = QStringLiteral(QUORBLEND_CLI);
const QString kData = QStringLiteral(QUORBLEND_TEST_DATA);

using Result = testsupport::CliResult;

// Pixels as three bytes each, blue, green, red, rows without fill.
struct Bgr {
    // The three fields belong together: bytes holds 3 * width * height bytes, top row first.
    // Difference depends on this when it turns a byte index back into a pixel.
    int width = 0;
    int height = 0;
    QByteArray bytes;
};

// The conversion drops any alpha channel and turns palettes into plain colours. A file that could
// not be read arrives as a null image and gives 0 x 0 with no bytes, which Difference then reports
// as a size mismatch and not as "none".
Bgr BgrOf(const QImage& image) {
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    Bgr result{bgr.width(), bgr.height(), {}};
    // QImage pads each scan line to a multiple of four bytes. At width 37 a line takes 112 bytes
    // but only 111 are pixels, so rows are copied one by one and the padding is left behind.
    for (int y = 0; y < bgr.height(); ++y) {
        result.bytes.append(reinterpret_cast<const char*>(bgr.constScanLine(y)), 3 * bgr.width());
    }
    return result;
}

// "none", or where the two first differ.
std::string Difference(const Bgr& expected, const Bgr& actual) {
    // The sizes have to be compared first: equal sizes mean equally long byte arrays, so the loop
    // below can use one index for both.
    if (expected.width != actual.width || expected.height != actual.height) {
        return "size " + std::to_string(expected.width) + "x" + std::to_string(expected.height) +
               " against " + std::to_string(actual.width) + "x" + std::to_string(actual.height);
    }
    for (qsizetype i = 0; i < expected.bytes.size(); ++i) {
        if (expected.bytes[i] != actual.bytes[i]) {
            // Byte 752 of a picture 250 wide is pixel 250, which is column 0 of row 1, and 752 % 3
            // = 2 makes it the red channel.
            const qsizetype pixel = i / 3;
            return "pixel (" + std::to_string(pixel % expected.width) + ", " +
                   std::to_string(pixel / expected.width) + ") channel " + std::to_string(i % 3) +
                   ": " + std::to_string(std::uint8_t(expected.bytes[i])) + " against " +
                   std::to_string(std::uint8_t(actual.bytes[i]));
        }
    }
    return "none";
}

// What the window shows after a blur of the picture in `path`: the picture loaded, imported
// into the image buffer, blurred in place.
Bgr WindowBlur(const QString& path, std::int32_t radiusX, std::int32_t radiusY) {
    // The expected picture is computed inside the test process, from the same file that the tool
    // is given, so a lossy input such as a JPEG is decoded on both sides and can still be compared
    // exactly.
    const platform::StdPicturePtr picture = picture_loader::LoadPicture(path);
    Cimage image;
    image.LoadPictureFromStdPicture(picture.get());
    image.Quorblend(radiusX, radiusY);
    Bgr result{image.Width(), image.Height(), {}};
    // Rows start Stride() bytes apart and may be longer than their pixels, so only 3 * Width()
    // bytes of each are taken. The result then has the same layout as that of BgrOf, and the two
    // can be compared byte by byte.
    for (int y = 0; y < image.Height(); ++y) {
        result.bytes.append(reinterpret_cast<const char*>(image.Pixels().data()) +
                                static_cast<qsizetype>(y) * image.Stride(),
                            3 * image.Width());
    }
    return result;
}

// Random colours, and when `alpha`, random opacity with whole runs fully transparent.
QImage Noise(int width, int height, bool alpha, unsigned seed) {
    // The C++ standard fixes the sequence of mt19937 for a given seed, so a seed names one picture
    // and a failure can be repeated. Tests that need several pictures give each its own seed.
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned value = random();
            int a = 255;
            if (alpha) {
                a = x % 7 < 2 ? 0 : static_cast<int>(value >> 24);
            }
            // One draw supplies all three colours from its low three bytes: 0x00302010 gives red
            // 0x10, green 0x20 and blue 0x30.
            image.setPixel(x, y, qRgba(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff, a));
        }
    }
    return image;
}

// Each test gets a new temporary folder. Inputs lie directly in it and results go into its
// subfolder out, so that listing out shows what the tool has written without the inputs getting in
// the way.
class CliTest : public testing::Test {
  protected:
    void SetUp() override {
        // This is for WindowBlur, which runs in this process. The tool is a process of its own and
        // takes nothing from this call.
        platform::SetTwipsPerPixel(15.0f, 15.0f);
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir("out"));
        // The size 250 x 210 is repeated in the JPEG, standard output and timing tests, so
        // changing it here means changing those too. A failed ASSERT in SetUp keeps the test body
        // from running, so the tests can count on this file.
        noise_ = Path("noise.png");
        ASSERT_TRUE(Noise(250, 210, false, 1).save(noise_));
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Out(const QString& name) const { return dir_.filePath("out/" + name); }
    QStringList OutFiles() const {
        // Hidden entries are listed as well, so that a temporary file whose name starts with a dot
        // would be noticed too.
        return QDir(Path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    static QByteArray Read(const QString& path) {
        QFile file(path);
        // A file that does not open is recorded as a failure and reads as empty. It cannot be an
        // ASSERT, since those return without a value and this function returns bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    QString Write(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and its bytes flushed, when the local QFile goes out of scope, so
        // the tool sees the complete content by the time the caller has the name.
        return file.fileName();
    }

    // Runs the tool with no display at all, `input` on its standard input.
    static Result Cli(const QStringList& arguments, const QByteArray& input = {},
                      const QString& standardOutputFile = {}) {
        // RunCli waits up to 120 seconds for the tool to end and records a crash as a failure of
        // the calling test. When a file takes the standard output, the out field of the result
        // stays empty.
        return testsupport::RunCli(arguments, input, standardOutputFile);
    }

    // The folder and all that the test put into it are deleted with this object, at the end of
    // each test.
    QTemporaryDir dir_;
    QString noise_;
};

// Matches a text such as "Quorblend用时：12.345ms" with its line end, with exactly three decimals.
// The pattern is anchored, so a message printed before the time makes the match fail.
const QRegularExpression kTimeLine(QStringLiteral("^Quorblend用时：\\d+\\.\\d{3}ms\\n$"));

bool IsTimeLine(const QByteArray& text) {
    return kTimeLine.match(QString::fromUtf8(text)).hasMatch();
}

// An opaque colour picture, whatever its file holds (a PNG with an alpha channel that is opaque
// throughout, a palette), is blurred as the window blurs it.
TEST_F(CliTest, AnOpaqueColourPictureHoldsTheWindowsBlurByteForByte) {
    const QString opaqueAlpha = Path("opaque-alpha.png");
    // The noise is opaque already; saving it as ARGB32 gives a file that has an alpha channel with
    // 255 throughout.
    ASSERT_TRUE(Noise(37, 23, false, 2).convertToFormat(QImage::Format_ARGB32).save(opaqueAlpha));
    const QString jpeg = Path("photo.jpg");
    ASSERT_TRUE(Noise(64, 48, false, 3).save(jpeg, "jpeg", 80));
    const QString pictures[] = {
        noise_, opaqueAlpha, jpeg, kData + "/bmpsuite/g/rgb24.bmp", kData + "/bmpsuite/g/pal8.bmp",
    };
    for (const QString& picture : pictures) {
        // Computed once for each picture, since the output format must not change the result. BMP
        // and PNG are both lossless, which is what allows an exact comparison; the upper-case
        // extension shows that case does not matter.
        const Bgr expected = WindowBlur(picture, 20, 20);
        for (const char* extension : {"bmp", "png", "BMP"}) {
            SCOPED_TRACE(picture.toStdString() + " to ." + extension);
            const QString out = Out(QStringLiteral("blurred.") + extension);
            // The same name is used again for the next picture, so without this a run that wrote
            // nothing could pass on the file of an earlier one.
            QFile::remove(out);
            const Result result = Cli({"blur", picture, out});
            ASSERT_EQ(result.status, 0) << result.err.toStdString();
            EXPECT_TRUE(IsTimeLine(result.out)) << result.out.toStdString();
            EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
            EXPECT_EQ(Difference(expected, BgrOf(QImage(out))), "none");
        }
    }
}

TEST_F(CliTest, RadiiAreTakenAsGivenAndClampedByTheBlur) {
    struct Case {
        QStringList options;
        // These two are the radii the blur should end up with, already clamped. WindowBlur gets
        // them as they stand, so the expected picture does not itself depend on the clamping under
        // test.
        std::int32_t radiusX;
        std::int32_t radiusY;
    };
    // The radii are held to 1 to 100: 0 becomes 1 and 500 becomes 100. A direction that is not
    // named keeps the default of 20, so --rx=7 gives 7 by 20, and the order of --rx and --ry makes
    // no difference.
    const Case cases[] = {
        {{}, 20, 20},
        {{"--radius", "0"}, 1, 1},
        {{"--radius", "99"}, 99, 99},
        {{"--radius", "500"}, 100, 100},
        {{"--rx", "3", "--ry", "40"}, 3, 40},
        {{"--ry", "3", "--rx", "40"}, 40, 3},
        {{"--rx", "500", "--ry", "0"}, 100, 1},
        {{"--rx=7"}, 7, 20},
        {{"--radius=9"}, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const QString out = Out("blurred.png");
        QFile::remove(out);
        const Result result = Cli(QStringList{"blur", noise_, out} + c.options);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_EQ(Difference(WindowBlur(noise_, c.radiusX, c.radiusY), BgrOf(QImage(out))), "none");
    }
}

// A picture large enough to be cut into bands gives the window's bytes on any number of
// threads, as a small one does.
TEST_F(CliTest, AnyNumberOfThreadsGivesTheWindowsBlur) {
    const QString large = Path("large.png");
    ASSERT_TRUE(Noise(1100, 700, false, 4).save(large));
    for (const QString& picture : {large, noise_}) {
        // The two radii differ so that a mix-up of the horizontal and vertical passes would show
        // in the pixels.
        const Bgr expected = WindowBlur(picture, 20, 7);
        // The empty list leaves the option out altogether; it and the value 0 must give the same
        // picture as a stated number of threads.
        for (const QStringList& threads : {QStringList{},
                                           {"--threads", "0"},
                                           {"--threads", "1"},
                                           {"--threads", "2"},
                                           {"--threads=5"}}) {
            SCOPED_TRACE(picture.toStdString() + " " + threads.join(' ').toStdString());
            const QString out = Out("blurred.bmp");
            QFile::remove(out);
            const Result result =
                Cli(QStringList{"blur", picture, out, "--rx", "20", "--ry", "7"} + threads);
            ASSERT_EQ(result.status, 0) << result.err.toStdString();
            EXPECT_TRUE(IsTimeLine(result.out)) << result.out.toStdString();
            EXPECT_EQ(Difference(expected, BgrOf(QImage(out))), "none");
        }
    }
    // The time command takes --threads too; only its success is checked here, as its report has a
    // test of its own.
    const Result timed = Cli({"time", large, "--threads", "3", "--repeat", "2"});
    ASSERT_EQ(timed.status, 0) << timed.err.toStdString();
}

TEST_F(CliTest, JpegOutputFollowsTheQuality) {
    // JPEG is lossy, so the pixels cannot be held against WindowBlur. The test compares picture
    // sizes, file sizes and, for the default quality, whole files.
    const Result low = Cli({"blur", noise_, Out("low.jpg"), "--quality", "5"});
    const Result high = Cli({"blur", noise_, Out("high.jpeg"), "--quality=95"});
    const Result standard = Cli({"blur", noise_, Out("default.jpg")});
    const Result named = Cli({"blur", noise_, Out("named.jpg"), "--quality", "75"});
    for (const Result& result : {low, high, standard, named}) {
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
    }
    EXPECT_EQ(QImage(Out("low.jpg")).size(), QSize(250, 210));
    EXPECT_EQ(QImage(Out("high.jpeg")).size(), QSize(250, 210));
    EXPECT_LT(Read(Out("low.jpg")).size(), Read(Out("high.jpeg")).size());
    // The same pixels at the same quality encode to the same bytes, so equal files show that the
    // default is 75.
    EXPECT_EQ(Read(Out("default.jpg")), Read(Out("named.jpg"))) << "75 when not given";
}

TEST_F(CliTest, ReadsStandardInputAndWritesPngToStandardOutput) {
    const Bgr expected = WindowBlur(noise_, 5, 5);
    const QByteArray picture = Read(noise_);

    const Result fromInput = Cli({"blur", "-", Out("blurred.bmp"), "--radius", "5"}, picture);
    ASSERT_EQ(fromInput.status, 0) << fromInput.err.toStdString();
    // With the picture going to a file, the time goes to standard output. Once the picture itself
    // takes standard output, as in the loop below, the time moves to standard error.
    EXPECT_TRUE(IsTimeLine(fromInput.out));
    EXPECT_EQ(Difference(expected, BgrOf(QImage(Out("blurred.bmp")))), "none");

    for (const QString& input : {noise_, QStringLiteral("-")}) {
        SCOPED_TRACE(input.toStdString() + " to -");
        // The picture is offered on standard input in both rounds, but only the round whose input
        // is "-" names it as the source.
        const Result toOutput = Cli({"blur", input, "-", "--radius", "5"}, picture);
        ASSERT_EQ(toOutput.status, 0) << toOutput.err.toStdString();
        EXPECT_TRUE(toOutput.out.startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_EQ(Difference(expected, BgrOf(QImage::fromData(toOutput.out, "png"))), "none");
        EXPECT_TRUE(IsTimeLine(toOutput.err)) << "the time beside the picture, not in it";
    }

    // A "-" has no extension to choose a format from. PNG is the default, as the loop above shows,
    // and --format replaces it.
    const Result asJpeg = Cli({"blur", noise_, "-", "--format", "jpg", "-q", "90"});
    ASSERT_EQ(asJpeg.status, 0) << asJpeg.err.toStdString();
    EXPECT_TRUE(asJpeg.out.startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(QImage::fromData(asJpeg.out, "jpeg").size(), QSize(250, 210));
}

TEST_F(CliTest, EachFailureGivesOneLineItsStatusAndNoOutputFile) {
    // A header announcing 16000 x 16000 pixels, and no pixels.
    const QByteArray hugeBmp =
        QByteArray::fromStdString(testsupport::BmpHeader24(16000, 16000, 54));
    // Plain text under a picture's extension: the refusal has to come from the content, not from
    // the name.
    const QString notes = Write("notes.jpg", "这不是图片，只是几个字。");
    const QString huge = Write("huge.bmp", hugeBmp);
    // Made before the listing of out is taken below, so this folder counts as part of the
    // unchanged state.
    ASSERT_TRUE(QDir(Path("out")).mkdir("folder.png"));

    struct Case {
        QStringList arguments;
        // Status 2 stands for a command line that is refused, 3 for an input that cannot be used
        // and 4 for an output that cannot be written.
        int status;
        // Only a piece of the message is required, so the wording around it can change without
        // breaking the case.
        const char* says;
        // When set, standard output goes into this file. The one case that uses it names
        // /dev/full, where each write fails for lack of space.
        QString standardOutput = {};
    };
    const QString out = Out("blurred.png");
    // Some inputs here, such as noise.jpg and photo.gif, are never created, yet status 2 is
    // expected and not 3: a command line is judged before its files are opened. Writing noise.png
    // and noise.jpg both as PNG would give two results named noise.png, and an -o naming the
    // input's own folder would replace the input.
    const Case cases[] = {
        {{"blur", noise_, out, "--frob", "1"}, 2, "--frob"},
        {{"blur", noise_, out, "-x"}, 2, "-x"},
        {{"sharpen", noise_, out}, 2, "sharpen"},
        {{}, 2, "缺少命令"},
        {{"blur", noise_}, 2, "两个文件名"},
        {{"blur", noise_, noise_, Path("out")}, 2, "-o 文件夹"},
        {{"blur", noise_, "-o"}, 2, "缺少值"},
        {{"blur", "-o", Path("out")}, 2, "至少一个输入文件"},
        {{"blur", "-", "-o", Path("out")}, 2, "标准输入"},
        {{"blur", noise_, Path("noise.jpg"), "-o", Path("out"), "--format", "png"}, 2, "都要写成"},
        {{"blur", noise_, "-o", dir_.path()}, 2, "被自己的模糊结果替换"},
        {{"blur", noise_, "-o", Path("missing")}, 4, "输出文件夹"},
        {{"blur", noise_, out, "--format", "tga2"}, 2, "--format"},
        {{"blur", noise_, out, "--format", "jpg"}, 2, "扩展名不符"},
        {{"blur", Path("photo.gif"), "-o", Path("out")}, 2, "--format 指定"},
        {{"blur", noise_, out, "--strip", "--strip"}, 2, "--strip"},
        {{"time", noise_, "--strip"}, 2, "--strip"},
        {{"blur", noise_, out, "--radius", "abc"}, 2, "不是整数"},
        {{"blur", noise_, out, "--radius"}, 2, "缺少值"},
        {{"blur", noise_, out, "--radius", "3", "--rx", "4"}, 2, "不能与"},
        {{"blur", noise_, Out("blurred.tga2")}, 2, "图片格式"},
        {{"blur", noise_, out, "--quality", "50"}, 2, "JPEG"},
        {{"blur", noise_, Out("blurred.jpg"), "--quality", "101"}, 2, "0 到 100"},
        {{"time", noise_, "--repeat", "0"}, 2, "--repeat"},
        {{"blur", noise_, out, "--threads", "-1"}, 2, "--threads"},
        {{"blur", noise_, out, "--radius", "-1"}, 2, "负数"},
        {{"blur", noise_, out, "--rx", "3", "--ry", "-7"}, 2, "--ry 不能是负数"},
        {{"time", noise_, "--threads=-2"}, 2, "--threads"},
        {{"blur", Path("missing.png"), out}, 3, "文件不存在"},
        {{"blur", notes, out}, 3, "没有可识别的图片"},
        {{"blur", huge, out}, 3, "图片太大"},
        {{"blur", Path("out"), out}, 3, "文件夹"},
        {{"time", notes}, 3, "notes.jpg"},
        {{"blur", noise_, Out("missing/blurred.png")}, 4, "missing/blurred.png"},
        {{"blur", noise_, Out("folder.png")}, 4, "folder.png"},
        {{"blur", noise_, "-"}, 4, "标准输出", "/dev/full"},
        {{"blur", noise_, "/proc/blurred.png"}, 4, "不能新建文件"},
    };
    // Taken once, before the loop: as no case may leave anything behind, the same listing holds
    // for each of them.
    const QStringList before = OutFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result result = Cli(c.arguments, {}, c.standardOutput);
        EXPECT_EQ(result.status, c.status);
        const QString text = QString::fromUtf8(result.err);
        // One line break, and that at the very end, means exactly one line.
        EXPECT_TRUE(text.startsWith(QStringLiteral("quorblend-cli：")) &&
                    text.count(QLatin1Char('\n')) == 1 && text.endsWith(QLatin1Char('\n')))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_EQ(OutFiles(), before) << "nothing written, not even a temporary";
    }
}

TEST_F(CliTest, AFolderThatCannotBeWrittenIsAnOutputFailure) {
    const QString locked = Path("locked");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("locked"));
    // The folder stays readable and can be entered; only creating files in it is denied. That is
    // also why the check for emptiness further down can still list it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // Permission bits do not hold back a user such as root. If the probe file can be created, the
    // folder is not locked for this user and the test would prove nothing.
    if (QFile probe(locked + "/probe"); probe.open(QIODevice::WriteOnly)) {
        GTEST_SKIP() << "this user writes into any folder";
    }
    const Result result = Cli({"blur", noise_, locked + "/blurred.png"});
    EXPECT_EQ(result.status, 4);
    EXPECT_TRUE(QDir(locked).isEmpty());
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(CliTest, TimePrintsTheSizeAndThreeFigures) {
    // The report shows the radius after clamping, so the 500 passed below has to appear as 100.
    // The three groups capture the shortest, median and longest time.
    const QRegularExpression report(
        QStringLiteral("^图片大小：250 × 210 像素\\n"
                       "半径：水平 100，垂直 100；模糊 3 次\\n"
                       "最短：(\\d+\\.\\d{3}) ms\\n"
                       "中位：(\\d+\\.\\d{3}) ms\\n"
                       "最长：(\\d+\\.\\d{3}) ms\\n$"));
    for (const QStringList& input : {QStringList{noise_}, QStringList{"-"}}) {
        const Result result =
            Cli(QStringList{"time"} + input + QStringList{"--radius", "500", "--repeat", "3"},
                Read(noise_));
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        const QRegularExpressionMatch match = report.match(QString::fromUtf8(result.out));
        ASSERT_TRUE(match.hasMatch()) << result.out.toStdString();
        // The times themselves vary from run to run, so only their order is checked.
        EXPECT_LE(match.captured(1).toDouble(), match.captured(2).toDouble());
        EXPECT_LE(match.captured(2).toDouble(), match.captured(3).toDouble());
    }

    const Result standard = Cli({"time", noise_, "--rx", "4"});
    ASSERT_EQ(standard.status, 0) << standard.err.toStdString();
    // With only --rx given, the line shows the defaults of the rest: 20 for the vertical radius
    // and 20 repeats.
    EXPECT_TRUE(QString::fromUtf8(standard.out).contains("半径：水平 4，垂直 20；模糊 20 次"))
        << standard.out.toStdString();
}

TEST_F(CliTest, HelpListsTheCommandsWithAnExampleEach) {
    // "blur -h" names no files, which would otherwise be refused with status 2; asking for help
    // comes first.
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"blur", "-h"}}) {
        const Result result = Cli(arguments);
        EXPECT_EQ(result.status, 0);
        const QString text = QString::fromUtf8(result.out);
        EXPECT_TRUE(text.contains("例：quorblend-cli blur ")) << text.toStdString();
        EXPECT_TRUE(text.contains("例：quorblend-cli time ")) << text.toStdString();
        EXPECT_TRUE(result.err.isEmpty());
    }
}

// Short options are the long ones: the same bytes, and the same refusals under the long name.
TEST_F(CliTest, ShortOptionsActAsTheLongOnes) {
    struct Case {
        QStringList shortForm;
        QStringList longForm;
        // This chooses the output format, and the quality cases need "jpg" because --quality is
        // refused for other formats.
        const char* extension;
    };
    // A short option takes its value either as the next argument or attached to it, so "-r7"
    // equals "--radius=7".
    const Case cases[] = {
        {{"-r", "7"}, {"--radius", "7"}, "png"},
        {{"-r7"}, {"--radius=7"}, "png"},
        {{"-r", "3", "-t", "2"}, {"--radius", "3", "--threads", "2"}, "bmp"},
        {{"-q", "20"}, {"--quality", "20"}, "jpg"},
        {{"-q5", "-r", "1"}, {"--quality", "5", "--radius", "1"}, "jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortForm.join(' ').toStdString());
        const QString shortOut = Out(QStringLiteral("short.") + c.extension);
        const QString longOut = Out(QStringLiteral("long.") + c.extension);
        const Result viaShort = Cli(QStringList{"blur", noise_, shortOut} + c.shortForm);
        const Result viaLong = Cli(QStringList{"blur", noise_, longOut} + c.longForm);
        ASSERT_EQ(viaShort.status, 0) << viaShort.err.toStdString();
        ASSERT_EQ(viaLong.status, 0) << viaLong.err.toStdString();
        EXPECT_EQ(Read(shortOut), Read(longOut));
    }

    struct Refusal {
        QStringList arguments;
        const char* says;
    };
    // "-rx" is read as -r with the value "x", not as --rx, hence the complaint about a number. An
    // unknown "-frob" is reported whole, and -q is refused by time because that command does not
    // have it.
    const Refusal refusals[] = {
        {{"blur", noise_, Out("x.png"), "-r", "2", "--radius", "3"}, "选项 --radius 给了不止一次"},
        {{"blur", noise_, Out("x.png"), "-r"}, "选项 --radius 缺少值"},
        {{"blur", noise_, Out("x.png"), "-rx"}, "选项 --radius 的值“x”不是整数"},
        {{"blur", noise_, Out("x.png"), "-r", "2", "--rx", "3"}, "不能与"},
        {{"time", noise_, "-q", "5"}, "命令 time 没有选项“-q”"},
        {{"blur", noise_, Out("x.png"), "-frob"}, "没有选项“-frob”"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.arguments.join(' ').toStdString());
        const Result result = Cli(r.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(QString::fromUtf8(result.err).contains(QString::fromUtf8(r.says)))
            << result.err.toStdString();
    }
    // The short and long results from above are still in out, so the test looks for x.png alone
    // and does not expect an empty folder.
    EXPECT_TRUE(OutFiles().filter("x.png").isEmpty());
}

// After "--" every argument names a file: one that begins with "-", and "--help" too.
TEST_F(CliTest, DoubleDashEndsTheOptions) {
    ASSERT_TRUE(QFile::copy(noise_, Path("-dash.png")));
    const Bgr expected = WindowBlur(noise_, 4, 4);
    const QString oldDirectory = QDir::currentPath();
    // Only a bare relative name begins with "-"; the full path begins with "/". The tool is
    // started in the current folder of this process, so that folder is changed for these four
    // runs.
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const Result viaName = Cli({"blur", "-r", "4", "--", "-dash.png", "out/-blurred.png"});
    // The -r comes after the marker and so counts as a file name, which makes more names than the
    // two that blur accepts without -o.
    const Result afterDash = Cli({"blur", "--", "-dash.png", "--", "-r", "4"});
    const Result help = Cli({"blur", "--", "--help", "out/help.png"});
    const Result version = Cli({"time", "--", "-V"});
    // Restored before the first ASSERT on the results, because a failing ASSERT leaves the test at
    // once and later tests would run in a folder that has been deleted.
    QDir::setCurrent(oldDirectory);

    ASSERT_EQ(viaName.status, 0) << viaName.err.toStdString();
    EXPECT_EQ(Difference(expected, BgrOf(QImage(Out("-blurred.png")))), "none");
    EXPECT_EQ(afterDash.status, 2) << "three file names";
    EXPECT_TRUE(afterDash.err.contains("两个文件名")) << afterDash.err.toStdString();
    EXPECT_EQ(help.status, 3) << "--help is a file that does not exist";
    EXPECT_TRUE(help.err.contains("--help")) << help.err.toStdString();
    EXPECT_TRUE(help.out.isEmpty());
    EXPECT_EQ(version.status, 3);
    EXPECT_TRUE(version.err.contains("-V")) << version.err.toStdString();
}

// With --verbose each stage says so as it begins; without it, and with standard error not a
// terminal, nothing but the result is printed (as every other test here checks).
TEST_F(CliTest, VerboseNamesEachStageOnStandardError) {
    const Result blur = Cli({"blur", "--verbose", noise_, Out("blurred.png"), "-r", "3"});
    ASSERT_EQ(blur.status, 0) << blur.err.toStdString();
    EXPECT_TRUE(IsTimeLine(blur.out)) << blur.out.toStdString();
    // The whole text is compared, so this also shows that the time line is not repeated on
    // standard error.
    EXPECT_EQ(QString::fromUtf8(blur.err), QStringLiteral("quorblend-cli：正在读取 %1…\n"
                                                          "quorblend-cli：正在模糊…\n"
                                                          "quorblend-cli：正在写入 %2…\n")
                                               .arg(noise_, Out("blurred.png")));
    EXPECT_EQ(Difference(WindowBlur(noise_, 3, 3), BgrOf(QImage(Out("blurred.png")))), "none");

    const Result piped = Cli({"blur", "-", "-", "--verbose"}, Read(noise_));
    ASSERT_EQ(piped.status, 0) << piped.err.toStdString();
    EXPECT_TRUE(piped.out.startsWith("\x89PNG\r\n\x1a\n")) << "no line in the picture";
    const QStringList lines = QString::fromUtf8(piped.err).split('\n', Qt::SkipEmptyParts);
    // Three lines for reading, blurring and writing, then the time, which is here because the
    // picture occupies standard output.
    ASSERT_EQ(lines.size(), 4) << piped.err.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("quorblend-cli：正在读取 标准输入…"));
    EXPECT_EQ(lines[2], QStringLiteral("quorblend-cli：正在写入 标准输出…"));
    // Splitting removed the line break that IsTimeLine requires, so it is put back.
    EXPECT_TRUE(IsTimeLine(lines[3].toUtf8() + '\n'));

    const Result timed = Cli({"time", noise_, "--repeat", "2", "--verbose"});
    ASSERT_EQ(timed.status, 0) << timed.err.toStdString();
    // The time command writes no picture, so it has two stages, and the second one names the
    // number of repeats.
    EXPECT_EQ(
        QString::fromUtf8(timed.err),
        QStringLiteral("quorblend-cli：正在读取 %1…\nquorblend-cli：正在模糊 2 次…\n").arg(noise_));

    // A failing stage is the last line before the error.
    const Result failed = Cli({"blur", "--verbose", Path("missing.png"), Out("x.png")});
    EXPECT_EQ(failed.status, 3);
    const QStringList failure = QString::fromUtf8(failed.err).split('\n', Qt::SkipEmptyParts);
    // The reading stage is announced first and the error follows. Blurring and writing are never
    // announced, since the run ends there.
    ASSERT_EQ(failure.size(), 2) << failed.err.toStdString();
    EXPECT_TRUE(failure[1].contains("文件不存在"));
}

// What the tool writes on standard error when that is a terminal (a pseudo-terminal here), its
// standard output being a pipe as usual.
Result CliOnATerminal(const QStringList& arguments, QByteArray& terminal) {
    int master = -1;
    int slave = -1;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QProcess process;
    // The modifier runs in the child after QProcess has set up its own channels and just before
    // the tool starts, so the terminal replaces the pipe on standard error. The text therefore
    // arrives in the terminal argument, and the err field of the result stays empty.
    process.setChildProcessModifier([slave] { dup2(slave, STDERR_FILENO); });
    process.start(kCli, arguments);
    EXPECT_TRUE(process.waitForStarted());
    // Nothing reads the terminal until the tool has ended, so what it prints there has to fit into
    // the kernel's buffer for the terminal. That holds for a few status lines, not for large
    // output.
    EXPECT_TRUE(process.waitForFinished(120000));
    ::close(slave);
    // Without O_NONBLOCK a read with nothing left could wait for ever. With it the read returns -1
    // and the loop below ends.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
        terminal.append(buffer, n);
    }
    ::close(master);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// On a terminal, a stage still running after a second says so (writing a large PNG takes
// seconds); quick stages say nothing.
TEST_F(CliTest, OnATerminalOnlyALongStageSaysSo) {
    const QString large = Path("large.png");
    // Noise hardly compresses, which keeps the tool busy when it writes its result as PNG. The
    // test needs that stage to last more than a second.
    ASSERT_TRUE(Noise(4096, 4096, false, 5).save(large, "png", 100));  // stored, not squeezed

    QByteArray quick;
    const Result small = CliOnATerminal({"blur", noise_, Out("small.png")}, quick);
    ASSERT_EQ(small.status, 0) << quick.toStdString();
    EXPECT_TRUE(IsTimeLine(small.out));
    EXPECT_EQ(quick, "");

    QByteArray slow;
    const Result big = CliOnATerminal({"blur", large, Out("large.png"), "-r", "2"}, slow);
    ASSERT_EQ(big.status, 0) << slow.toStdString();
    EXPECT_TRUE(IsTimeLine(big.out)) << "the time on standard output, not the terminal";
    const QString text = QString::fromUtf8(slow);
    // Only the writing stage is required. Whether reading or blurring also takes over a second
    // depends on the machine, so the loop below accepts any stage line but nothing else.
    EXPECT_TRUE(text.contains(QStringLiteral("quorblend-cli：正在写入 %1…").arg(Out("large.png"))))
        << text.toStdString();
    // The terminal turns each "\n" into "\r\n" on output, hence the separator.
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("quorblend-cli：正在"))) << line.toStdString();
    }
}

// Several files on a terminal: a bar of the files done, drawn over and over on one line, and
// gone at the end; the results on standard output as usual.
TEST_F(CliTest, OnATerminalSeveralFilesShowABar) {
    QStringList inputs;
    for (int i = 0; i < 4; ++i) {
        // The names have to differ because each result goes into out under the name of its input.
        inputs << Path(QStringLiteral("noise%1.png").arg(i));
        ASSERT_TRUE(QFile::copy(noise_, inputs.last()));
    }
    QByteArray terminal;
    const Result result =
        CliOnATerminal(QStringList{"blur"} + inputs + QStringList{"-o", Path("out")}, terminal);
    ASSERT_EQ(result.status, 0) << terminal.toStdString();
    EXPECT_EQ(QString::fromUtf8(result.out).count(QStringLiteral("Quorblend用时：")), 4);
    const QString text = QString::fromUtf8(terminal);
    // The bar is drawn before the first file is done and again after the last, so both counts must
    // appear in what the terminal received.
    EXPECT_TRUE(text.contains(QStringLiteral("] 0/4 个文件"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("] 4/4 个文件"))) << text.toStdString();
    // The sequence returns to the start of the line and erases to its end. Together with the
    // absence of any line break below, it shows that the bar leaves nothing behind.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\x1b[K"))) << "the bar cleared at the end";
    EXPECT_FALSE(text.contains(QLatin1Char('\n'))) << text.toStdString();
}

// The options that --help lists are those of the manual page and of the README's section on
// the tool: none is added to one and forgotten in another.
TEST_F(CliTest, HelpManualAndReadmeNameTheSameOptions) {
    // "--radius", "-r"; not a file name such as "-dash.jpg".
    const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[A-Za-z][A-Za-z-]*(?![\\w.])"));
    // A set, so an option counts once however often a text names it. The lookbehind in the pattern
    // keeps "--radius" from also being found as "-radius" and skips the hyphen inside
    // "command-line".
    auto optionsIn = [&](const QString& text) {
        QSet<QString> found;
        for (const QRegularExpressionMatch& match : option.globalMatch(text)) {
            found.insert(match.captured());
        }
        return found;
    };
    const QString help = QString::fromUtf8(Cli({"--help"}).out);
    // The manual writes "\-\-radius" for "--radius".
    QString manual =
        QString::fromUtf8(Read(QStringLiteral(QUORBLEND_SOURCE "/docs/quorblend-cli.1")));
    manual.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    const QString readme = QString::fromUtf8(Read(QStringLiteral(QUORBLEND_SOURCE "/README.md")));
    const qsizetype start = readme.indexOf(QStringLiteral("## The command-line tool"));
    // The section runs up to the next heading of the same level, so options mentioned elsewhere in
    // the README do not count.
    const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 1);
    // If the heading is reworded the test stops here, before it compares options taken from the
    // wrong part of the text.
    ASSERT_GE(start, 0);
    const QString section = readme.mid(start, end - start);

    const QSet<QString> fromHelp = optionsIn(help);
    // One long and one short option show that the help was printed and that the pattern finds both
    // kinds before the sets are compared.
    EXPECT_TRUE(fromHelp.contains("--verbose") && fromHelp.contains("-V")) << help.toStdString();
    for (const auto& [name, text] :
         {std::pair{"the manual page", manual}, {"the README", section}}) {
        SCOPED_TRACE(name);
        QSet<QString> found = optionsIn(text);
        found.remove(QStringLiteral("--"));
        // The difference is taken in both directions, so a failure names the options a text lacks
        // as well as those that --help does not know.
        QStringList missing = QStringList(fromHelp.begin(), fromHelp.end());
        missing.removeIf([&](const QString& o) { return found.contains(o) || o == "--"; });
        QStringList extra = QStringList(found.begin(), found.end());
        extra.removeIf([&](const QString& o) { return fromHelp.contains(o); });
        EXPECT_TRUE(missing.isEmpty()) << "not named: " << missing.join(' ').toStdString();
        EXPECT_TRUE(extra.isEmpty()) << "not in --help: " << extra.join(' ').toStdString();
    }
}

// The project's version, as the packages and the library give it.
TEST_F(CliTest, VersionPrintsTheProgramsVersionAndSucceeds) {
    // The last form is a complete blur command, yet --version takes precedence and no picture may
    // be written.
    for (const QStringList& arguments : {QStringList{"--version"}, QStringList{"-V"},
                                         QStringList{"blur", noise_, Out("x.png"), "--version"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Result result = Cli(arguments);
        EXPECT_EQ(result.status, 0);
        // The number is written out here, so this line has to change together with the project's
        // version.
        EXPECT_EQ(result.out, "quorblend-cli 1.0.0\n");
        EXPECT_TRUE(result.err.isEmpty());
    }
    EXPECT_TRUE(OutFiles().isEmpty()) << "nothing blurred";
    EXPECT_TRUE(QString::fromUtf8(Cli({"--help"}).out).contains("--version    显示版本号"));
}

}  // namespace
