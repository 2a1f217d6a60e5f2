// What lies behind a bitmap's handle: its memory and layout, which both GDIs (platform/soft's and
// the Win32 one) answer. For the ports' code that draws into bitmaps itself (the picture object,
// the picture box's persistent image) and for tests that look at pixels; code above the
// platform never sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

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

// The layout of the DIB section that CreateDIBSection makes for the header `h`, `bits` still
// null, on either platform; nothing for a header it does not take (see platform/gdi.h): other
// than 24 or 32 bits a pixel, BI_RGB and one plane, a width that is not positive, a zero height,
// or a row or pixel memory beyond 2^31 - 1 bytes.
inline std::optional<BitmapView> DibSectionLayout(const BITMAPINFOHEADER& h) {
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB ||
        (h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    const std::int64_t height = h.biHeight < 0 ? -std::int64_t{h.biHeight} : h.biHeight;
    const std::int64_t stride = DibRowBytes(h.biWidth, h.biBitCount);
    if (stride > std::numeric_limits<std::int32_t>::max() ||
        stride * height > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return BitmapView{.width = h.biWidth,
                      .height = static_cast<int>(height),
                      .bitsPerPixel = h.biBitCount,
                      .stride = static_cast<int>(stride),
                      .topDown = h.biHeight < 0};
}

// The bytes of a DIB section's pixel memory: every stored row.
inline std::size_t DibSectionBytes(const BitmapView& layout) {
    return static_cast<std::size_t>(layout.stride) * static_cast<std::size_t>(layout.height);
}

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
