#include "picture_loader/picture_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/error.h"
#include "platform/screen_metrics.h"

namespace picture_loader {
namespace {

// QImage::Format_ARGB32 keeps each pixel as one 32-bit word 0xAARRGGBB, which is the byte
// order blue, green, red, alpha of a picture object on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

[[noreturn]] void Refuse(const QString& fileName, const QString& why) {
    const QString text =
        QStringLiteral("无法载入图片“%1”：%2").arg(QDir::toNativeSeparators(fileName), why);
    throw platform::Error(text.toStdString());
}

bool TooLarge(QSize size) {
    return std::int64_t{4} * size.width() * size.height() > kMaxPictureBytes;
}

[[noreturn]] void RefuseTooLarge(const QString& fileName, QSize size) {
    Refuse(fileName, QStringLiteral("图片太大（%1 × %2 像素），超出了可载入的大小")
                         .arg(size.width())
                         .arg(size.height()));
}

std::int32_t HimetricOrRefuse(const QString& fileName, QSize size, int pixels,
                              float twipsPerPixel) {
    const std::int64_t himetric = platform::PixelsToHimetric(pixels, twipsPerPixel);
    if (himetric > std::numeric_limits<std::int32_t>::max()) {
        RefuseTooLarge(fileName, size);
    }
    return static_cast<std::int32_t>(himetric);
}

}  // namespace

platform::StdPicturePtr LoadPicture(const QString& fileName) {
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists()) {
        Refuse(fileName, QStringLiteral("文件不存在"));
    }
    if (info.isDir()) {
        Refuse(fileName, QStringLiteral("这是一个文件夹，不是文件"));
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Refuse(fileName, QStringLiteral("文件无法读取（没有读取权限，或读取时出错）"));
    }
    return ReadPicture(file, fileName);
}

platform::StdPicturePtr ReadPicture(QIODevice& device, const QString& name) {
    // Qt's own guard for readers that take memory before they know the size.
    QImageReader::setAllocationLimit(static_cast<int>(kMaxPictureBytes / (1024 * 1024)));
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        Refuse(name, QStringLiteral("文件中没有可识别的图片，或图片格式不受支持"));
    }
    const QSize announced = reader.size();
    if (announced.isValid() && TooLarge(announced)) {
        RefuseTooLarge(name, announced);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (reader.error() == QImageReader::DeviceError) {
            Refuse(name, QStringLiteral("读取文件时出错"));
        }
        Refuse(name, QStringLiteral("图片数据已损坏，或用了不受支持的编码，无法解码"));
    }
    if (TooLarge(image.size())) {
        RefuseTooLarge(name, image.size());
    }

    image.convertTo(QImage::Format_ARGB32);
    if (image.isNull()) {
        Refuse(name, QStringLiteral("内存不足"));
    }
    const int width = image.width();
    const int height = image.height();
    const std::int32_t himetricWidth =
        HimetricOrRefuse(name, image.size(), width, platform::TwipsPerPixelX());
    const std::int32_t himetricHeight =
        HimetricOrRefuse(name, image.size(), height, platform::TwipsPerPixelY());
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> bgra;
    try {
        bgra.resize(rowBytes * height);
    } catch (const std::bad_alloc&) {
        Refuse(name, QStringLiteral("内存不足"));
    }
    for (int y = 0; y < height; ++y) {
        std::memcpy(bgra.data() + y * rowBytes, image.constScanLine(y), rowBytes);
    }
    return std::make_shared<const platform::StdPicture>(width, height, std::move(bgra),
                                                        himetricWidth, himetricHeight);
}

}  // namespace picture_loader
