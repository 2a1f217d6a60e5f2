/*
 * Exercises the device contexts, bitmaps and block copies behind the GDI calls. Drawing tests
 * build DIB sections through Header and Surface, which selects the bitmap into a memory context
 * and exposes its bytes, then call BitBlt and compare pixels addressed from the top left. Others
 * work on bare handles, to check what may be selected or deleted and when, or compare the count of
 * live objects before and after. The switches that make an allocation or a context fail outlast
 * the call that sets them, so the tests that set them also reset them.
 */
#include "platform/gdi.h"
#include "platform/common/bitmap_view.h"
#include "platform/common/memory_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace platform {
namespace {

// A header with biHeight = `height` as given: positive for rows bottom-up.
BITMAPINFO Header(int width, int height, int bits) {
    // The sign of `height` becomes the last argument: -3 means 3 rows stored top-down, 3 means 3
    // rows stored bottom-up. A height of 0 passes through as 0, which the refusal test relies on.
    return DibInfo(width, height < 0 ? -height : height, bits, height > 0);
}

// A memory device context with a DIB section selected, given back at the end of the test.
struct Surface {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    std::uint8_t* bits = nullptr;
    // Describes whatever the context holds. If the bitmap could not be made, that is still the 1 x
    // 1 stock bitmap, so `bitmap` has to be checked for 0 first.
    BitmapView view;

    Surface(int width, int height, int bitsPerPixel) {
        dc = CreateCompatibleDC(0);
        const BITMAPINFO info = Header(width, height, bitsPerPixel);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, 0, 0);
        bits = static_cast<std::uint8_t*>(p);
        old = SelectObject(dc, bitmap);
        SelectedBitmap(dc, view);
    }
    ~Surface() {
        // DeleteObject refuses a bitmap that is still selected, so it comes last, after the old
        // bitmap is back and the context is gone.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Multiplies before dividing: x = 3 at 24 bits gives 72 / 8 = 9 bytes. This suits 24 and 32
    // bits, where a pixel fills whole bytes.
    std::uint8_t* At(int x, int y) { return view.Row(y) + x * view.bitsPerPixel / 8; }
};

TEST(GdiHandles, ScreenContextIsLiveUntilReleased) {
    const std::size_t before = LiveGdiObjects();
    const HDC screen = GetDC(0);
    ASSERT_NE(screen, 0);
    EXPECT_EQ(LiveGdiObjects(), before + 1);
    EXPECT_EQ(ReleaseDC(0, screen), 1);
    EXPECT_EQ(LiveGdiObjects(), before);
    EXPECT_EQ(ReleaseDC(0, screen), 0) << "a released context is gone";
    EXPECT_EQ(GetDC(5), 0) << "no windows at this level";
}

TEST(GdiHandles, MemoryContextStartsWithMonochromeStockBitmap) {
    const HDC screen = GetDC(0);
    const HDC dc = CreateCompatibleDC(screen);
    // The screen context serves only as a model, so the memory context made from it must stay
    // valid after this release.
    ReleaseDC(0, screen);
    ASSERT_NE(dc, 0);
    BitmapView view;
    ASSERT_TRUE(SelectedBitmap(dc, view));
    EXPECT_EQ(view.width, 1);
    EXPECT_EQ(view.height, 1);
    EXPECT_EQ(view.bitsPerPixel, 1);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(CreateCompatibleDC(12345), 0) << "an invalid model context is refused";
}

TEST(GdiDibSection, RowsArePaddedToFourBytesAndZeroed) {
    struct Case {
        int width, bits, stride;
    };
    // A row of 5 pixels at 24 bits takes 15 bytes, padded to 16, and a single pixel takes 3,
    // padded to 4; 32-bit rows need no padding.
    for (const Case c : {Case{1, 24, 4}, Case{2, 24, 8}, Case{3, 24, 12}, Case{5, 24, 16},
                         Case{1, 32, 4}, Case{7, 32, 28}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.bits);
        Surface s(c.width, -3, c.bits);
        ASSERT_NE(s.bitmap, 0);
        EXPECT_EQ(s.view.stride, c.stride);
        const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(c.stride) * 3, 0);
        EXPECT_EQ(std::memcmp(s.bits, zeros.data(), zeros.size()), 0);
    }
}

// A large bitmap's memory may serve the next bitmap of its size, as each press of the window's
// button replaces the image buffer's: that bitmap starts zeroed all the same, a bitmap of
// another size too, and neither shares memory with a bitmap still alive.
TEST(GdiDibSection, ABitmapInTheMemoryOfADeletedOneStartsZeroed) {
    // 3 * 1024 bytes a row is a multiple of 4 already, so there is no padding, and 3072 * 700 =
    // 2150400 bytes lies just above 2 MiB.
    constexpr int kWidth = 1024, kHeight = 700;  // 2 MiB and more
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(3 * kWidth) * kHeight, 0);
    // The third pass asks for one row less than the bitmap just deleted had, and the last returns
    // to the full size.
    for (const int height : {kHeight, kHeight, kHeight - 1, kHeight}) {
        SCOPED_TRACE(height);
        Surface kept(kWidth, -kHeight, 24);
        {
            // Deleted at the closing brace while full of 0xA5, so its memory is free for `next`,
            // and a byte left uncleared would show.
            Surface gone(kWidth, -kHeight, 24);
            std::memset(gone.bits, 0xA5, zeros.size());
            std::memset(kept.bits, 0x5A, zeros.size());
        }
        Surface next(kWidth, -height, 24);
        ASSERT_NE(next.bitmap, 0);
        EXPECT_NE(next.bits, kept.bits);
        EXPECT_EQ(std::memcmp(next.bits, zeros.data(), 3 * std::size_t{kWidth} * height), 0);
        EXPECT_EQ(kept.bits[0], 0x5A);
    }
}

TEST(GdiDibSection, BottomUpStoresTheTopRowLast) {
    Surface up(2, 3, 24);
    ASSERT_NE(up.bitmap, 0);
    EXPECT_FALSE(up.view.topDown);
    // A row is 6 bytes padded to 8, so the top row starts 16 bytes into the memory.
    EXPECT_EQ(up.view.Row(0), up.bits + 2 * up.view.stride);
    Surface down(2, -3, 24);
    EXPECT_TRUE(down.view.topDown);
    EXPECT_EQ(down.view.Row(0), down.bits);
}

TEST(GdiDibSection, RefusesHeadersItDoesNotTake) {
    // True only if no bitmap comes back and `bits` is set to null. The pointer starts as a
    // non-null marker, so a call that leaves it untouched does not count as a proper refusal.
    auto refused = [](BITMAPINFO info, std::uint32_t usage = DIB_RGB_COLORS, HANDLE section = 0) {
        void* bits = reinterpret_cast<void*>(1);
        const HBITMAP b = CreateDIBSection(0, &info, usage, &bits, section, 0);
        const bool ok = b == 0 && bits == nullptr;
        if (b != 0) {
            DeleteObject(b);
        }
        return ok;
    };
    BITMAPINFO bad = Header(4, 4, 8);
    EXPECT_TRUE(refused(bad)) << "8 bits a pixel";
    bad = Header(4, 4, 16);
    EXPECT_TRUE(refused(bad)) << "16 bits a pixel";
    // `bad` is rebuilt before each change, so that only one field at a time is the reason for the
    // refusal.
    bad = Header(4, 4, 24);
    bad.bmiHeader.biCompression = 3;
    EXPECT_TRUE(refused(bad)) << "BI_BITFIELDS";
    bad = Header(4, 4, 24);
    bad.bmiHeader.biPlanes = 2;
    EXPECT_TRUE(refused(bad)) << "two planes";
    EXPECT_TRUE(refused(Header(0, 4, 24))) << "zero width";
    EXPECT_TRUE(refused(Header(4, 0, 24))) << "zero height";
    EXPECT_TRUE(refused(Header(-4, 4, 24))) << "negative width";
    EXPECT_TRUE(refused(Header(4, 4, 24), 1)) << "palette colours";
    EXPECT_TRUE(refused(Header(4, 4, 24), DIB_RGB_COLORS, 7)) << "file mapping";
    EXPECT_TRUE(refused(Header(30000, 30000, 24))) << "2.7 GB does not fit in 31 bits";
    // 2147483647 pixels of 4 bytes make about 8.6 thousand million bytes, so the row length must
    // be computed in more than 32 bits.
    EXPECT_TRUE(refused(Header(0x7FFFFFFF, 1, 32))) << "the row alone is too long";
    bad = Header(4, 4, 24);
    bad.bmiHeader.biSize = 12;
    EXPECT_TRUE(refused(bad)) << "an OS/2 core header";
}

TEST(GdiDibSection, MemoryThatCannotBeHadFails) {
    SetDibAllocationLimitForTesting(1000);
    const BITMAPINFO info = Header(100, 100, 24);
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0), 0);
    EXPECT_EQ(bits, nullptr);
    // The limit would otherwise stay in force and make the bitmaps of later tests fail.
    SetDibAllocationLimitForTesting(0);
}

TEST(MemoryBitmap, WithoutAMemoryContextNothingIsHeldAndNothingLeaks) {
    const std::size_t before = LiveGdiObjects();
    // The refusal spans the constructor alone, so the calls below question an object whose
    // creation has already failed.
    RefuseMemoryDcsForTesting(true);
    const MemoryBitmap bitmap(8, 8, 32);
    RefuseMemoryDcsForTesting(false);
    EXPECT_FALSE(bitmap.Created());
    EXPECT_EQ(bitmap.Dc(), 0);
    EXPECT_EQ(bitmap.Bitmap(), 0);
    EXPECT_EQ(bitmap.View().bits, nullptr);
    EXPECT_EQ(LiveGdiObjects(), before) << "the bitmap made before the context failed is gone";
}

TEST(GdiSelectObject, ReturnsTheReplacedBitmapAndKeepsABitmapInOneContext) {
    const HDC a = CreateCompatibleDC(0);
    const HDC b = CreateCompatibleDC(0);
    const BITMAPINFO info = Header(2, 2, 24);
    void* bits = nullptr;
    const HBITMAP first = CreateDIBSection(a, &info, DIB_RGB_COLORS, &bits, 0, 0);
    const HBITMAP second = CreateDIBSection(a, &info, DIB_RGB_COLORS, &bits, 0, 0);

    const HGDIOBJ stock = SelectObject(a, first);
    EXPECT_NE(stock, 0);
    EXPECT_EQ(SelectObject(b, first), 0) << "already selected into a";
    EXPECT_EQ(SelectObject(a, second), first);
    // b gives back the same stock handle as a did, so the stock bitmap is exempt from the rule of
    // one context per bitmap.
    EXPECT_EQ(SelectObject(b, first), stock) << "free again once a holds another";
    EXPECT_FALSE(DeleteObject(first)) << "still selected into b: refused and kept";
    BitmapView view;
    EXPECT_TRUE(BitmapOf(first, view));
    EXPECT_EQ(SelectObject(a, 0), 0) << "no such bitmap";
    EXPECT_EQ(SelectObject(999999, second), 0) << "no such context";
    const HDC screen = GetDC(0);
    // The stock bitmap may sit in several memory contexts at once, so this refusal can only be due
    // to the screen.
    EXPECT_EQ(SelectObject(screen, stock), 0) << "nothing is selected into the screen";
    ReleaseDC(0, screen);

    EXPECT_TRUE(DeleteDC(b)) << "deleting a context deselects its bitmap";
    EXPECT_TRUE(DeleteObject(first));
    // Putting the stock bitmap back frees `second`, which could not be deleted while selected.
    EXPECT_EQ(SelectObject(a, stock), second);
    EXPECT_TRUE(DeleteObject(second));
    EXPECT_FALSE(DeleteObject(second)) << "already gone";
    EXPECT_FALSE(DeleteObject(stock)) << "the stock bitmap is never deleted";
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_FALSE(DeleteDC(a));
}

// One channel value per pixel row, so that each pixel of a w x h picture is recognisable.
void Fill(Surface& s, std::uint8_t seed) {
    for (int y = 0; y < s.view.height; ++y) {
        for (int x = 0; x < s.view.width; ++x) {
            std::uint8_t* p = s.At(x, y);
            // With seed 1, pixel (4, 3) gets blue 1 + 30 + 4 = 35, green 104 and red 29. Blue
            // tells all pixels apart as long as the width is at most 10 and the sums stay below
            // 256.
            p[0] = static_cast<std::uint8_t>(seed + 10 * y + x);
            p[1] = static_cast<std::uint8_t>(seed + 100 + y);
            p[2] = static_cast<std::uint8_t>(seed + x * 7);
            if (s.view.bitsPerPixel == 32) {
                p[3] = 0x5A;
            }
        }
    }
}

TEST(GdiBitBlt, RasterOperationsCombineSourceAndDestinationBytes) {
    struct Case {
        std::uint32_t rop;
        std::uint8_t expected;  // for source 0b1100'1010 and destination 0b1010'0110
        const char* name;
    };
    // Between them the two bytes hold all four pairs of source and destination bits, so an
    // operation with another truth table cannot give the expected byte by chance. SRCERASE, for
    // one, is 0xCA & 0x59 = 0x48.
    const std::uint8_t s = 0xCA, d = 0xA6;
    const Case cases[] = {
        {SRCCOPY, s, "SRCCOPY"},
        {SRCPAINT, s | d, "SRCPAINT"},
        {SRCAND, s & d, "SRCAND"},
        {SRCINVERT, s ^ d, "SRCINVERT"},
        {SRCERASE, static_cast<std::uint8_t>(s & ~d), "SRCERASE"},
        {NOTSRCCOPY, static_cast<std::uint8_t>(~s), "NOTSRCCOPY"},
        {NOTSRCERASE, static_cast<std::uint8_t>(~(s | d)), "NOTSRCERASE"},
        {MERGEPAINT, static_cast<std::uint8_t>(~s | d), "MERGEPAINT"},
        {DSTINVERT, static_cast<std::uint8_t>(~d), "DSTINVERT"},
        {BLACKNESS, 0x00, "BLACKNESS"},
        {WHITENESS, 0xFF, "WHITENESS"},
    };
    for (const int srcBits : {24, 32}) {
        for (const int dstBits : {24, 32}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << " " << srcBits << "->" << dstBits);
                Surface src(3, -2, srcBits), dst(3, -2, dstBits);
                std::memset(src.bits, s, static_cast<std::size_t>(src.view.stride) * 2);
                std::memset(dst.bits, d, static_cast<std::size_t>(dst.view.stride) * 2);
                ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 3, 2, src.dc, 0, 0, c.rop));
                for (int ch = 0; ch < 3; ++ch) {
                    EXPECT_EQ(dst.At(2, 1)[ch], c.expected) << "channel " << ch;
                }
            }
        }
    }
}

TEST(GdiBitBlt, CopiesBetweenTwentyFourAndThirtyTwoBitsBothWays) {
    Surface s24(5, -4, 24), s32(5, -4, 32), back(5, -4, 24);
    Fill(s24, 1);
    ASSERT_TRUE(BitBlt(s32.dc, 0, 0, 5, 4, s24.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(s32.At(4, 3)[0], s24.At(4, 3)[0]);
    EXPECT_EQ(s32.At(4, 3)[3], 0) << "a 24-bit source has no fourth byte";
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 5, 4, s32.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 4; ++y) {
        // 15 bytes are the 5 pixels of a row; the sixteenth is padding and not part of the
        // picture.
        EXPECT_EQ(std::memcmp(back.view.Row(y), s24.view.Row(y), 15), 0) << "row " << y;
    }
}

TEST(GdiBitBlt, ClipsToBothBitmapsAndHonoursStorageOrder) {
    Surface src(4, 4, 24);  // bottom-up
    Surface dst(3, -3, 32);
    Fill(src, 20);
    // 0xEE marks untouched pixels; the largest blue in the source is only 20 + 30 + 3 = 53.
    std::memset(dst.bits, 0xEE, static_cast<std::size_t>(dst.view.stride) * 3);
    // Source rectangle (2, 1)..(5, 4) runs off the source; destination (-1, 1) off the left.
    ASSERT_TRUE(BitBlt(dst.dc, -1, 1, 4, 4, src.dc, 2, 1, SRCCOPY));
    // Destination column 0 gets source column 3 (2 + 1); rows 1, 2 get source rows 1, 2.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            const bool copied = y >= 1 && x == 0;
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            if (copied) {
                // At (0, 1) the blue is 20 + 10 + 3 = 33. The source is stored bottom-up and the
                // destination top-down, so a copy that ignored this would take another row.
                EXPECT_EQ(dst.At(x, y)[0], src.At(3, y)[0]);
                EXPECT_EQ(dst.At(x, y)[1], src.At(3, y)[1]);
            } else {
                EXPECT_EQ(dst.At(x, y)[0], 0xEE);
            }
        }
    }
}

TEST(GdiBitBlt, EmptyAndNegativeExtentsDrawNothingAndSucceed) {
    Surface src(2, -2, 24), dst(2, -2, 24);
    std::memset(src.bits, 0x11, 16);
    for (const auto& [cx, cy] :
         {std::pair{0, 2}, std::pair{2, 0}, std::pair{-2, 2}, std::pair{2, -2}}) {
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, cx, cy, src.dc, 0, 0, SRCCOPY));
    }
    EXPECT_TRUE(BitBlt(dst.dc, 5, 5, 2, 2, src.dc, 0, 0, SRCCOPY)) << "entirely clipped";
    EXPECT_EQ(dst.At(0, 0)[0], 0);
}

TEST(GdiBitBlt, FailsOnInvalidContextsAndUnknownOperations) {
    Surface a(2, -2, 24);
    EXPECT_FALSE(BitBlt(0, 0, 0, 2, 2, a.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 2, 2, 0, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 2, 2, 424242, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 2, 2, a.dc, 0, 0, 0x00F00021)) << "PATCOPY needs a brush";
    EXPECT_TRUE(BitBlt(a.dc, 0, 0, 2, 2, 0, 0, 0, WHITENESS)) << "needs no source";
    EXPECT_EQ(a.At(1, 1)[2], 0xFF);
    const HDC screen = GetDC(0);
    EXPECT_FALSE(BitBlt(screen, 0, 0, 2, 2, a.dc, 0, 0, SRCCOPY));
    ReleaseDC(0, screen);
}

TEST(GdiBitBlt, MonochromeStockBitmapReadsBlackAndTurnsWhiteIntoOne) {
    Surface dst(2, -1, 24);
    // Two pixels take 6 bytes, padded to 8. 0x77 marks the second pixel, which the 1 x 1 source
    // does not reach.
    std::memset(dst.bits, 0x77, 8);
    const HDC mono = CreateCompatibleDC(0);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, mono, 0, 0, SRCCOPY)) << "clipped to 1 x 1";
    EXPECT_EQ(dst.At(0, 0)[0], 0x00);
    EXPECT_EQ(dst.At(1, 0)[0], 0x77);
    DeleteDC(mono);
}

TEST(GdiBitBlt, OverlappingCopyWithinOneBitmapReadsEverySourcePixelFirst) {
    // Shifting a picture by one pixel right and down within its own bitmap, with a plain copy
    // and with an operation that goes pixel by pixel.
    for (const std::uint32_t rop : {SRCCOPY, SRCPAINT}) {
        // Bottom-up storage reverses the order of the rows in memory, so a copy that always ran in
        // one direction would overwrite its source in one of the two layouts.
        for (const int height : {-4, 4}) {  // top-down and bottom-up storage
            SCOPED_TRACE(testing::Message() << "rop " << rop << ", height " << height);
            Surface s(4, height, 24);
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    s.At(x, y)[0] = static_cast<std::uint8_t>(1 << x);
                    s.At(x, y)[1] = static_cast<std::uint8_t>(1 << y);
                    s.At(x, y)[2] = 0;
                }
            }
            ASSERT_TRUE(BitBlt(s.dc, 1, 1, 3, 3, s.dc, 0, 0, rop));
            for (int y = 1; y < 4; ++y) {
                for (int x = 1; x < 4; ++x) {
                    // At x = 2, SRCPAINT must give 2 | 4 = 6. Had x = 1 been written before it was
                    // read, its 1 | 2 = 3 would turn this into 7.
                    const int blue = (1 << (x - 1)) | (rop == SRCPAINT ? 1 << x : 0);
                    const int green = (1 << (y - 1)) | (rop == SRCPAINT ? 1 << y : 0);
                    EXPECT_EQ(s.At(x, y)[0], blue) << "(" << x << ", " << y << ")";
                    EXPECT_EQ(s.At(x, y)[1], green) << "(" << x << ", " << y << ")";
                }
            }
        }
    }
}

}  // namespace
}  // namespace platform
