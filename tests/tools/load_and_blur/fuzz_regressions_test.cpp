// Every input that ever crashed the fuzz target, and the hostile files, through the fuzz
// target's own path: each is refused by the loader or blurred and copied out, and nothing
// crashes or stays behind (the test main checks the GDI objects).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <limits>
#include <vector>

#include "tools/load_and_blur/load_and_blur.h"

namespace {

using load_and_blur::LoadAndBlur;
using load_and_blur::LoadAndBlurOutcome;
using load_and_blur::Source;

// Has to be spelled out wherever a call picks a Source, because the source is the argument after
// it.
constexpr std::int64_t kAll = std::numeric_limits<std::int64_t>::max();

// The check is an EXPECT because a gtest ASSERT cannot stand in a function that returns a value. A
// file that cannot be opened therefore records a failure and comes back as an empty vector, and
// the caller goes on. Without that failure a missing file would pass for a refused one, since
// hostile/empty.jpg, which has no bytes either, is expected to be refused.
std::vector<std::uint8_t> ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

const QString kData = QStringLiteral(QUORBLEND_TEST_DATA);

TEST(FuzzRegressionsTest, EveryKeptInputIsRefusedOrBlurred) {
    const QDir dir(kData + QStringLiteral("/fuzz-regressions"));
    // Sorted by name, so the inputs run in the same order each time. An input added to the folder
    // is picked up without a change here.
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (name.endsWith(QStringLiteral(".md"))) {
            continue;
        }
        SCOPED_TRACE(name.toStdString());
        const std::vector<std::uint8_t> file = ReadFile(dir.filePath(name));
        // Each input goes in both ways, so a crash that only one of them reaches still shows.
        for (const Source source : {Source::Seekable, Source::Stream}) {
            const LoadAndBlurOutcome outcome = LoadAndBlur(file, kAll, source);
            // Which of the two it is does not matter here; a third outcome fails. The table in the
            // next test pins exact outcomes.
            EXPECT_TRUE(outcome == LoadAndBlurOutcome::Refused ||
                        outcome == LoadAndBlurOutcome::Blurred);
        }
    }
}

TEST(FuzzRegressionsTest, HostileFilesAndAGoodPictureTakeTheExpectedWay) {
    struct Case {
        const char* file;
        LoadAndBlurOutcome outcome;
    };
    // Where a file is cut decides its row: a JPEG that ends in its header is refused, one that
    // ends in its data is still blurred.
    const Case cases[] = {
        {"pictures/gradient-160x120.jpg", LoadAndBlurOutcome::Blurred},
        {"pictures/transparent-two-frames.gif", LoadAndBlurOutcome::Blurred},
        {"bmpsuite/g/rgb24.bmp", LoadAndBlurOutcome::Blurred},
        {"hostile/empty.jpg", LoadAndBlurOutcome::Refused},
        {"hostile/text.jpg", LoadAndBlurOutcome::Refused},
        {"hostile/jpeg-cut-in-header.jpg", LoadAndBlurOutcome::Refused},
        {"hostile/jpeg-cut-in-data.jpg", LoadAndBlurOutcome::Blurred},
        {"hostile/gif-65535x65535.gif", LoadAndBlurOutcome::Refused},
        {"hostile/bmp-65535x65535.bmp", LoadAndBlurOutcome::Refused},
        {"hostile/bmp-24-cut-short.bmp", LoadAndBlurOutcome::Blurred},
        {"hostile/bmp-rle8-skips.bmp", LoadAndBlurOutcome::Blurred},
        {"hostile/jpeg-2000-scans.jpg", LoadAndBlurOutcome::Refused},
        {"hostile/jpeg-progressive-8192x8192-full-colour.jpg", LoadAndBlurOutcome::Refused},
        {"hostile/jpeg-2000-scans-stray-byte.jpg", LoadAndBlurOutcome::Refused},
        {"hostile/jpeg-progressive-8192x8192-full-colour-stray-byte.jpg",
         LoadAndBlurOutcome::Refused},
        {"hostile/ppm-100000x100000.ppm", LoadAndBlurOutcome::Refused},
        {"hostile/xbm-30000x30000.xbm", LoadAndBlurOutcome::Refused},
        {"hostile/png-text-announces-2gib.png", LoadAndBlurOutcome::Refused},
        {"hostile/png-16-bit-rgba-8192x8192.png", LoadAndBlurOutcome::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::uint8_t> file =
            ReadFile(kData + QLatin1Char('/') + QLatin1String(c.file));
        // The first call leaves the limit and the source to their defaults; the second must come
        // to the same outcome from a stream.
        EXPECT_EQ(LoadAndBlur(file), c.outcome);
        EXPECT_EQ(LoadAndBlur(file, kAll, Source::Stream), c.outcome) << "as standard input";
    }
}

}  // namespace
