/*
 * Keeps a 32-bit memory bitmap that GDI calls draw into and Qt paints from. Begin makes it afresh
 * in the background colour, and Resize goes through Begin to carry the old content into a bitmap
 * of the new size. View lends the bytes to Qt without a copy, so MakeOpaque has to run on the part
 * to be painted first.
 */
#include "forms/qt/persistent_image.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/common/bitmap_view.h"
#include "platform/error.h"

namespace forms::qt {

void PersistentImage::Begin(QSize size, QRgb background) {
    // An empty size still gets a bitmap: 0 × 40 becomes 1 × 40.
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());
    platform::MemoryBitmap bitmap(width, height, 32);
    if (!bitmap.Created()) {
        throw platform::Error("无法为图片框创建 " + std::to_string(width) + " × " +
                              std::to_string(height) + " 像素的持久图像：内存不足");
    }
    // Replaced only once the new bitmap exists, so a failure leaves the old image as it was.
    bitmap_ = std::move(bitmap);

    const std::uint32_t pixel = background | 0xFF000000u;
    auto* pixels = reinterpret_cast<std::uint32_t*>(bitmap_.View().bits);
    // One run covers the whole image, since rows of 32-bit pixels need no padding.
    std::fill(pixels, pixels + static_cast<std::size_t>(width) * height, pixel);
}

void PersistentImage::Resize(QSize size, QRgb background) {
    if (IsEmpty()) {
        Begin(size, background);
        return;
    }
    const QSize old = Size();
    // Compared after the same clamping as in Begin, so asking for 0 × 0 keeps a 1 × 1 image.
    if (QSize(std::max(1, size.width()), std::max(1, size.height())) == old) {
        return;
    }
    PersistentImage resized;
    resized.Begin(size, background);
    // From 100 × 50 to 80 × 60, the left 80 columns survive and the bottom 10 rows stay
    // background.
    platform::BitBlt(resized.Hdc(), 0, 0, old.width(), old.height(), Hdc(), 0, 0,
                     platform::SRCCOPY);
    bitmap_ = std::move(resized.bitmap_);
}

void PersistentImage::Release() {
    bitmap_ = platform::MemoryBitmap();
}

void PersistentImage::MakeOpaque(QRect area) {
    const platform::BitmapView& view = bitmap_.View();
    const QRect clipped = area.intersected(QRect(0, 0, view.width, view.height));
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        std::uint8_t* pixel = view.Row(y) + 4 * clipped.left();
        for (int x = 0; x < clipped.width(); ++x, pixel += 4) {
            pixel[3] = 0xFF;
        }
    }
}

QImage PersistentImage::View() const {
    if (IsEmpty()) {
        return QImage();
    }
    const platform::BitmapView& view = bitmap_.View();
    return QImage(view.bits, view.width, view.height, view.stride, QImage::Format_RGB32);
}

}  // namespace forms::qt
