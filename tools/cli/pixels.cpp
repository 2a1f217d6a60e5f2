#include "tools/cli/pixels.h"
#include "tools/cli/process_guard.h"

#include <quorblend/quorblend.hpp>

#include <QColorSpace>
#include <QTransform>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace cli {
namespace {

QImage Blank(const QImage& like, QImage::Format format) {
    QImage image(like.size(), format);
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    image.setDotsPerMeterX(like.dotsPerMeterX());
    image.setDotsPerMeterY(like.dotsPerMeterY());
    return image;
}

// From 32-bit pixels (blue, green, red, alpha in memory), one byte each of the pixel's bytes
// that `take` lists.
template <int kBytes>
QImage Repacked(const QImage& bgra, QImage::Format format, const int (&take)[kBytes]) {
    QImage image = Blank(bgra, format);
    for (int y = 0; y < bgra.height(); ++y) {
        const uchar* from = bgra.constScanLine(y);
        uchar* to = image.scanLine(y);
        for (int x = 0; x < bgra.width(); ++x) {
            for (int b = 0; b < kBytes; ++b) {
                to[kBytes * x + b] = from[4 * x + take[b]];
            }
        }
    }
    return image;
}

}  // namespace

Working Prepare(QImage decoded) {
    // Converted in place where the formats allow, so that a picture is held once where it can.
    if (decoded.format() == QImage::Format_Grayscale16) {
        decoded.convertTo(QImage::Format_Grayscale8);
    }
    if (decoded.format() == QImage::Format_Grayscale8) {
        decoded.setColorSpace(QColorSpace());
        return {std::move(decoded), 1};
    }
    decoded.convertTo(QImage::Format_ARGB32);
    if (decoded.isNull()) {
        throw std::bad_alloc();
    }
    decoded.setColorSpace(QColorSpace());
    bool grey = true;
    bool opaque = true;
    for (int y = 0; y < decoded.height() && opaque; ++y) {
        const uchar* row = decoded.constScanLine(y);
        for (int x = 0; x < decoded.width(); ++x) {
            const uchar* p = row + 4 * x;
            opaque = opaque && p[3] == 0xFF;
            grey = grey && p[0] == p[1] && p[1] == p[2];
        }
    }
    if (!opaque) {
        // Qt's own premultiplication; its writers undo it with their own.
        decoded.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (decoded.isNull()) {
            throw std::bad_alloc();
        }
        return {std::move(decoded), 4};
    }
    if (grey) {
        return {Repacked<1>(decoded, QImage::Format_Grayscale8, {0}), 1};
    }
    return {Repacked<3>(decoded, QImage::Format_RGB888, {2, 1, 0}), 3};
}

void Orient(Working& picture, QImageIOHandler::Transformations orientation) {
    if (orientation == QImageIOHandler::TransformationNone) {
        return;
    }
    QImage& image = picture.image;
    const int dotsX = image.dotsPerMeterX();
    const int dotsY = image.dotsPerMeterY();
    if (orientation &
        (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip)) {
        image.mirror(orientation.testFlag(QImageIOHandler::TransformationMirror),
                     orientation.testFlag(QImageIOHandler::TransformationFlip));
    }
    if (orientation & QImageIOHandler::TransformationRotate90) {
        image = image.transformed(QTransform().rotate(90));
        image.setDotsPerMeterX(dotsY);
        image.setDotsPerMeterY(dotsX);
    }
    if (image.isNull()) {
        throw std::bad_alloc();
    }
}

double Blur(Working& picture, std::int32_t& radiusX, std::int32_t& radiusY, int threads) {
    radiusX = std::clamp(radiusX, quorblend::kMinRadius, quorblend::kMaxRadius);
    radiusY = std::clamp(radiusY, quorblend::kMinRadius, quorblend::kMaxRadius);
    QImage& image = picture.image;
    const quorblend::ImageView view{image.bits(), image.width(), image.height(),
                                    static_cast<int>(image.bytesPerLine()), picture.bytesPerPixel};
    // Where fewer threads than asked can be started, the blur runs on those, with the same
    // bytes.
    threads = ThreadsThatStart(threads, std::int64_t{image.width()} * image.height());
    const auto start = std::chrono::steady_clock::now();
    // A picture that memory holds, with radii in range, passes the library's checks; only
    // memory or a thread can be lacking.
    if (quorblend::BoxBlurOnThreads(view, radiusX, radiusY, threads) != quorblend::Status::kOk) {
        throw std::bad_alloc();
    }
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

bool HoldsAlpha(const QByteArray& format) {
    for (const char* name : {"png", "tif", "tiff", "webp", "ico", "cur"}) {
        if (format == name) {
            return true;
        }
    }
    return false;
}

QImage ForOutput(const Working& picture, const QByteArray& format) {
    if (picture.bytesPerPixel != 4 || HoldsAlpha(format)) {
        return picture.image;
    }
    // Premultiplied colour is the colour over black.
    return Repacked<3>(picture.image, QImage::Format_RGB888, {2, 1, 0});
}

}  // namespace cli
