// The platform layer's GDI on Windows: the system's own calls, with a record of every device
// context and bitmap this program creates through them, for two things the system does not
// give back reliably: the live-object count the leak tests read (GetGuiResources counts every
// GDI object of the process, and is a stub under Wine) and where a bitmap is selected, so that
// DeleteObject refuses a selected bitmap as Windows documents even where the system would
// accept it (Wine deletes it later).
//
// It also answers what lies behind a handle (platform/common/bitmap_view.h: the same questions
// the Linux stand-ins answer), for the pixel picture and the tests, which read and write a
// DIB section's memory themselves.
#include <cstddef>
#include <optional>
#include <unordered_map>

#include "platform/common/bitmap_view.h"
#include "platform/gdi.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace platform {
namespace {

using win32::FromSystem;
using win32::ToSystem;

struct DeviceContext {
    bool screen = false;
    HWND window = 0;
    HBITMAP selected = 0;  // 0 while the context holds a bitmap not made here (its stock one)
};

struct Bitmap {
    BitmapView view;
    HDC selectedInto = 0;
};

struct Table {
    std::unordered_map<HANDLE, DeviceContext> dcs;
    std::unordered_map<HANDLE, Bitmap> bitmaps;
    std::size_t dibLimit = 0;
    bool refuseMemoryDcs = false;  // tests only
    // The 1 x 1 monochrome stock bitmap of a memory device context, as a view: one black pixel.
    std::uint8_t stockPixels[4] = {0, 0, 0, 0};
};

Table& TheTable() {
    static Table t;
    return t;
}

DeviceContext* FindDc(HDC dc) {
    auto it = TheTable().dcs.find(dc);
    return it == TheTable().dcs.end() ? nullptr : &it->second;
}

Bitmap* FindBitmap(HGDIOBJ object) {
    auto it = TheTable().bitmaps.find(object);
    return it == TheTable().bitmaps.end() ? nullptr : &it->second;
}

}  // namespace

HDC GetDC(HWND hwnd) {
    const HDC dc = FromSystem(::GetDC(ToSystem<::HWND>(hwnd)));
    if (dc != 0) {
        TheTable().dcs[dc] = DeviceContext{true, hwnd, 0};
    }
    return dc;
}

int ReleaseDC(HWND hwnd, HDC dc) {
    const int released = ::ReleaseDC(ToSystem<::HWND>(hwnd), ToSystem<::HDC>(dc));
    if (released != 0) {
        TheTable().dcs.erase(dc);
    }
    return released;
}

HDC CreateCompatibleDC(HDC dc) {
    if (TheTable().refuseMemoryDcs) {
        return 0;
    }
    const HDC memory = FromSystem(::CreateCompatibleDC(ToSystem<::HDC>(dc)));
    if (memory != 0) {
        TheTable().dcs[memory] = DeviceContext{};
    }
    return memory;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, std::uint32_t usage, void** bits,
                         HANDLE section, std::uint32_t offset) {
    if (bits != nullptr) {
        *bits = nullptr;
    }
    if (info == nullptr || bits == nullptr || usage != DIB_RGB_COLORS || section != 0 ||
        offset != 0) {
        return 0;
    }
    // The headers the layer takes, as on Linux. The system would take more, and read a colour
    // table, bit-field masks or a larger header after this one, past the end of the caller's
    // BITMAPINFO, which holds the header and one colour.
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const std::optional<BitmapView> layout = DibSectionLayout(h);
    if (!layout) {
        return 0;
    }
    const std::size_t limit = TheTable().dibLimit;
    if (limit != 0 && DibSectionBytes(*layout) > limit) {
        return 0;
    }
    // The system is given the plain 40-byte header without a palette (biClrUsed 0), which it
    // reads and nothing after it.
    static_assert(sizeof(::BITMAPINFOHEADER) == sizeof(BITMAPINFOHEADER));
    ::BITMAPINFO system{};
    system.bmiHeader.biSize = sizeof(::BITMAPINFOHEADER);
    system.bmiHeader.biWidth = h.biWidth;
    system.bmiHeader.biHeight = h.biHeight;
    system.bmiHeader.biPlanes = 1;
    system.bmiHeader.biBitCount = h.biBitCount;
    system.bmiHeader.biCompression = BI_RGB;
    const HBITMAP bitmap = FromSystem(
        ::CreateDIBSection(ToSystem<::HDC>(dc), &system, DIB_RGB_COLORS, bits, nullptr, 0));
    if (bitmap == 0) {
        *bits = nullptr;
        return 0;
    }
    Bitmap& b = TheTable().bitmaps[bitmap];
    b.view = *layout;
    b.view.bits = static_cast<std::uint8_t*>(*bits);
    return bitmap;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* d = FindDc(dc);
    Bitmap* b = FindBitmap(object);
    if (d != nullptr && b != nullptr && b->selectedInto != 0 && b->selectedInto != dc) {
        return 0;  // a bitmap lives in one device context at a time
    }
    const HGDIOBJ previous =
        FromSystem(::SelectObject(ToSystem<::HDC>(dc), ToSystem<::HGDIOBJ>(object)));
    if (previous == 0 || d == nullptr ||
        ::GetObjectType(ToSystem<::HGDIOBJ>(object)) != OBJ_BITMAP) {
        return previous;
    }
    if (Bitmap* old = FindBitmap(d->selected); old != nullptr) {
        old->selectedInto = 0;
    }
    d->selected = b != nullptr ? object : 0;
    if (b != nullptr) {
        b->selectedInto = dc;
    }
    return previous;
}

bool DeleteDC(HDC dc) {
    DeviceContext* d = FindDc(dc);
    if (d != nullptr && d->screen) {
        return false;  // given back with ReleaseDC
    }
    if (!::DeleteDC(ToSystem<::HDC>(dc))) {
        return false;
    }
    if (d != nullptr) {
        if (Bitmap* b = FindBitmap(d->selected); b != nullptr) {
            b->selectedInto = 0;
        }
        TheTable().dcs.erase(dc);
    }
    return true;
}

bool DeleteObject(HGDIOBJ object) {
    const Bitmap* b = FindBitmap(object);
    if (b != nullptr && b->selectedInto != 0) {
        return false;  // still selected into a device context
    }
    if (!::DeleteObject(ToSystem<::HGDIOBJ>(object))) {
        return false;
    }
    TheTable().bitmaps.erase(object);
    return true;
}

bool BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, std::uint32_t rop) {
    // The layer's raster operations, those that combine source and destination only; the
    // system would take any of its 256 ternary codes, the layer refuses the others everywhere.
    switch (rop) {
        case SRCCOPY:
        case SRCPAINT:
        case SRCAND:
        case SRCINVERT:
        case SRCERASE:
        case NOTSRCCOPY:
        case NOTSRCERASE:
        case MERGEPAINT:
        case DSTINVERT:
        case BLACKNESS:
        case WHITENESS:
            break;
        default:
            return false;
    }
    const bool done =
        ::BitBlt(ToSystem<::HDC>(dst), x, y, cx, cy, ToSystem<::HDC>(src), sx, sy, rop) != FALSE;
    // The system may batch drawing; a DIB section's memory is read directly after this.
    ::GdiFlush();
    return done;
}

bool SelectedBitmap(HDC dc, BitmapView& view) {
    const DeviceContext* d = FindDc(dc);
    if (d == nullptr || d->screen) {
        return false;
    }
    ::GdiFlush();
    if (const Bitmap* b = FindBitmap(d->selected); b != nullptr) {
        view = b->view;
    } else {
        view = BitmapView{TheTable().stockPixels, 1, 1, 1, 4, true};
    }
    return true;
}

bool BitmapOf(HBITMAP bitmap, BitmapView& view) {
    const Bitmap* b = FindBitmap(bitmap);
    if (b == nullptr) {
        return false;
    }
    ::GdiFlush();
    view = b->view;
    return true;
}

bool IsDeviceContext(HDC dc) {
    const DWORD type = ::GetObjectType(ToSystem<::HGDIOBJ>(dc));
    return type == OBJ_DC || type == OBJ_MEMDC;
}

std::size_t LiveGdiObjects() {
    const Table& t = TheTable();
    return t.dcs.size() + t.bitmaps.size();
}

void SetDibAllocationLimitForTesting(std::size_t bytes) {
    TheTable().dibLimit = bytes;
}

void RefuseMemoryDcsForTesting(bool refuse) {
    TheTable().refuseMemoryDcs = refuse;
}

}  // namespace platform
