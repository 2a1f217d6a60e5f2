/*
 * Keeps a 32-bit bitmap that is made filled with one pixel value and can change size without
 * losing what still fits.
 */
#include "forms/common/persistent_image.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/error.h"

namespace forms {

void PersistentImage::Begin(int width, int height, std::uint32_t pixel) {
    width = std::max(1, width);
    height = std::max(1, height);
    // The old image goes first: both at once may not fit.
    Release();
    platform::MemoryBitmap bitmap(width, height, 32);
    // A failure here leaves the image empty, the old one being gone already.
    if (!bitmap.Created()) {
        throw platform::Error("无法为图片框创建 " + std::to_string(width) + " × " +
                              std::to_string(height) + " 像素的持久图像：内存不足");
    }
    bitmap_ = std::move(bitmap);
    auto* const pixels = reinterpret_cast<std::uint32_t*>(bitmap_.View().bits);
    std::fill(pixels, pixels + static_cast<std::size_t>(width) * height, pixel);
}

void PersistentImage::Resize(int width, int height, std::uint32_t pixel) {
    width = std::max(1, width);
    height = std::max(1, height);
    // An empty image stays empty: only Begin makes one.
    if (IsEmpty() || (width == Width() && height == Height())) {
        return;
    }
    PersistentImage resized;
    // Begins a separate object, so an error here leaves the present image whole.
    resized.Begin(width, height, pixel);
    // From 100 x 50 to 80 x 60, 80 x 50 pixels are copied and the lowest 10 rows keep the fill.
    platform::BitBlt(resized.Hdc(), 0, 0, std::min(width, Width()), std::min(height, Height()),
                     Hdc(), 0, 0, platform::SRCCOPY);
    bitmap_ = std::move(resized.bitmap_);
}

void PersistentImage::Release() {
    bitmap_ = platform::MemoryBitmap();
}

}  // namespace forms
