#include "tools/cli/commands.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageWriter>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/common/picture_file.h"
#include "platform/qt/decoder_messages.h"
#include "platform/qt/file_names.h"
#include "tools/cli/failure.h"
#include "tools/cli/metadata.h"
#include "tools/cli/picture_files.h"
#include "tools/cli/pixels.h"
#include "tools/cli/print.h"
#include "tools/cli/progress.h"
#include "tools/cli/source.h"

namespace cli {
namespace {

QString Milliseconds(double milliseconds) {
    return QString::number(milliseconds, 'f', 3);
}

// A picture's name in a progress line or a warning.
QString Named(const QString& path, const QString& stream) {
    return path == kStandardStream ? stream : path;
}

// What a file's blur reports as it goes: the stage it begins, and a warning about its input.
struct Report {
    std::function<void(const QString&)> stage;
    std::function<void(const QString&)> warning;
};

// The colour profile to write with pixels of that many bytes: the file's own, else the one that
// the reader made of what the file says; none that describes other pixels (a CMYK profile for
// what is now RGB, a grey one for colour).
QByteArray ProfileFor(const Source& source, const Metadata& metadata, int bytesPerPixel) {
    for (const QByteArray& profile : {metadata.profile, source.image.colorSpace().isValid()
                                                            ? source.image.colorSpace().iccProfile()
                                                            : QByteArray()}) {
        if (ProfileFits(profile, bytesPerPixel)) {
            return profile;
        }
    }
    return {};
}

bool Encode(const QImage& image, QIODevice& device, const QByteArray& format, int quality) {
    QImageWriter writer(&device, format);
    if (IsJpeg(format)) {
        writer.setQuality(quality);
    }
    if (format == "bmp" && image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32) {
        // Qt's BMP writer converts to this itself, and where the conversion finds no memory it
        // writes the header alone and reports success.
        const QImage converted = image.convertToFormat(QImage::Format_RGB32);
        return !converted.isNull() && writer.write(converted);
    }
    return writer.write(image);
}

// Writes the blurred picture in the job's format, with what the source says besides its pixels
// (`about`: its colour space, resolution and texts; the metadata in its bytes) unless
// `arguments.strip`. The image writer writes the colour profiles that Qt reads; the metadata
// library writes EXIF into a JPEG, and into a JPEG or PNG a profile that Qt does not read (a
// grey one). Warns when the metadata cannot be written.
void WriteOutput(QImage image, const Source& about, const BlurJob& job, const Arguments& arguments,
                 int bytesPerPixel, const Report& report) {
    QByteArray profile;
    Metadata metadata;
    if (!arguments.strip) {
        metadata = ReadMetadata(about.bytes);
        profile = ProfileFor(about, metadata, bytesPerPixel);
        for (const QString& key : about.image.textKeys()) {
            image.setText(key, about.image.text(key));
        }
    }
    const QColorSpace space =
        profile.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(profile);
    image.setColorSpace(space);
    const QByteArray extraProfile = space.isValid() ? QByteArray() : profile;
    const ExifBlock* exif =
        IsJpeg(job.format) && about.format == "jpeg" ? metadata.exif.get() : nullptr;
    if (!HoldsMetadata(job.format) || (extraProfile.isEmpty() && exif == nullptr)) {
        WriteFile(job.output, [&](QIODevice& device) {
            return Encode(image, device, job.format, arguments.quality);
        });
        return;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const picture_loader::DecoderOutputHidden quiet;  // libpng's own messages
        if (!Encode(image, buffer, job.format, arguments.quality)) {
            bytes.clear();
        }
    }
    const bool oriented =
        arguments.autoOrient && about.orientation != QImageIOHandler::TransformationNone;
    if (!bytes.isEmpty() && !AddMetadata(bytes, extraProfile, exif, oriented, image.size())) {
        report.warning(QStringLiteral("%1 的颜色配置文件或 EXIF 无法写入，写出的图片不带它们")
                           .arg(Named(job.output, QStringLiteral("标准输出"))));
    }
    WriteFile(job.output, [&](QIODevice& device) {
        return !bytes.isEmpty() && device.write(bytes) == bytes.size();
    });
}

// One picture's way: read, blurred as grey, colour or with alpha, written. Returns the blur's
// milliseconds; throws cli::Failure or std::bad_alloc.
double BlurFile(const BlurJob& job, const Arguments& arguments, int threads, const Report& report) {
    CheckOutput(job.output);
    report.stage(QStringLiteral("读取 ") + Named(job.input, QStringLiteral("标准输入")));
    Source source = ReadSource(job.input);
    if (source.incomplete) {
        report.warning(QStringLiteral("%1 的图片数据不完整（文件在图片结束前就断了），"
                                      "缺少的部分按解码器补上的灰色写出")
                           .arg(Named(job.input, QStringLiteral("标准输入"))));
    }
    // The decoded pixels go into the working picture; the source keeps what the output's
    // metadata needs.
    QImage decoded = std::move(source.image);
    source.image = decoded.copy(0, 0, 1, 1);
    Working picture = Prepare(std::move(decoded));
    if (arguments.autoOrient) {
        Orient(picture, source.orientation);
    }
    std::int32_t radiusX = arguments.radiusX;
    std::int32_t radiusY = arguments.radiusY;
    report.stage(QStringLiteral("模糊"));
    const double milliseconds = Blur(picture, radiusX, radiusY, threads);
    report.stage(QStringLiteral("写入 ") + Named(job.output, QStringLiteral("标准输出")));
    QImage output = ForOutput(picture, job.format);
    picture.image = QImage();  // the output alone holds the pixels, and changes them in place
    WriteOutput(std::move(output), source, job, arguments, picture.bytesPerPixel, report);
    return milliseconds;
}

int BlurOne(const BlurJob& job, const Arguments& arguments) {
    Progress progress(arguments.verbose);
    QStringList warnings;
    const Report report{[&](const QString& stage) { progress.Begin(stage); },
                        [&](const QString& warning) { warnings << warning; }};
    const double milliseconds = BlurFile(job, arguments, arguments.threads, report);
    progress.End();
    for (const QString& warning : warnings) {
        Print(stderr,
              QStringLiteral("quorblend-cli：%1\n").arg(picture_loader::Printable(warning)));
    }
    // Standard output may be carrying the picture.
    Print(job.output == kStandardStream ? stderr : stdout,
          QStringLiteral("Quorblend用时：%1ms\n").arg(Milliseconds(milliseconds)));
    return kSuccess;
}

// The pixels of the pictures being worked on at once, held under a cap: each takes about 12
// bytes a pixel at its peak (the decoded picture, the blurred one, the encoded file).
class PixelBudget {
  public:
    PixelBudget() {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        const std::int64_t memory =
            pages > 0 && pageSize > 0 ? std::int64_t{pages} * pageSize : std::int64_t{4} << 30;
        cap_ = std::max(platform::kMaxPicturePixels, memory / 2 / 12);
    }
    void Take(std::int64_t pixels) {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return used_ == 0 || used_ + pixels <= cap_; });
        used_ += pixels;
    }
    void Give(std::int64_t pixels) {
        {
            const std::lock_guard lock(mutex_);
            used_ -= pixels;
        }
        freed_.notify_all();
    }

  private:
    std::int64_t cap_ = 0;
    std::int64_t used_ = 0;
    std::mutex mutex_;
    std::condition_variable freed_;
};

// Several pictures, each on a thread of its own while there are more pictures than threads;
// the threads that have no picture left lend themselves to the blur of those still under way.
int BlurMany(const QList<BlurJob>& jobs, const Arguments& arguments) {
    if (!QFileInfo(arguments.outputFolder).isDir()) {
        throw Failure{
            kOutput,
            QStringLiteral("输出文件夹“%1”不存在，或不是文件夹").arg(arguments.outputFolder)};
    }
    const int threads = arguments.threads > 0
                            ? arguments.threads
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int workers = std::min<int>(threads, static_cast<int>(jobs.size()));
    Console console(static_cast<int>(jobs.size()), arguments.verbose);
    // Hidden once for the whole run: the decoders' hiding within each thread then only ever
    // trades a hidden standard error for a hidden one.
    const picture_loader::DecoderOutputHidden quiet;
    PixelBudget budget;
    std::atomic<int> next{0};
    std::atomic<int> busy{0};
    std::atomic<int> failed{0};
    auto work = [&] {
        for (int i; (i = next++) < jobs.size();) {
            const BlurJob& job = jobs[i];
            const QSize size = AnnouncedSize(job.input);
            const std::int64_t pixels = size.isValid() ? std::int64_t{size.width()} * size.height()
                                                       : platform::kMaxPicturePixels;
            budget.Take(pixels);
            ++busy;
            const Report report{[&](const QString& stage) { console.Stage(stage); },
                                [&](const QString& warning) { console.Error(warning); }};
            try {
                const int share = std::max(1, threads / std::max(1, busy.load()));
                const double milliseconds = BlurFile(job, arguments, share, report);
                console.Output(
                    QStringLiteral("%1：Quorblend用时：%2ms")
                        .arg(picture_loader::Printable(job.output), Milliseconds(milliseconds)));
            } catch (const Failure& failure) {
                console.Error(failure.reason);
                ++failed;
            } catch (const std::bad_alloc&) {
                console.Error(QStringLiteral("%1：内存不足，图片太大").arg(job.input));
                ++failed;
            } catch (const std::exception& error) {
                console.Error(
                    QStringLiteral("%1：%2").arg(job.input, QString::fromUtf8(error.what())));
                ++failed;
            }
            --busy;
            budget.Give(pixels);
            console.Done();
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
    if (failed > 0) {
        console.Error(QStringLiteral("%1 个文件中有 %2 个没有写出").arg(jobs.size()).arg(failed));
        return kSomeFailed;
    }
    return kSuccess;
}

}  // namespace

int Blur(const Arguments& arguments) {
    const QList<BlurJob> jobs = BlurJobs(arguments);
    if (arguments.outputFolder.isEmpty()) {
        return BlurOne(jobs.front(), arguments);
    }
    return BlurMany(jobs, arguments);
}

int Time(const Arguments& arguments) {
    Progress progress(arguments.verbose);
    const QString& input = arguments.inputs.front();
    progress.Begin(QStringLiteral("读取 ") + Named(input, QStringLiteral("标准输入")));
    const Working picture = Prepare(ReadSource(input).image);
    std::int32_t radiusX = arguments.radiusX;
    std::int32_t radiusY = arguments.radiusY;
    std::vector<double> times;
    progress.Begin(QStringLiteral("模糊 %1 次").arg(arguments.repeat));
    for (int i = 0; i < arguments.repeat; ++i) {
        Working copy{picture.image.copy(), picture.bytesPerPixel};
        if (copy.image.isNull()) {
            throw std::bad_alloc();
        }
        times.push_back(Blur(copy, radiusX, radiusY, arguments.threads));
    }
    progress.End();

    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    const double median =
        times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    Print(stdout,
          QStringLiteral("图片大小：%1 × %2 像素\n"
                         "半径：水平 %3，垂直 %4；模糊 %5 次\n"
                         "最短：%6 ms\n"
                         "中位：%7 ms\n"
                         "最长：%8 ms\n")
              .arg(picture.image.width())
              .arg(picture.image.height())
              .arg(radiusX)
              .arg(radiusY)
              .arg(times.size())
              .arg(Milliseconds(times.front()), Milliseconds(median), Milliseconds(times.back())));
    return kSuccess;
}

}  // namespace cli
