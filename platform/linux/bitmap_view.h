// What lies behind a handle of the Linux GDI: a bitmap's memory and layout. For the code of this
// platform that draws into bitmaps itself (the picture object, the picture box's persistent
// image) and for tests that look at pixels; code above the platform never sees it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi.h"

namespace platform {

// What a device context's selected bitmap looks like in memory. `Row(y)` is the start of the
// picture's row y counted from the top, whichever way the bitmap is stored.
struct BitmapView {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;  // bytes a stored row
    bool topDown = true;

    std::uint8_t* Row(int y) const {
        const int stored = topDown ? y : height - 1 - y;
        return bits + static_cast<std::ptrdiff_t>(stored) * stride;
    }
};

// The bitmap selected into a memory device context; false when `dc` is not one.
bool SelectedBitmap(HDC dc, BitmapView& view);
// The bitmap behind a bitmap handle; false when `bitmap` is not one.
bool BitmapOf(HBITMAP bitmap, BitmapView& view);
// True for a handle of a live device context.
bool IsDeviceContext(HDC dc);

// Tests only: the largest pixel memory that CreateDIBSection will allocate, to make it fail
// on purpose; 0 restores the default (no limit of our own).
void SetDibAllocationLimitForTesting(std::size_t bytes);
// Tests only: while true, CreateCompatibleDC makes no device context and returns 0.
void RefuseMemoryDcsForTesting(bool refuse);

}  // namespace platform
