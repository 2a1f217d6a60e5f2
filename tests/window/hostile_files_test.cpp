// Files that anyone may hand the program. Each is refused with the message that names the file
// and says why, and the window stays exactly as it was; a JPEG cut short in its data is shown
// as far as it decodes, the rest in one fixed colour. What each open cost in time and memory is
// printed; memory has a ceiling, time is only reported.
#include <gtest/gtest.h>

#include <malloc.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "picture_loader/picture_loader.h"
#include "tests/support/process_memory.h"
#include "tests/window/window_test_support.h"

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
        // Qt's BMP reader refuses a header of more than 16384 x 16384 pixels as damaged.
        {kData + "/hostile/bmp-65535x65535.bmp", QStringLiteral("无法解码")},
        {folder, QStringLiteral("文件夹")},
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

}  // namespace
