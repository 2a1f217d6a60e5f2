// Files that anyone may hand the program. Each is refused with the message that names the file
// and says why, and the window stays exactly as it was; a JPEG cut short in its data is shown
// as far as it decodes, the rest in one fixed colour. What each open cost in time and memory is
// printed; memory has a ceiling, time is only reported.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/qt/file_names.h"
#include "platform/qt/picture_loader.h"
#include "tests/support/crafted_pictures.h"
#include "tests/support/process_memory.h"
#include "tests/window/qt/window_test_support.h"

namespace {

const QString kData = QStringLiteral(QUORBLEND_TEST_DATA);
constexpr double kMemoryCeilingMb = 300;

class HostileFileTest : public testsupport::WindowTest {
  protected:
    // Opens `path` through the dialog, and returns the most memory the open took on top of what
    // was resident before it, in MB. With `deleteAfterChoosing` the file is gone by the time
    // the dialog has returned its name.
    double Open(const QString& path, bool deleteAfterChoosing = false) {
        if (deleteAfterChoosing) {
            API::SetOpenFileDialogFunction([path](platform::OPENFILENAMEA* record) {
                const QByteArray name = path.toLocal8Bit();
                std::memcpy(record->lpstrFile, name.constData(), name.size() + 1);
                QFile::remove(path);
                return true;
            });
        } else {
            ChooseInDialog(path);
        }
        malloc_trim(0);
        const std::int64_t before = testsupport::ResidentBytes();
        const bool peakReset = testsupport::ResetPeakResident();
        QElapsedTimer timer;
        timer.start();
        ClickOpen();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const double mb =
            static_cast<double>(testsupport::PeakResidentBytes() - before) / (1024.0 * 1024.0);
        std::printf("[   COST   ] %s: %.1f ms, at most %.1f MB more resident%s\n",
                    qPrintable(QFileInfo(path).fileName()), ms, mb,
                    peakReset ? "" : " (peak since the process began)");
        return mb;
    }

    QTemporaryDir dir_;
};

TEST_F(HostileFileTest, EachIsRefusedWithTheMessageAndChangesNothing) {
    ClickBlur();
    Form().Radius->SetValue(42);
    const State before = Snapshot();

    const QString folder = dir_.filePath(QStringLiteral("文件夹.jpg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString deleted = dir_.filePath(QStringLiteral("马上删除.jpg"));
    ASSERT_TRUE(QFile::copy(kData + "/pictures/gradient-160x120.jpg", deleted));
    // Files that are no files to read: opening them must not wait for a writer.
    const QString fifo = dir_.filePath(QStringLiteral("管道.jpg"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifoLink = dir_.filePath(QStringLiteral("管道的链接.gif"));
    ASSERT_TRUE(QFile::link(fifo, fifoLink));
    const QString deviceLink = dir_.filePath(QStringLiteral("设备.bmp"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), deviceLink));
    const QString socketPath = dir_.filePath(QStringLiteral("套接字.jpg"));
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(),
                 sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

    struct Case {
        QString path;
        QString why;
        bool deleteAfterChoosing = false;
    };
    const Case cases[] = {
        {kData + "/hostile/empty.jpg", QStringLiteral("没有可识别的图片")},
        {kData + "/hostile/text.jpg", QStringLiteral("没有可识别的图片")},
        {kData + "/hostile/jpeg-cut-in-header.jpg", QStringLiteral("无法解码")},
        {kData + "/hostile/gif-65535x65535.gif", QStringLiteral("图片太大（65535 × 65535 像素）")},
        // Qt's BMP reader refuses this header as if damaged; the loader reads the size itself.
        {kData + "/hostile/bmp-65535x65535.bmp", QStringLiteral("图片太大（65535 × 65535 像素）")},
        // Scans without end would keep the window from answering; the next two would take
        // gigabytes before their pixels.
        {kData + "/hostile/jpeg-2000-scans.jpg", QStringLiteral("已损坏")},
        {kData + "/hostile/png-text-announces-2gib.png", QStringLiteral("已损坏")},
        {kData + "/hostile/jpeg-progressive-8192x8192-full-colour.jpg",
         QStringLiteral("图片太大（8192 × 8192 像素）")},
        // Within the budget, but without data.
        {kData + "/hostile/png-16-bit-rgba-8192x8192.png", QStringLiteral("已损坏")},
        {folder, QStringLiteral("文件夹")},
        {fifo, QStringLiteral("命名管道")},
        {fifoLink, QStringLiteral("命名管道")},
        {deviceLink, QStringLiteral("设备文件")},
        {socketPath, QStringLiteral("套接字")},
        // Last: it leaves its own dialog in place.
        {deleted, QStringLiteral("文件不存在"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        messages_.clear();
        const double mb = Open(c.path, c.deleteAfterChoosing);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("选择图像|")));
        EXPECT_TRUE(messages_[0].contains(QDir::toNativeSeparators(c.path)))
            << "names the file: " << messages_[0].toStdString();
        EXPECT_TRUE(messages_[0].contains(c.why)) << "says why: " << messages_[0].toStdString();
        EXPECT_TRUE(Snapshot() == before) << "the window is as it was";
        EXPECT_LT(mb, kMemoryCeilingMb);
    }
    EXPECT_FALSE(QFile::exists(deleted));
    EXPECT_TRUE(errors_.empty()) << "the program goes on";
    close(socketFd);
}

// The picture's pixels as decoded while glibc fills every fresh heap block with `poison`
// first (malloc's perturb byte). A pixel that the decoder never wrote would then differ
// between two loads with different poison. (AddressSanitizer's allocator ignores the perturb
// byte; there the check is weaker.)
std::vector<std::uint8_t> LoadUnderHeapPoison(const QString& path, int poison) {
    mallopt(M_PERTURB, poison);
    const platform::StdPicturePtr picture = picture_loader::LoadPicture(path);
    mallopt(M_PERTURB, 0);
    return {picture->Bgra().begin(), picture->Bgra().end()};
}

TEST_F(HostileFileTest, AJpegCutInItsDataShowsWhatDecodesAndAFixedFillBelow) {
    const QString cut = kData + "/hostile/jpeg-cut-in-data.jpg";
    EXPECT_LT(Open(cut), kMemoryCeilingMb);
    EXPECT_TRUE(messages_.empty());
    ASSERT_EQ(Pic()->size(), QSize(160, 120));

    const auto shown = PicPicture()->Bgra();
    const platform::StdPicturePtr whole =
        picture_loader::LoadPicture(kData + "/pictures/gradient-160x120.jpg");
    const std::size_t rowBytes = 4 * 160;
    // The first rows of the file are all there; decoding stops about a quarter of the way down.
    EXPECT_EQ(std::memcmp(shown.data(), whole->Bgra().data(), 8 * rowBytes), 0);
    // Where the data ran out the decoder fills in one colour, the same in every pixel.
    for (int y = 60; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            ASSERT_EQ(
                std::memcmp(shown.data() + y * rowBytes + 4 * x, shown.data() + 60 * rowBytes, 4),
                0)
                << "pixel " << x << ", " << y;
        }
    }
    EXPECT_NE(
        std::memcmp(shown.data() + 60 * rowBytes, whole->Bgra().data() + 60 * rowBytes, rowBytes),
        0)
        << "the fill is not the picture";

    const std::vector<std::uint8_t> poisoned = LoadUnderHeapPoison(cut, 0x11);
    EXPECT_TRUE(poisoned == LoadUnderHeapPoison(cut, 0xEE)) << "no pixel of uninitialised memory";
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), poisoned.begin(), poisoned.end()));
}

TEST_F(HostileFileTest, PixelsABmpDoesNotGiveShowAsTheBlurOfBlackNotAnEarlierPicture) {
    // An earlier picture first, whose memory a careless decoder would show again.
    EXPECT_LT(Open(kData + "/pictures/gradient-160x120.jpg"), kMemoryCeilingMb);
    ClickBlur();
    Form().Radius->SetValue(1);
    struct Case {
        const char* file;
        int missingRows;  // from the top: not in the file
    };
    for (const Case& c : {Case{"bmp-24-cut-short.bmp", 10}, Case{"bmp-rle8-skips.bmp", 9}}) {
        SCOPED_TRACE(c.file);
        const QString path = kData + "/hostile/" + c.file;
        messages_.clear();
        EXPECT_LT(Open(path), kMemoryCeilingMb);
        EXPECT_TRUE(messages_.empty());
        ASSERT_EQ(Pic()->size(), QSize(32, 16));
        const auto shown = PicPicture()->Bgra();
        const std::vector<std::uint8_t> poisoned = LoadUnderHeapPoison(path, 0x11);
        EXPECT_TRUE(poisoned == LoadUnderHeapPoison(path, 0xEE))
            << "no pixel of uninitialised memory";
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), poisoned.begin(), poisoned.end()));
        for (int y = 0; y < c.missingRows; ++y) {
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(std::memcmp(shown.data() + 4 * (y * 32 + x), "\0\0\0\0", 4), 0)
                    << "pixel " << x << ", " << y << " is transparent black";
            }
        }
        // Unblurred, the frame's own colour shows through, as through a GIF's transparency;
        // blurred, black.
        const auto unblurred = PersistentImage();
        ClickBlur();
        const auto blurred = PersistentImage();
        for (int y = 0; y < c.missingRows - 1; ++y) {
            for (int x = 0; x < 32; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * blurred.stride + 3 * x;
                ASSERT_EQ(std::memcmp(&unblurred.bytes[at], &unblurred.bytes[0], 3), 0)
                    << "shown at " << x << ", " << y;
                ASSERT_EQ(blurred.bytes[at] | blurred.bytes[at + 1] | blurred.bytes[at + 2], 0)
                    << "blurred at " << x << ", " << y;
            }
        }
    }
}

TEST_F(HostileFileTest, ANameIsShownOnOneLineAndANameQtCannotCarryIsSaidSo) {
    const State before = Snapshot();

    // Control characters in the name are shown escaped: the message is one line.
    const QString named = dir_.filePath(QStringLiteral("第一行") + QChar(u'\n') + QChar(0x1B) +
                                        QStringLiteral("[31m.jpg"));
    ChooseInDialog(named);
    ClickOpen();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_FALSE(messages_[0].contains(QChar(u'\n')));
    EXPECT_FALSE(messages_[0].contains(QChar(0x1B)));
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("第一行\\n\\e[31m.jpg")))
        << messages_[0].toStdString();

    // A file whose name is not UTF-8 exists, but the dialog hands over text, in which Qt has
    // put U+FFFD for the byte: the message says that, not that the file is missing.
    const QByteArray latin1 = QFile::encodeName(dir_.path()) + "/caf\xe9.jpg";
    QFile source(kData + "/pictures/gradient-160x120.jpg");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray jpeg = source.readAll();
    const int fd = open(latin1.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, jpeg.constData(), static_cast<std::size_t>(jpeg.size())), jpeg.size());
    close(fd);
    messages_.clear();
    ChooseInDialog(QFile::decodeName(latin1));
    ClickOpen();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("不是有效的 UTF-8")))
        << messages_[0].toStdString();
    EXPECT_FALSE(messages_[0].contains(QStringLiteral("文件不存在")));
    EXPECT_TRUE(Snapshot() == before);
}

// The window's peak while it replaces one picture of P pixels by another of P and blurs it:
// the old picture, its persistent image and the new decoded picture, which the new picture
// object keeps, then the new persistent image and the image buffer.
TEST_F(HostileFileTest, ReplacingALargePictureAndBlurringItStaysWithinFourteenBytesAPixel) {
    const QString first = dir_.filePath(QStringLiteral("first.gif"));
    const QString second = dir_.filePath(QStringLiteral("second.gif"));
    for (const QString& path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testsupport::GifBomb(8000, 8000));
    }
    constexpr double kPixels = 8000.0 * 8000.0;
    const double ceilingMb = (14 * kPixels + 100e6) / (1024.0 * 1024.0);
    const auto step = [this](const char* what, const std::function<void()>& act) {
        QElapsedTimer timer;
        timer.start();
        act();
        std::printf("[   COST   ] %s: %.1f ms\n", what,
                    static_cast<double>(timer.nsecsElapsed()) / 1e6);
    };

    malloc_trim(0);
    const std::int64_t before = testsupport::ResidentBytes();
    const bool peakReset = testsupport::ResetPeakResident();
    step("open an 8000 x 8000 picture", [&] {
        ChooseInDialog(first);
        ClickOpen();
    });
    step("replace it by another", [&] {
        ChooseInDialog(second);
        ClickOpen();
    });
    step("blur it", [&] { ClickBlur(); });
    const double mb =
        static_cast<double>(testsupport::PeakResidentBytes() - before) / (1024.0 * 1024.0);
    std::printf("[   COST   ] at most %.1f MB more resident (ceiling %.1f MB)%s\n", mb, ceilingMb,
                peakReset ? "" : " (peak since the process began)");
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Pic()->size(), QSize(8000, 8000));
    if (testsupport::kPeaksAreTheProgramsOwn) {
        EXPECT_LE(mb, ceilingMb);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor is gone";

    // Replacing a picture that has been blurred: its image buffer stays until the next blur.
    step("replace the blurred picture", [&] {
        ChooseInDialog(first);
        ClickOpen();
    });
    const double withBufferMb =
        static_cast<double>(testsupport::PeakResidentBytes() - before) / (1024.0 * 1024.0);
    std::printf("[   COST   ] with the old image buffer: at most %.1f MB more resident\n",
                withBufferMb);
    if (testsupport::kPeaksAreTheProgramsOwn) {
        EXPECT_LE(withBufferMb, ceilingMb);
    }
}

}  // namespace
