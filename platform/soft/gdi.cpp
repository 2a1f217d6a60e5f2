#include "platform/gdi.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/common/bitmap_view.h"
#include "platform/soft/pixel_rows.h"

namespace platform {
namespace {

struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

using Memory = std::unique_ptr<std::uint8_t, FreeDeleter>;

// Smaller pixel memory comes back from the C library's heap, already in cache.
constexpr std::size_t kLeastSpareBytes = std::size_t{1} << 20;

struct Bitmap {
    BitmapView view;
    Memory memory;
    HDC selectedInto = 0;
    bool stock = false;
};

struct DeviceContext {
    bool screen = false;
    HBITMAP selected = 0;
};

struct Table {
    std::unordered_map<HANDLE, DeviceContext> dcs;
    std::unordered_map<HANDLE, Bitmap> bitmaps;
    HANDLE next = 0x100;
    HBITMAP stockBitmap = 0;
    std::size_t dibLimit = 0;
    bool refuseMemoryDcs = false;  // tests only
    // The pixel memory of the large bitmap deleted last, kept for a new one of the same size.
    // Each press of the window's button deletes the image buffer's bitmap and creates one of
    // the same size at once: fresh memory from the system would be zero pages that fault on
    // first touch (a quarter of a second for 8192 x 8192 pixels), where this is cleared in
    // cache. A new bitmap of another size gives it back first, so that no more memory is held
    // than while the old bitmap lived.
    Memory spare;
    std::size_t spareBytes = 0;
    std::uint8_t stockPixels[4] = {0, 0, 0, 0};  // one black monochrome pixel, row padded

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
            const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = white ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
            break;
        }
    }
}

using RopFn = std::uint8_t (*)(std::uint8_t s, std::uint8_t d);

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

// The rectangles of a BitBlt: destination at (dx, dy), source at (sx, sy), in 64 bits so that
// no coordinate can overflow.
struct Blit {
    std::int64_t dx, dy, sx, sy, width, height;
};

// Cuts `extent` so that [start, start + extent) lies in [0, limit), moving `other`, the same
// edge on the other side, along with `start`.
void ClipAxis(std::int64_t& start, std::int64_t& other, std::int64_t& extent, std::int64_t limit) {
    if (start < 0) {
        extent += start;
        other -= start;
        start = 0;
    }
    if (start + extent > limit) {
        extent = limit - start;
    }
}

// Both rectangles clipped to their bitmaps together: to the destination's, then to the
// source's when there is one.
Blit Clipped(Blit b, const BitmapView& d, const BitmapView* s) {
    ClipAxis(b.dx, b.sx, b.width, d.width);
    ClipAxis(b.dy, b.sy, b.height, d.height);
    if (s != nullptr) {
        ClipAxis(b.sx, b.dx, b.width, s->width);
        ClipAxis(b.sy, b.dy, b.height, s->height);
    }
    return b;
}

constexpr int kBitsPerByte = 8;

// The bytes of a row before pixel x of a 24- or 32-bit bitmap.
std::ptrdiff_t BytesBefore(const BitmapView& v, std::int64_t x) {
    return static_cast<std::ptrdiff_t>(x) * (v.bitsPerPixel / kBitsPerByte);
}

// The SRCCOPY rows the image buffer and the picture box's persistent image copy between them,
// without the detour through Pixel: the same bytes as CombineRow. memmove between bitmaps of
// one format, as a copy within one bitmap may overlap; bitmaps of two formats are two bitmaps.
using RowCopy = void (*)(const std::uint8_t* src, std::uint8_t* dst, int pixels);

void MoveRow24(const std::uint8_t* src, std::uint8_t* dst, int pixels) {
    std::memmove(dst, src, 3 * static_cast<std::size_t>(pixels));
}

void MoveRow32(const std::uint8_t* src, std::uint8_t* dst, int pixels) {
    std::memmove(dst, src, 4 * static_cast<std::size_t>(pixels));
}

RowCopy RowCopyFor(const BitmapView& s, const BitmapView& d) {
    if (s.bitsPerPixel == 24) {
        return d.bitsPerPixel == 24 ? MoveRow24 : d.bitsPerPixel == 32 ? CopyRow24To32 : nullptr;
    }
    if (s.bitsPerPixel == 32) {
        return d.bitsPerPixel == 32 ? MoveRow32 : d.bitsPerPixel == 24 ? CopyRow32To24 : nullptr;
    }
    return nullptr;
}

// One row pixel by pixel through the raster operation, from the far end when `backwards`.
// `srow` is null for an operation that does not read the source.
void CombineRow(RopFn op, const BitmapView& s, const std::uint8_t* srow, int sx,
                const BitmapView& d, std::uint8_t* drow, int dx, int width, bool backwards) {
    for (int k = 0; k < width; ++k) {
        const int i = backwards ? width - 1 - k : k;
        const Pixel dp = ReadPixel(d, drow, dx + i);
        const Pixel sp = srow != nullptr ? ReadPixel(s, srow, sx + i) : Pixel{{0, 0, 0, 0}};
        Pixel out;
        for (int c = 0; c < 4; ++c) {
            out.b[c] = op(sp.b[c], dp.b[c]);
        }
        WritePixel(d, drow, dx + i, out);
    }
}

bool UsesSource(std::uint32_t rop) {
    return rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT;
}

}  // namespace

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

HDC CreateCompatibleDC(HDC dc) {
    Table& t = TheTable();
    if (t.refuseMemoryDcs || (dc != 0 && FindDc(dc) == nullptr)) {
        return 0;
    }
    const HBITMAP stock = t.Stock();
    const HDC memory = t.NewHandle();
    t.dcs[memory] = DeviceContext{false, stock};
    return memory;
}

HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, std::uint32_t usage, void** bits,
                         HANDLE section, std::uint32_t offset) {
    if (bits != nullptr) {
        *bits = nullptr;
    }
    if (info == nullptr || bits == nullptr || usage != DIB_RGB_COLORS || section != 0 ||
        offset != 0) {
        return 0;
    }
    const std::optional<BitmapView> layout = DibSectionLayout(info->bmiHeader);
    if (!layout) {
        return 0;
    }
    Table& t = TheTable();
    const std::size_t bytes = DibSectionBytes(*layout);
    if (t.dibLimit != 0 && bytes > t.dibLimit) {
        return 0;
    }
    Memory memory;
    if (t.spare && t.spareBytes == bytes) {
        memory = std::move(t.spare);
        std::memset(memory.get(), 0, bytes);
    } else {
        t.spare.reset();
        memory.reset(static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
    }
    if (!memory) {
        return 0;
    }
    const HBITMAP handle = t.NewHandle();
    Bitmap& b = t.bitmaps[handle];
    b.memory = std::move(memory);
    b.view = *layout;
    b.view.bits = b.memory.get();
    *bits = b.memory.get();
    return handle;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* d = FindDc(dc);
    Bitmap* b = FindBitmap(object);
    if (d == nullptr || d->screen || b == nullptr) {
        return 0;
    }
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
    if (Bitmap* b = FindBitmap(d->selected); b != nullptr && !b->stock) {
        b->selectedInto = 0;
    }
    TheTable().dcs.erase(dc);
    return true;
}

bool DeleteObject(HGDIOBJ object) {
    Bitmap* b = FindBitmap(object);
    if (b == nullptr || b->stock || b->selectedInto != 0) {
        return false;
    }
    Table& t = TheTable();
    if (const std::size_t bytes = DibSectionBytes(b->view); bytes >= kLeastSpareBytes) {
        t.spare = std::move(b->memory);
        t.spareBytes = bytes;
    }
    t.bitmaps.erase(object);
    return true;
}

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
    const Blit blit = Clipped({x, y, sx, sy, cx, cy}, d, readsSource ? &s : nullptr);
    if (blit.width <= 0 || blit.height <= 0) {
        return true;
    }
    // Within one bitmap the copy runs from the far end when the destination lies beyond the
    // source, so that no source pixel is overwritten before it is read.
    const bool sameBitmap = readsSource && s.bits == d.bits;
    const bool rowsBackwards = sameBitmap && blit.dy > blit.sy;
    const bool pixelsBackwards = sameBitmap && blit.dx > blit.sx;
    const RowCopy copy = readsSource && rop == SRCCOPY ? RowCopyFor(s, d) : nullptr;
    const int width = static_cast<int>(blit.width);
    for (std::int64_t step = 0; step < blit.height; ++step) {
        const std::int64_t row = rowsBackwards ? blit.height - 1 - step : step;
        std::uint8_t* drow = d.Row(static_cast<int>(blit.dy + row));
        const std::uint8_t* srow = readsSource ? s.Row(static_cast<int>(blit.sy + row)) : nullptr;
        if (copy != nullptr) {
            copy(srow + BytesBefore(s, blit.sx), drow + BytesBefore(d, blit.dx), width);
        } else {
            CombineRow(op, s, srow, static_cast<int>(blit.sx), d, drow, static_cast<int>(blit.dx),
                       width, pixelsBackwards);
        }
    }
    return true;
}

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

std::size_t LiveGdiObjects() {
    const Table& t = TheTable();
    return t.dcs.size() + t.bitmaps.size() - (t.stockBitmap != 0 ? 1 : 0);
}

void SetDibAllocationLimitForTesting(std::size_t bytes) {
    TheTable().dibLimit = bytes;
}

void RefuseMemoryDcsForTesting(bool refuse) {
    TheTable().refuseMemoryDcs = refuse;
}

}  // namespace platform
