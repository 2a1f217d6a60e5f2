/*
 * Manages a 32-bit DIB section selected into its own memory device context, with the pixels also
 * reachable directly through bits_. Begin builds and fills the image, Resize builds a second one,
 * copies into it and swaps, and Release undoes Begin. dc_, bitmap_, stockBitmap_, bits_, stride_
 * and size_ describe one image and must change together.
 */
#include "forms/persistent_image.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/error.h"

namespace forms {

void PersistentImage::Begin(QSize size, QRgb background) {
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());

    platform::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(platform::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows top-down, so row y starts at bits_ + y * stride_.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = platform::BI_RGB;
    void* bits = nullptr;
    const platform::HBITMAP bitmap =
        platform::CreateDIBSection(0, &info, platform::DIB_RGB_COLORS, &bits, 0, 0);
    if (bitmap == 0) {
        throw platform::Error("无法为图片框创建 " + std::to_string(width) + " × " +
                              std::to_string(height) + " 像素的持久图像：内存不足");
    }
    // The old image goes only once the new bitmap exists, so a failed Begin leaves it usable.
    Release();
    dc_ = platform::CreateCompatibleDC(0);
    bitmap_ = bitmap;
    stockBitmap_ = platform::SelectObject(dc_, bitmap_);
    bits_ = static_cast<std::uint8_t*>(bits);
    stride_ = 4 * width;
    size_ = QSize(width, height);

    const std::uint32_t pixel = background | 0xFF000000u;
    auto* pixels = reinterpret_cast<std::uint32_t*>(bits_);
    std::fill(pixels, pixels + static_cast<std::size_t>(width) * height, pixel);
}

void PersistentImage::Resize(QSize size, QRgb background) {
    if (IsEmpty()) {
        Begin(size, background);
        return;
    }
    if (QSize(std::max(1, size.width()), std::max(1, size.height())) == size_) {
        return;
    }
    PersistentImage resized;
    resized.Begin(size, background);
    // Going from 100 x 50 to 80 x 60 keeps 80 x 50 pixels; the ten new rows keep the background.
    platform::BitBlt(resized.dc_, 0, 0, size_.width(), size_.height(), dc_, 0, 0,
                     platform::SRCCOPY);
    Swap(resized);
}

void PersistentImage::Swap(PersistentImage& other) {
    std::swap(dc_, other.dc_);
    std::swap(bitmap_, other.bitmap_);
    std::swap(stockBitmap_, other.stockBitmap_);
    std::swap(bits_, other.bits_);
    std::swap(stride_, other.stride_);
    std::swap(size_, other.size_);
}

void PersistentImage::Release() {
    if (dc_ == 0) {
        return;
    }
    // A bitmap cannot be deleted while selected into a device context, so the stock bitmap goes
    // back first.
    platform::SelectObject(dc_, stockBitmap_);
    platform::DeleteDC(dc_);
    platform::DeleteObject(bitmap_);
    dc_ = 0;
    bitmap_ = 0;
    stockBitmap_ = 0;
    bits_ = nullptr;
    stride_ = 0;
    size_ = QSize();
}

void PersistentImage::MakeOpaque(QRect area) {
    // Clipping keeps the writes inside the bitmap; an empty intersection runs no loop.
    const QRect clipped = area.intersected(QRect(QPoint(0, 0), size_));
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        std::uint8_t* pixel = bits_ + static_cast<std::ptrdiff_t>(y) * stride_ + 4 * clipped.left();
        for (int x = 0; x < clipped.width(); ++x, pixel += 4) {
            pixel[3] = 0xFF;
        }
    }
}

QImage PersistentImage::View() const {
    if (IsEmpty()) {
        return QImage();
    }
    // The QImage wraps bits_ without copying, so it must not be used after Release or a new Begin.
    return QImage(bits_, size_.width(), size_.height(), stride_, QImage::Format_RGB32);
}

}  // namespace forms
