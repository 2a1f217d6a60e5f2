// A DIB section selected into a memory device context, given back when the surface goes, for
// tests that draw into a bitmap and read the result.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/common/memory_bitmap.h"
#include "platform/gdi.h"

namespace testsupport {

class DibSurface {
  public:
    // Rows top-down, or bottom-up when `bottomUp`; every byte starts as `fill`.
    DibSurface(int width, int height, int bitsPerPixel, std::uint8_t fill = 0,
               bool bottomUp = false)
        : bitmap_(width, height, bitsPerPixel, bottomUp) {
        std::memset(bitmap_.View().bits, fill,
                    static_cast<std::size_t>(bitmap_.View().stride) * height);
    }

    platform::HDC Dc() const { return bitmap_.Dc(); }
    // The bytes of pixel (x, y), y counted from the top.
    std::uint8_t* At(int x, int y) const {
        const platform::BitmapView& view = bitmap_.View();
        return view.Row(y) + x * (view.bitsPerPixel / 8);
    }

  private:
    platform::MemoryBitmap bitmap_;
};

}  // namespace testsupport
