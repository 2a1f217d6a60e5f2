#include "tools/cli/commands.h"

#include <quorblend/quorblend.hpp>

#include <QImage>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "image/cimage.h"
#include "tools/cli/failure.h"
#include "tools/cli/picture_files.h"
#include "tools/cli/print.h"
#include "tools/cli/process_guard.h"
#include "tools/cli/progress.h"

namespace cli {
namespace {

// Into a new buffer at the picture's size in screen pixels, as the window imports it.
void Import(Cimage& image, const platform::StdPicture& picture) {
    image.LoadPictureFromStdPicture(&picture);
    if (image.Pixels().empty() || image.Width() != picture.PixelWidth() ||
        image.Height() != picture.PixelHeight()) {
        throw Failure{kInput, QStringLiteral("无法为 %1 × %2 像素的图片建立图像缓冲区（内存不足）")
                                  .arg(picture.PixelWidth())
                                  .arg(picture.PixelHeight())};
    }
}

// The blur alone, in milliseconds: on one thread the window's Quorblend, on more the same blur
// cut into bands. The radii come back clamped.
double TimedBlur(Cimage& image, std::int32_t& radiusX, std::int32_t& radiusY, int threads) {
    if (threads != 1) {
        threads = ThreadsThatStart(threads, std::int64_t{image.Width()} * image.Height());
    }
    const auto start = std::chrono::steady_clock::now();
    if (threads == 1) {
        image.Quorblend(radiusX, radiusY);
    } else {
        radiusX = std::clamp(radiusX, quorblend::kMinRadius, quorblend::kMaxRadius);
        radiusY = std::clamp(radiusY, quorblend::kMinRadius, quorblend::kMaxRadius);
        // A buffer that holds a picture and radii in range always pass the library's checks;
        // only memory or a thread can be lacking.
        const quorblend::ImageView view{image.Pixels().data(), image.Width(), image.Height(),
                                        image.Stride(), 3};
        if (quorblend::BoxBlurOnThreads(view, radiusX, radiusY, threads) !=
            quorblend::Status::kOk) {
            throw std::bad_alloc();
        }
    }
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

// The buffer's pixels as they lie, blue, green, red, at 96 dots per inch like the buffer; valid
// while the buffer is.
QImage View(const Cimage& image) {
    QImage view(image.Pixels().data(), image.Width(), image.Height(), image.Stride(),
                QImage::Format_BGR888);
    constexpr int kDotsPerMetre = 3780;  // 96 dots per inch
    view.setDotsPerMeterX(kDotsPerMetre);
    view.setDotsPerMeterY(kDotsPerMetre);
    return view;
}

QString Milliseconds(double milliseconds) {
    return QString::number(milliseconds, 'f', 3);
}

// A picture's name in a progress line.
QString Named(const QString& path, const QString& stream) {
    return path == kStandardStream ? stream : path;
}

}  // namespace

int Blur(const Arguments& arguments) {
    CheckOutput(arguments.output);
    Progress progress(arguments.verbose);
    progress.Begin(QStringLiteral("读取 ") + Named(arguments.input, QStringLiteral("标准输入")));
    platform::StdPicturePtr picture = ReadPicture(arguments.input);
    Cimage image;
    Import(image, *picture);
    picture.reset();  // the buffer holds the picture now: its memory goes back
    std::int32_t radiusX = arguments.radiusX;
    std::int32_t radiusY = arguments.radiusY;
    progress.Begin(QStringLiteral("模糊"));
    const double milliseconds = TimedBlur(image, radiusX, radiusY, arguments.threads);
    progress.Begin(QStringLiteral("写入 ") + Named(arguments.output, QStringLiteral("标准输出")));
    WriteImage(View(image), arguments.output, arguments.format, arguments.quality);
    progress.End();

    // Standard output may be carrying the picture.
    Print(arguments.output == kStandardStream ? stderr : stdout,
          QStringLiteral("Quorblend用时：%1ms\n").arg(Milliseconds(milliseconds)));
    return kSuccess;
}

int Time(const Arguments& arguments) {
    Progress progress(arguments.verbose);
    progress.Begin(QStringLiteral("读取 ") + Named(arguments.input, QStringLiteral("标准输入")));
    const platform::StdPicturePtr picture = ReadPicture(arguments.input);
    Cimage image;
    std::int32_t radiusX = arguments.radiusX;
    std::int32_t radiusY = arguments.radiusY;
    std::vector<double> times;
    progress.Begin(QStringLiteral("模糊 %1 次").arg(arguments.repeat));
    for (int i = 0; i < arguments.repeat; ++i) {
        Import(image, *picture);
        times.push_back(TimedBlur(image, radiusX, radiusY, arguments.threads));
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
              .arg(picture->PixelWidth())
              .arg(picture->PixelHeight())
              .arg(radiusX)
              .arg(radiusY)
              .arg(times.size())
              .arg(Milliseconds(times.front()), Milliseconds(median), Milliseconds(times.back())));
    return kSuccess;
}

}  // namespace cli
