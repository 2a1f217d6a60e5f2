/*
 * Keeps bitmaps in ordinary memory and draws from one into another, handing out numbers as handles
 * for them and for device contexts. Both kinds of record live in one process-wide table without a
 * lock, so calls from several threads have to be serialised. A memory context starts on a shared
 * stock bitmap; the caller selects a DIB section into it and then blits between such contexts.
 * Apart from the stock one, a bitmap sits in at most one context at a time, and it has to leave
 * that context before DeleteObject accepts it.
 */
#include "platform/gdi.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#include "platform/linux/bitmap_view.h"

namespace platform {
namespace {

// The pixel memory comes from calloc, so it has to go back through free, not delete.
struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

// `memory` owns the pixels and `view.bits` only points at them; for the stock bitmap `memory`
// stays null. `selectedInto` is the context that holds the bitmap, or 0, and stays 0 for the stock
// bitmap, which many contexts share.
struct Bitmap {
    BitmapView view;
    std::unique_ptr<std::uint8_t, FreeDeleter> memory;
    HDC selectedInto = 0;
    bool stock = false;
};

// A memory context has a bitmap in `selected` from its creation on; a screen context keeps 0
// there.
struct DeviceContext {
    bool screen = false;
    HBITMAP selected = 0;
};

// The stock bitmap's view points into `stockPixels`, so a table in use must not be copied or
// moved. Pointers to map entries survive insertions and end only when their entry is erased.
struct Table {
    std::unordered_map<HANDLE, DeviceContext> dcs;
    std::unordered_map<HANDLE, Bitmap> bitmaps;
    HANDLE next = 0x100;
    HBITMAP stockBitmap = 0;
    std::size_t dibLimit = 0;
    std::uint8_t stockPixels[4] = {0, 0, 0, 0};  // one black monochrome pixel, row padded

    // Contexts and bitmaps share one number range, so a handle can never name both. The first
    // handle is 0x101; after the largest value the search goes on from 0x100, skipping numbers
    // still in use, and so never gives out 0, which means failure.
    HANDLE NewHandle() {
        for (;;) {
            next = next == std::numeric_limits<HANDLE>::max() ? 0x100 : next + 1;
            if (!dcs.contains(next) && !bitmaps.contains(next)) {
                return next;
            }
        }
    }

    HBITMAP Stock() {
        if (stockBitmap == 0) {
            stockBitmap = NewHandle();
            Bitmap& b = bitmaps[stockBitmap];
            b.view = BitmapView{stockPixels, 1, 1, 1, 4, true};
            b.stock = true;
        }
        return stockBitmap;
    }
};

Table& TheTable() {
    static Table t;
    return t;
}

DeviceContext* FindDc(HDC dc) {
    auto it = TheTable().dcs.find(dc);
    return it == TheTable().dcs.end() ? nullptr : &it->second;
}

Bitmap* FindBitmap(HBITMAP bitmap) {
    auto it = TheTable().bitmaps.find(bitmap);
    return it == TheTable().bitmaps.end() ? nullptr : &it->second;
}

// One pixel as four bytes: blue, green, red and the fourth (0 where the format has none).
struct Pixel {
    std::uint8_t b[4];
};

// `row` is the start of the pixel's row. In a monochrome row the leftmost pixel is the highest
// bit: x = 10 reads byte 1 and shifts it right by 5, which leaves bit 0x20.
Pixel ReadPixel(const BitmapView& v, const std::uint8_t* row, int x) {
    switch (v.bitsPerPixel) {
        case 32: {
            const std::uint8_t* p = row + 4 * x;
            return {{p[0], p[1], p[2], p[3]}};
        }
        case 24: {
            const std::uint8_t* p = row + 3 * x;
            return {{p[0], p[1], p[2], 0}};
        }
        default: {  // 1 bit: 0 is black, 1 is white
            const bool set = (row[x >> 3] >> (7 - (x & 7))) & 1;
            const std::uint8_t c = set ? 0xFF : 0x00;
            return {{c, c, c, 0}};
        }
    }
}

void WritePixel(const BitmapView& v, std::uint8_t* row, int x, const Pixel& px) {
    switch (v.bitsPerPixel) {
        case 32:
            std::memcpy(row + 4 * x, px.b, 4);
            break;
        case 24:
            std::memcpy(row + 3 * x, px.b, 3);
            break;
        default: {
            // As on Windows, a colour pixel becomes white in a monochrome bitmap exactly when
            // it matches the background colour, which is white here.
            const bool white = px.b[0] == 0xFF && px.b[1] == 0xFF && px.b[2] == 0xFF;
            // The mask limits the change to one bit, so the seven neighbours in the byte keep
            // their values.
            const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = white ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
            break;
        }
    }
}

// The copies the picture box's persistent image and the image buffer make between them: the
// same as the general loop below with SRCCOPY, without the detour through Pixel.
void CopyRow24To32(const std::uint8_t* src, std::uint8_t* dst, int width) {
    for (int i = 0; i < width; ++i, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 0;
    }
}

void CopyRow32To24(const std::uint8_t* src, std::uint8_t* dst, int width) {
    for (int i = 0; i < width; ++i, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

using RopFn = std::uint8_t (*)(std::uint8_t s, std::uint8_t d);

// Each function combines one source byte `s` with one destination byte `d`; SRCERASE with s = 0xF0
// and d = 0x3C gives 0xF0 & 0xC3 = 0xC0. An unlisted code yields null, which makes BitBlt fail.
RopFn RopFunction(std::uint32_t rop) {
    switch (rop) {
        case SRCCOPY:
            return [](std::uint8_t s, std::uint8_t) { return s; };
        case SRCPAINT:
            return [](std::uint8_t s, std::uint8_t d) { return static_cast<std::uint8_t>(s | d); };
        case SRCAND:
            return [](std::uint8_t s, std::uint8_t d) { return static_cast<std::uint8_t>(s & d); };
        case SRCINVERT:
            return [](std::uint8_t s, std::uint8_t d) { return static_cast<std::uint8_t>(s ^ d); };
        case SRCERASE:
            return [](std::uint8_t s, std::uint8_t d) { return static_cast<std::uint8_t>(s & ~d); };
        case NOTSRCCOPY:
            return [](std::uint8_t s, std::uint8_t) { return static_cast<std::uint8_t>(~s); };
        case NOTSRCERASE:
            return
                [](std::uint8_t s, std::uint8_t d) { return static_cast<std::uint8_t>(~(s | d)); };
        case MERGEPAINT:
            return [](std::uint8_t s, std::uint8_t d) { return static_cast<std::uint8_t>(~s | d); };
        case DSTINVERT:
            return [](std::uint8_t, std::uint8_t d) { return static_cast<std::uint8_t>(~d); };
        case BLACKNESS:
            return [](std::uint8_t, std::uint8_t) { return std::uint8_t{0}; };
        case WHITENESS:
            return [](std::uint8_t, std::uint8_t) { return std::uint8_t{0xFF}; };
        default:
            return nullptr;
    }
}

// Has to agree with RopFunction: these three operations ignore `s`, so BitBlt accepts them without
// a valid source context. Another operation that ignores its source would have to be listed here
// too.
bool UsesSource(std::uint32_t rop) {
    return rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT;
}

}  // namespace

// Only the screen, window 0, has a context here. It serves as a reference for CreateCompatibleDC
// and goes back through ReleaseDC, since DeleteDC refuses it.
HDC GetDC(HWND hwnd) {
    if (hwnd != 0) {
        return 0;
    }
    const HDC dc = TheTable().NewHandle();
    TheTable().dcs[dc] = DeviceContext{true, 0};
    return dc;
}

int ReleaseDC(HWND hwnd, HDC dc) {
    DeviceContext* d = FindDc(dc);
    if (hwnd != 0 || d == nullptr || !d->screen) {
        return 0;
    }
    TheTable().dcs.erase(dc);
    return 1;
}

// `dc` is only checked to be 0 or a live context; nothing of it is copied. The stock bitmap is
// selected at once, so SelectObject has a previous object to return.
HDC CreateCompatibleDC(HDC dc) {
    if (dc != 0 && FindDc(dc) == nullptr) {
        return 0;
    }
    Table& t = TheTable();
    const HBITMAP stock = t.Stock();
    const HDC memory = t.NewHandle();
    t.dcs[memory] = DeviceContext{false, stock};
    return memory;
}

// `*bits` is cleared before any check, so every failure leaves it null. On success it points at
// zeroed pixels that the table owns, valid until DeleteObject is called for the returned handle.
HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, std::uint32_t usage, void** bits,
                         HANDLE section, std::uint32_t offset) {
    if (bits != nullptr) {
        *bits = nullptr;
    }
    if (info == nullptr || bits == nullptr || usage != DIB_RGB_COLORS || section != 0 ||
        offset != 0) {
        return 0;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The lowest 32-bit height is refused because its magnitude, 2147483648, would not fit the
    // view's int height.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB ||
        (h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == std::numeric_limits<std::int32_t>::min()) {
        return 0;
    }
    const std::int64_t width = h.biWidth;
    const std::int64_t height = h.biHeight < 0 ? -std::int64_t{h.biHeight} : h.biHeight;
    const std::int64_t stride = DibRowBytes(width, h.biBitCount);
    const std::int64_t size = stride * height;
    if (stride > std::numeric_limits<std::int32_t>::max() ||
        size > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    Table& t = TheTable();
    if (t.dibLimit != 0 && static_cast<std::size_t>(size) > t.dibLimit) {
        return 0;
    }
    auto* memory = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1));
    if (memory == nullptr) {
        return 0;
    }
    const HBITMAP handle = t.NewHandle();
    Bitmap& b = t.bitmaps[handle];
    b.memory.reset(memory);
    // The sign of the height moves into `topDown`: biHeight = -20 gives height 20 with the top row
    // first in memory, and 20 gives the same height with the bottom row first.
    b.view = BitmapView{memory,       static_cast<int>(width),  static_cast<int>(height),
                        h.biBitCount, static_cast<int>(stride), h.biHeight < 0};
    *bits = memory;
    return handle;
}

// Returns the bitmap that was selected before, so that the caller can select it again when done,
// or 0 with nothing changed on failure. A bitmap held by another context is refused, which keeps
// `selectedInto` a single handle.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* d = FindDc(dc);
    Bitmap* b = FindBitmap(object);
    if (d == nullptr || d->screen || b == nullptr) {
        return 0;
    }
    // Without this early return, reselecting the current bitmap would be refused below, as it
    // already counts as selected.
    if (d->selected == object) {
        return object;
    }
    if (!b->stock && b->selectedInto != 0) {
        return 0;
    }
    const HBITMAP previous = d->selected;
    if (Bitmap* old = FindBitmap(previous); old != nullptr && !old->stock) {
        old->selectedInto = 0;
    }
    d->selected = object;
    if (!b->stock) {
        b->selectedInto = dc;
    }
    return previous;
}

bool DeleteDC(HDC dc) {
    DeviceContext* d = FindDc(dc);
    if (d == nullptr || d->screen) {
        return false;
    }
    // The bitmap outlives its context; clearing the link lets it be selected elsewhere or deleted.
    if (Bitmap* b = FindBitmap(d->selected); b != nullptr && !b->stock) {
        b->selectedInto = 0;
    }
    TheTable().dcs.erase(dc);
    return true;
}

// Refusing a selected bitmap keeps a context's `selected` from naming an erased entry.
bool DeleteObject(HGDIOBJ object) {
    Bitmap* b = FindBitmap(object);
    if (b == nullptr || b->stock || b->selectedInto != 0) {
        return false;
    }
    TheTable().bitmaps.erase(object);
    return true;
}

// The operation and the handles are checked before the size, so an invalid context fails even for
// an empty rectangle, while an empty or fully clipped one succeeds without drawing.
bool BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, std::uint32_t rop) {
    const RopFn op = RopFunction(rop);
    BitmapView d;
    if (op == nullptr || !SelectedBitmap(dst, d)) {
        return false;
    }
    const bool readsSource = UsesSource(rop);
    BitmapView s;
    if (readsSource && !SelectedBitmap(src, s)) {
        return false;
    }
    if (cx <= 0 || cy <= 0) {
        return true;
    }
    // Clip in 64 bits so that no coordinate can overflow.
    std::int64_t dx0 = x, dy0 = y, sx0 = sx, sy0 = sy, w = cx, h = cy;
    // Cuts one axis to 0..limit and moves the other bitmap's start along with it. With x = -3, sx
    // = 0, cx = 10 and a destination 8 wide, it leaves dx0 = 0, sx0 = 3, w = 7. An extent of zero
    // or less means nothing is left.
    auto clip = [](std::int64_t& start, std::int64_t& other, std::int64_t& extent,
                   std::int64_t limit) {
        if (start < 0) {
            extent += start;
            other -= start;
            start = 0;
        }
        if (start + extent > limit) {
            extent = limit - start;
        }
    };
    clip(dx0, sx0, w, d.width);
    clip(dy0, sy0, h, d.height);
    if (readsSource) {
        clip(sx0, dx0, w, s.width);
        clip(sy0, dy0, h, s.height);
    }
    if (w <= 0 || h <= 0) {
        return true;
    }
    const int width = static_cast<int>(w);
    // Within one bitmap the copy runs from the far end when the destination lies beyond the
    // source, so that no source pixel is overwritten before it is read.
    const bool sameBitmap = readsSource && s.bits == d.bits;
    // Moving three rows from 0 down to 1 writes row 3 from row 2, then 2 from 1, then 1 from 0.
    const bool rowsBackwards = sameBitmap && dy0 > sy0;
    const bool pixelsBackwards = sameBitmap && dx0 > sx0;
    for (std::int64_t step = 0; step < h; ++step) {
        const std::int64_t row = rowsBackwards ? h - 1 - step : step;
        std::uint8_t* drow = d.Row(static_cast<int>(dy0 + row));
        // Equal formats of whole bytes are copied as a block. The ranges can overlap within one
        // row, which memmove allows; the row order above takes care of the rest.
        if (rop == SRCCOPY && s.bitsPerPixel == d.bitsPerPixel && d.bitsPerPixel != 1) {
            const int bytes = d.bitsPerPixel / 8;
            std::memmove(drow + bytes * dx0, s.Row(static_cast<int>(sy0 + row)) + bytes * sx0,
                         static_cast<std::size_t>(bytes) * width);
            continue;
        }
        const std::uint8_t* srow = readsSource ? s.Row(static_cast<int>(sy0 + row)) : nullptr;
        if (rop == SRCCOPY && s.bitsPerPixel == 24 && d.bitsPerPixel == 32) {
            CopyRow24To32(srow + 3 * sx0, drow + 4 * dx0, width);
            continue;
        }
        if (rop == SRCCOPY && s.bitsPerPixel == 32 && d.bitsPerPixel == 24) {
            CopyRow32To24(srow + 4 * sx0, drow + 3 * dx0, width);
            continue;
        }
        for (int k = 0; k < width; ++k) {
            const int i = pixelsBackwards ? width - 1 - k : k;
            const int dxi = static_cast<int>(dx0) + i;
            const Pixel dp = ReadPixel(d, drow, dxi);
            const Pixel sp =
                readsSource ? ReadPixel(s, srow, static_cast<int>(sx0) + i) : Pixel{{0, 0, 0, 0}};
            Pixel out;
            // The fourth byte goes through the operation too: a 24-bit source supplies 0 for it,
            // and a 24-bit destination drops the result.
            for (int c = 0; c < 4; ++c) {
                out.b[c] = op(sp.b[c], dp.b[c]);
            }
            WritePixel(d, drow, dxi, out);
        }
    }
    return true;
}

// The view is a copy that does not own the pixels, so its `bits` must not be used once the bitmap
// is deleted.
bool SelectedBitmap(HDC dc, BitmapView& view) {
    const DeviceContext* d = FindDc(dc);
    if (d == nullptr || d->screen) {
        return false;
    }
    const Bitmap* b = FindBitmap(d->selected);
    if (b == nullptr) {
        return false;
    }
    view = b->view;
    return true;
}

bool BitmapOf(HBITMAP bitmap, BitmapView& view) {
    const Bitmap* b = FindBitmap(bitmap);
    if (b == nullptr) {
        return false;
    }
    view = b->view;
    return true;
}

bool IsDeviceContext(HDC dc) {
    return FindDc(dc) != nullptr;
}

// The stock bitmap is left out because it is never deleted. One memory context and one DIB section
// count as 1 + 2 - 1 = 2.
std::size_t LiveGdiObjects() {
    const Table& t = TheTable();
    return t.dcs.size() + t.bitmaps.size() - (t.stockBitmap != 0 ? 1 : 0);
}

void SetDibAllocationLimitForTesting(std::size_t bytes) {
    TheTable().dibLimit = bytes;
}

}  // namespace platform
