/*
 * Pairs a DIB section with a memory device context, taking both or neither, and gives them back in
 * the order GDI demands.
 */
#include "platform/common/memory_bitmap.h"

#include <utility>

namespace platform {

MemoryBitmap::MemoryBitmap(int width, int height, int bitsPerPixel, bool bottomUp) {
    const BITMAPINFO info = DibInfo(width, height, bitsPerPixel, bottomUp);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    if (bitmap == 0) {
        return;
    }
    const HDC dc = CreateCompatibleDC(0);
    if (dc == 0) {
        DeleteObject(bitmap);  // selected nowhere, it would never be given back
        return;
    }
    // Members are set only once both handles exist, so after a failure the destructor finds dc_ 0
    // and does nothing.
    bitmap_ = bitmap;
    dc_ = dc;
    stockBitmap_ = SelectObject(dc_, bitmap_);
    SelectedBitmap(dc_, view_);
}

MemoryBitmap::~MemoryBitmap() {
    if (dc_ == 0) {
        return;
    }
    // DeleteObject refuses a bitmap that is still selected, so the stock bitmap goes back in
    // first.
    SelectObject(dc_, stockBitmap_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

void MemoryBitmap::Swap(MemoryBitmap& other) noexcept {
    std::swap(dc_, other.dc_);
    std::swap(bitmap_, other.bitmap_);
    std::swap(stockBitmap_, other.stockBitmap_);
    std::swap(view_, other.view_);
}

}  // namespace platform
