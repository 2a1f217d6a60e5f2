/*
 * Keeps a 32-bit image selected in a memory device context that lives as long as the image does.
 * Begin drops the old image first and sets the members only once every handle exists, so after a
 * throw the object is empty. Resize builds the new image in a temporary and swaps with it, so a
 * throw there leaves the old image whole.
 */
#include "forms/win32/persistent_image.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/error.h"

namespace forms::win32 {
namespace {

[[noreturn]] void Refuse(int width, int height) {
    throw platform::Error("内存不足，无法创建图片框的持久图像（" + std::to_string(width) + " × " +
                          std::to_string(height) + " 像素）");
}

}  // namespace

void PersistentImage::Begin(int width, int height, std::uint32_t background) {
    Release();
    width = std::max(width, 1);
    height = std::max(height, 1);
    const platform::BITMAPINFO info = platform::DibInfo(width, height, 32);
    const platform::HDC screen = platform::GetDC(0);
    const platform::HDC dc = platform::CreateCompatibleDC(screen);
    platform::ReleaseDC(0, screen);
    if (dc == 0) {
        Refuse(width, height);
    }
    void* bits = nullptr;
    const platform::HBITMAP bitmap =
        platform::CreateDIBSection(dc, &info, platform::DIB_RGB_COLORS, &bits, 0, 0);
    // SelectObject hands back the bitmap the context held before; Release needs it. Zero here
    // covers a failure of either call.
    const platform::HGDIOBJ stock = bitmap != 0 ? platform::SelectObject(dc, bitmap) : 0;
    if (stock == 0) {
        platform::DeleteDC(dc);
        if (bitmap != 0) {
            platform::DeleteObject(bitmap);
        }
        Refuse(width, height);
    }
    dc_ = dc;
    bitmap_ = bitmap;
    stock_ = stock;
    width_ = width;
    height_ = height;
    auto* const pixels = static_cast<std::uint32_t*>(bits);
    // Pixels of 4 bytes leave no padding between rows, so one run fills the image.
    std::fill(pixels, pixels + static_cast<std::size_t>(width_) * height_, background);
}

void PersistentImage::Resize(int width, int height, std::uint32_t background) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (IsEmpty() || (width == width_ && height == height_)) {
        return;
    }
    PersistentImage next;
    next.Begin(width, height, background);
    // From 100 x 80 to 120 x 60, 100 x 60 pixels are copied and the 20 new columns stay
    // `background`.
    platform::BitBlt(next.dc_, 0, 0, std::min(width, width_), std::min(height, height_), dc_, 0, 0,
                     platform::SRCCOPY);
    std::swap(dc_, next.dc_);
    std::swap(bitmap_, next.bitmap_);
    std::swap(stock_, next.stock_);
    std::swap(width_, next.width_);
    std::swap(height_, next.height_);
}

void PersistentImage::Release() {
    if (dc_ == 0) {
        return;
    }
    // A bitmap still selected into a device context cannot be deleted, so the earlier one goes
    // back first.
    platform::SelectObject(dc_, stock_);
    platform::DeleteDC(dc_);
    platform::DeleteObject(bitmap_);
    dc_ = 0;
    bitmap_ = 0;
    stock_ = 0;
    width_ = 0;
    height_ = 0;
}

}  // namespace forms::win32
