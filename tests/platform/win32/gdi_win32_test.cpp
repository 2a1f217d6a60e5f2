/*
 * Runs the platform layer's GDI calls on the real system and checks the rules the layer keeps: a
 * balanced count of live objects, a bitmap selected into one device context at a time and not
 * deleted while selected, and views that agree with the system's own copy. Bitmaps come from
 * NewDib, DibSurface or MemoryBitmap and are used through a device context. Where a test selects a
 * bitmap itself, it must select the old one back or delete the context before the bitmap can go.
 * The last tests compare the tick count and the twips per pixel with the system's values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/common/bitmap_view.h"
#include "platform/common/memory_bitmap.h"
#include "platform/gdi.h"
#include "platform/ticks.h"
#include "platform/win32/screen_dpi.h"
#include "tests/support/dib_surface.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace {

using testsupport::DibSurface;

// Returns 0 on failure. Otherwise the caller owns the bitmap and gives it back with DeleteObject,
// and bits points into the bitmap's own memory, so it must not be used after that.
platform::HBITMAP NewDib(int width, int height, int bitsPerPixel, void** bits) {
    platform::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(platform::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down bitmap, whose first row in memory is the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<std::uint16_t>(bitsPerPixel);
    return platform::CreateDIBSection(0, &info, 0, bits, 0, 0);
}

TEST(Win32Gdi, CountsWhatItCreatesUntilItIsGivenBack) {
    // Only differences from this count are checked, so objects that are already alive do not
    // disturb the test.
    const std::size_t before = platform::LiveGdiObjects();
    const platform::HDC screen = platform::GetDC(0);
    ASSERT_NE(screen, 0);
    const platform::HDC memory = platform::CreateCompatibleDC(screen);
    ASSERT_NE(memory, 0);
    void* bits = nullptr;
    const platform::HBITMAP bitmap = NewDib(4, 3, 24, &bits);
    ASSERT_NE(bitmap, 0);
    EXPECT_NE(bits, nullptr);
    // The three are the screen's context, the memory context and the bitmap.
    EXPECT_EQ(platform::LiveGdiObjects(), before + 3);

    // A context from GetDC goes back through ReleaseDC and a created one through DeleteDC; both
    // calls must lower the count.
    EXPECT_EQ(platform::ReleaseDC(0, screen), 1);
    EXPECT_TRUE(platform::DeleteDC(memory));
    EXPECT_TRUE(platform::DeleteObject(bitmap));
    EXPECT_EQ(platform::LiveGdiObjects(), before);
}

// Windows refuses to delete a bitmap that is selected into a device context; Wine accepts and
// deletes it later. The layer keeps the documented rule on both.
TEST(Win32Gdi, RefusesToDeleteASelectedBitmapAndKeepsIt) {
    void* bits = nullptr;
    const platform::HBITMAP bitmap = NewDib(2, 2, 32, &bits);
    const platform::HDC dc = platform::CreateCompatibleDC(0);
    // SelectObject returns the bitmap that was selected before. It is kept because selecting it
    // again is what releases ours further down.
    const platform::HGDIOBJ stock = platform::SelectObject(dc, bitmap);
    ASSERT_NE(stock, 0);

    EXPECT_FALSE(platform::DeleteObject(bitmap));
    // Fills all 2 * 2 * 4 = 16 bytes after the refused deletion, which shows that the bitmap's
    // memory is still there.
    std::memset(bits, 0x5A, 16);
    platform::BitmapView view;
    ASSERT_TRUE(platform::SelectedBitmap(dc, view));
    EXPECT_EQ(view.bits, bits);
    // Byte 4 of row 1 is the blue of the last pixel, byte 12 of the 16 written above, so the
    // view's row step is checked as well.
    EXPECT_EQ(view.Row(1)[4], 0x5A);

    // Putting the stock bitmap back hands ours out again, and from then on the same DeleteObject
    // call succeeds.
    EXPECT_EQ(platform::SelectObject(dc, stock), bitmap);
    EXPECT_TRUE(platform::DeleteObject(bitmap));
    EXPECT_TRUE(platform::DeleteDC(dc));
}

TEST(Win32Gdi, ABitmapLivesInOneDeviceContextAtATime) {
    void* bits = nullptr;
    const platform::HBITMAP bitmap = NewDib(2, 2, 24, &bits);
    const platform::HDC first = platform::CreateCompatibleDC(0);
    const platform::HDC second = platform::CreateCompatibleDC(0);
    const platform::HGDIOBJ stock = platform::SelectObject(first, bitmap);
    ASSERT_NE(stock, 0);
    // The second selection is refused with 0, and the bitmap stays in the first context.
    EXPECT_EQ(platform::SelectObject(second, bitmap), 0);

    // Deleting the context frees the bitmap for another one.
    EXPECT_TRUE(platform::DeleteDC(first));
    EXPECT_TRUE(platform::DeleteObject(bitmap));
    EXPECT_TRUE(platform::DeleteDC(second));
}

TEST(Win32Gdi, ViewsOfTopDownAndBottomUpBitmapsAgreeWithTheSystemsCopy) {
    // A 24-bit top-down source with a different byte at every place, copied by the system into
    // a 32-bit bottom-up destination: each pixel arrives where the views say it is.
    constexpr int kWidth = 5;
    constexpr int kHeight = 3;
    // The source has rows of 15 bytes padded to 16, and the target has rows of 20 bytes in the
    // opposite order. A view with a wrong stride or direction would therefore read other pixels
    // than the system copied.
    DibSurface source(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < 3; ++c) {
                // The rows hold 1 to 15, 17 to 31 and 33 to 47, so no value repeats and none is 0,
                // the byte the target is filled with.
                source.At(x, y)[c] = static_cast<std::uint8_t>(16 * y + 3 * x + c + 1);
            }
        }
    }
    DibSurface target(kWidth, kHeight, 32, 0, /*bottomUp=*/true);
    ASSERT_TRUE(platform::BitBlt(target.Dc(), 0, 0, kWidth, kHeight, source.Dc(), 0, 0, SRCCOPY));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(target.At(x, y)[c], source.At(x, y)[c]) << x << ", " << y << ", " << c;
            }
        }
    }
}

TEST(Win32Gdi, TellsDeviceContextsFromOtherHandles) {
    const platform::MemoryBitmap bitmap(1, 1, 24);
    ASSERT_TRUE(bitmap.Created());
    EXPECT_TRUE(platform::IsDeviceContext(bitmap.Dc()));
    // Both handles belong to live objects, so the answer has to come from the kind of object and
    // not just from whether the handle is known.
    EXPECT_FALSE(platform::IsDeviceContext(bitmap.Bitmap()));
    EXPECT_FALSE(platform::IsDeviceContext(0));
}

TEST(Win32Gdi, AllocationLimitForTestsRefusesLargerBitmaps) {
    // A 100 x 100 bitmap at 24 bits takes 100 * 300 = 30000 bytes, far above this limit. The limit
    // outlasts the call, so it has to be set back to 0 below, or later bitmaps would be refused
    // too.
    platform::SetDibAllocationLimitForTesting(1024);
    // Starts from a pointer that is not null, so that the null found afterwards proves the failed
    // call cleared it.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(NewDib(100, 100, 24, &bits), 0);
    EXPECT_EQ(bits, nullptr);
    platform::SetDibAllocationLimitForTesting(0);
    const platform::HBITMAP bitmap = NewDib(100, 100, 24, &bits);
    EXPECT_NE(bitmap, 0);
    EXPECT_TRUE(platform::DeleteObject(bitmap));
}

// The layer's BITMAPINFO holds the header and one colour, and the layer makes bitmaps of 24 and
// 32 bits a pixel only. Placed right before a page that cannot be read, a header that would
// make the system read a colour table, bit-field masks or a larger header is refused or made
// without reading past the header.
TEST(Win32Gdi, ReadsNothingPastTheHeaderAndRefusesWhatTheLayerDoesNotMake) {
    SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    const DWORD page = system.dwPageSize;
    // Two neighbouring pages are reserved and the second is then made unreadable. The structure is
    // placed so that its last byte is the last one of the first page, and reading a single byte
    // further faults.
    auto* pages =
        static_cast<std::uint8_t*>(::VirtualAlloc(nullptr, 2 * page, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(::VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
    auto* info =
        reinterpret_cast<platform::BITMAPINFO*>(pages + page - sizeof(platform::BITMAPINFO));

    struct Case {
        const char* what;
        std::uint32_t size;
        std::uint16_t bitCount;
        std::uint32_t compression;
        std::uint32_t colorsUsed;
        bool made;
    };
    // The last two are made although their headers promise more than is there: 256 colours would
    // take 1024 bytes where the structure has room for one, and a header of 124 bytes would run on
    // into the unreadable page.
    for (const Case& c : {
             Case{"8 bits, its 256 colours", 40, 8, BI_RGB, 0, false},
             Case{"1 bit", 40, 1, BI_RGB, 0, false},
             Case{"16 bits", 40, 16, BI_RGB, 0, false},
             Case{"32 bits with bit-field masks", 40, 32, BI_BITFIELDS, 0, false},
             Case{"24 bits with a palette of 256 colours", 40, 24, BI_RGB, 256, true},
             Case{"32 bits, a version 5 header", 124, 32, BI_RGB, 0, true},
         }) {
        *info = platform::BITMAPINFO{};
        info->bmiHeader.biSize = c.size;
        info->bmiHeader.biWidth = 3;
        info->bmiHeader.biHeight = -2;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = c.bitCount;
        info->bmiHeader.biCompression = c.compression;
        info->bmiHeader.biClrUsed = c.colorsUsed;
        // As the pointer starts out not null, the check below also covers that a refused call sets
        // it to null.
        void* bits = reinterpret_cast<void*>(1);
        const platform::HBITMAP bitmap =
            platform::CreateDIBSection(0, info, DIB_RGB_COLORS, &bits, 0, 0);
        EXPECT_EQ(bitmap != 0, c.made) << c.what;
        EXPECT_EQ(bits != nullptr, c.made) << c.what;
        platform::BitmapView view;
        if (bitmap != 0) {
            ASSERT_TRUE(platform::BitmapOf(bitmap, view));
            EXPECT_EQ(view.bitsPerPixel, c.bitCount) << c.what;
            EXPECT_TRUE(platform::DeleteObject(bitmap));
        }
    }
    ::VirtualFree(pages, 0, MEM_RELEASE);
}

TEST(Win32Services, TickCountIsTheSystems) {
    const std::uint32_t before = ::GetTickCount();
    const std::uint32_t ours = platform::GetTickCount();
    const std::uint32_t after = ::GetTickCount();
    // Unsigned differences stay right when the counter wraps. If ours were earlier than before,
    // say 999 against 1000, the difference would wrap to 4294967295 and the check would fail.
    EXPECT_LE(ours - before, after - before);
}

TEST(Win32Services, TwipsPerPixelFollowTheScreensDotsPerInch) {
    const ::HDC screen = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    const platform::win32::TwipsPerPixel twips = platform::win32::ScreenTwipsPerPixel();
    // The two axes are read and compared separately, since a screen may report different densities
    // for them; 96 dots per inch give 15 twips.
    EXPECT_FLOAT_EQ(twips.x, 1440.0f / static_cast<float>(dpiX));
    EXPECT_FLOAT_EQ(twips.y, 1440.0f / static_cast<float>(dpiY));
}

}  // namespace
