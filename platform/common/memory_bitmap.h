// A device-independent bitmap kept selected into a memory device context of its own; both are
// given back when it goes. For code that wants a bitmap to draw into and read from, without
// handling the GDI calls itself.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/common/bitmap_view.h"
#include "platform/gdi.h"

namespace platform {

class MemoryBitmap {
  public:
    // No bitmap: Created() is false and Dc() is 0.
    MemoryBitmap() = default;
    // A zeroed bitmap of 24 or 32 bits a pixel, rows top-down unless `bottomUp`. When the bitmap
    // or its device context cannot be had, Created() is false and nothing is held.
    MemoryBitmap(int width, int height, int bitsPerPixel, bool bottomUp = false);
    MemoryBitmap(MemoryBitmap&& other) noexcept { Swap(other); }
    MemoryBitmap& operator=(MemoryBitmap&& other) noexcept {
        MemoryBitmap gone(std::move(other));
        Swap(gone);
        return *this;
    }
    ~MemoryBitmap();

    bool Created() const { return bitmap_ != 0; }
    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }
    // The bitmap's memory and layout; all zero when there is none.
    const BitmapView& View() const { return view_; }

  private:
    void Swap(MemoryBitmap& other) noexcept;

    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ stockBitmap_ = 0;
    BitmapView view_;
};

}  // namespace platform
