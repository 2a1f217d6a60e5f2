// The GDI calls the image buffer and the picture box need: device contexts, device-independent
// bitmaps and BitBlt, with the Windows types and constants they take. Each platform implements
// them (platform/soft: a handle table of our own). Everything runs on the user-interface
// thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Handles are 32-bit signed integers handed out by one table; 0 is "none".
using HANDLE = std::int32_t;
using HDC = HANDLE;
using HBITMAP = HANDLE;
using HGDIOBJ = HANDLE;
using HWND = HANDLE;

struct BITMAPINFOHEADER {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // negative: rows top-down
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t DIB_RGB_COLORS = 0;

// The bytes of one stored row of a DIB of `width` pixels at `bitsPerPixel` (24 or 32): rows are
// padded to a multiple of 4 bytes. In 64 bits, so that callers can check it against their own
// limits before they use it.
inline constexpr std::int64_t DibRowBytes(std::int64_t width, int bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// The header of an uncompressed DIB of 24 or 32 bits a pixel, rows top-down unless `bottomUp`,
// with biSizeImage its pixel memory. The caller has checked that the size fits.
inline BITMAPINFO DibInfo(std::int32_t width, std::int32_t height, int bitsPerPixel,
                          bool bottomUp = false) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<std::uint16_t>(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<std::uint32_t>(DibRowBytes(width, bitsPerPixel) *
                                                            (height < 0 ? -height : height));
    return info;
}

// Raster operations that combine source (S) and destination (D) only.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;      // S
inline constexpr std::uint32_t SRCPAINT = 0x00EE0086;     // S | D
inline constexpr std::uint32_t SRCAND = 0x008800C6;       // S & D
inline constexpr std::uint32_t SRCINVERT = 0x00660046;    // S ^ D
inline constexpr std::uint32_t SRCERASE = 0x00440328;     // S & ~D
inline constexpr std::uint32_t NOTSRCCOPY = 0x00330008;   // ~S
inline constexpr std::uint32_t NOTSRCERASE = 0x001100A6;  // ~(S | D)
inline constexpr std::uint32_t MERGEPAINT = 0x00BB0226;   // ~S | D
inline constexpr std::uint32_t DSTINVERT = 0x00550009;    // ~D
inline constexpr std::uint32_t BLACKNESS = 0x00000042;    // 0
inline constexpr std::uint32_t WHITENESS = 0x00FF0062;    // 1

// The screen's device context (32 bits a pixel). `hwnd` must be 0: there are no windows at
// this level. Every GetDC is paired with a ReleaseDC; until then the context is a live object.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// A memory device context. Like on Windows it starts out holding a 1 x 1 monochrome stock
// bitmap, which SelectObject hands back when another bitmap is selected. Returns 0 when `dc`
// is neither 0 nor a valid device context.
HDC CreateCompatibleDC(HDC dc);

// A device-independent bitmap of 24 or 32 bits a pixel (BI_RGB), rows padded to 4 bytes,
// top-down for a negative biHeight and bottom-up for a positive one. Its pixels start zeroed.
// Returns 0 and sets *bits to null for a header it does not take, for a size whose pixel memory
// would not fit in 2^31 - 1 bytes, and when the memory cannot be had. `dc` is not used (it
// matters for palette colours only), `section` must be 0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, std::uint32_t usage, void** bits,
                         HANDLE section, std::uint32_t offset);

// Selects `bitmap` into the memory device context `dc` and returns the bitmap it replaces,
// or 0 on failure: an invalid context or bitmap, a screen context, or a bitmap that is already
// selected into another context (a bitmap lives in one context at a time).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ bitmap);

// Deletes a memory device context; the bitmap it holds is deselected, not deleted.
bool DeleteDC(HDC dc);

// Deletes a bitmap. A bitmap that is still selected into a device context is refused (false)
// and kept, as Windows does; so is the stock bitmap, which is never deleted.
bool DeleteObject(HGDIOBJ object);

// Copies the cx x cy rectangle at (sx, sy) of the bitmap in `src` to (x, y) of the bitmap in
// `dst`, combining the pixels with the raster operation `rop`. Both rectangles are clipped to
// their bitmaps together, so that only pixels that exist on both sides are touched. Works
// between bitmaps of 1, 24 and 32 bits a pixel in any direction; the fourth byte of a 32-bit
// pixel takes part in the operation, with 0 standing in for a source that has none.
// BLACKNESS, WHITENESS and DSTINVERT do not read the source, and `src` may then be 0.
// A zero or negative extent is an empty rectangle: nothing is drawn and the call succeeds.
// Fails (false) on an invalid device context, a context that holds no bitmap of its own (the
// screen's), and an unknown raster operation.
bool BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, std::uint32_t rop);

// Live objects in the table: device contexts (memory and screen) and bitmaps, the stock
// bitmap not counted. Leak tests compare it before and after.
std::size_t LiveGdiObjects();

}  // namespace platform
