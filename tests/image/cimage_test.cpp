/*
 * Checks how a Cimage gains, shows and gives back its pixel buffer. CreateNewImage puts a memory
 * context and a 24-bit bitmap behind the object, Pixels writes straight into that bitmap, and
 * OutPut copies it to another context, here a Target whose 0xEE bytes show what a copy did not
 * touch. Number supplies values that a test can compute again from the position. Live GDI objects
 * are compared with a count taken earlier in the same test, so no absolute number is assumed. The
 * failure switches are set only around the one call that has to fail.
 */
#include "image/cimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tests/support/dib_surface.h"

namespace {

using platform::BitmapView;

// A 32-bit destination bitmap whose bytes all start as 0xEE.
struct Target : testsupport::DibSurface {
    Target(int width, int height) : DibSurface(width, height, 32, 0xEE) {}
};

// Gives every pixel of the buffer a value that names its position.
void Number(Cimage& img) {
    auto px = img.Pixels();
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                // The cast wraps at 256: the blue of (3, 5) is 3 * 3 + 5 * 50 = 259, stored as 3.
                // Checks on larger buffers have to wrap their expected value in the same way. Fill
                // bytes at the end of a row are not written.
                px[static_cast<std::size_t>(y) * img.Stride() + 3 * x + c] =
                    static_cast<std::uint8_t>(x * 3 + y * 50 + c);
            }
        }
    }
}

TEST(CimageCreate, RowLengthsArePaddedToFourBytes) {
    struct Case {
        int width, stride;
    };
    Cimage img;
    // A row is 3 * width bytes rounded up to a multiple of 4: width 1 has 3 bytes and takes 4,
    // width 5 has 15 and takes 16, while width 4 has exactly 12 and needs no fill.
    for (const Case c :
         {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{5, 16}, Case{1024, 3072}}) {
        ASSERT_TRUE(img.CreateNewImage(c.width, 2));
        EXPECT_EQ(img.Stride(), c.stride) << "width " << c.width;
        EXPECT_EQ(img.Pixels().size(), static_cast<std::size_t>(c.stride) * 2);
    }
    ASSERT_TRUE(img.CreateNewImage(1024, 768));
    EXPECT_EQ(img.Pixels().size(), 2'359'296u);
}

TEST(CimageCreate, ReadyStateHoldsATopDownTwentyFourBitDibSection) {
    Cimage img;
    EXPECT_EQ(img.Hdc(), 0);
    EXPECT_TRUE(img.Pixels().empty());
    ASSERT_TRUE(img.CreateNewImage(5, 3));
    EXPECT_EQ(img.Width(), 5);
    EXPECT_EQ(img.Height(), 3);
    EXPECT_NE(img.Hdc(), 0);
    EXPECT_NE(img.Handle(), 0);
    BitmapView view;
    ASSERT_TRUE(platform::SelectedBitmap(img.Hdc(), view));
    EXPECT_EQ(view.bitsPerPixel, 24);
    EXPECT_TRUE(view.topDown);
    EXPECT_EQ(view.bits, img.Pixels().data()) << "the view is the bitmap's own memory";
    ASSERT_TRUE(platform::BitmapOf(img.Handle(), view));
    EXPECT_EQ(view.width, 5);
}

TEST(CimageCreate, PixelPositionFollowsTheLayout) {
    Cimage img;
    ASSERT_TRUE(img.CreateNewImage(5, 2));
    Target out(5, 2);
    auto px = img.Pixels();
    std::memset(px.data(), 0, px.size());
    // A row of 5 pixels takes 16 bytes, so (2, 1) starts at 1 * 16 + 2 * 3 = 22. The order within
    // a pixel is blue, green, red.
    px[22] = 1;                     // blue of (2, 1)
    px[23] = 2;                     // green
    px[24] = 3;                     // red
    px[15] = px[16] = px[17] = 99;  // fill bytes of row 0: no pixel
    ASSERT_TRUE(img.OutPut(out.Dc()));
    EXPECT_EQ(out.At(2, 1)[0], 1);
    EXPECT_EQ(out.At(2, 1)[1], 2);
    EXPECT_EQ(out.At(2, 1)[2], 3);
    for (int x = 0; x < 5; ++x) {
        EXPECT_NE(out.At(x, 0)[0], 99) << "fill bytes are no pixel";
    }
    // Written after the first copy: the second OutPut has to show it, so pixel writes take effect
    // with no further call in between.
    px[0] = 200;
    ASSERT_TRUE(img.OutPut(out.Dc()));
    EXPECT_EQ(out.At(0, 0)[0], 200) << "byte 0 is the top-left pixel's blue";
}

TEST(CimageCreate, RefusedSizeLeavesAnExistingBufferIntact) {
    Cimage img;
    ASSERT_TRUE(img.CreateNewImage(8, 8));
    Number(img);
    const auto hdc = img.Hdc();
    const auto handle = img.Handle();
    const std::uint8_t* data = img.Pixels().data();
    // Byte 100 lies in row 4 (4 * 24 = 96) and is the green of (1, 4): 1 * 3 + 4 * 50 + 1 = 204, a
    // value that a freshly zeroed buffer would not hold.
    const std::uint8_t sample = img.Pixels()[100];
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int w, h;
    };
    // The large sizes fail at different steps. 3 * kMax overflows at once; 3 * 715827882 =
    // 2147483646 still fits an int, but rounding it up to a multiple of 4 gives 2147483648, one
    // too many; 50000 x 50000 has a valid row of 150000 bytes, but 7.5 billion bytes in total.
    for (const Case c : {Case{0, 10}, Case{10, -1}, Case{-3, -3}, Case{kMax, 1}, Case{715827882, 1},
                         Case{50000, 50000}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_FALSE(img.CreateNewImage(c.w, c.h));
        EXPECT_EQ(img.Width(), 8);
        EXPECT_EQ(img.Height(), 8);
        EXPECT_EQ(img.Stride(), 24);
        EXPECT_EQ(img.Hdc(), hdc);
        EXPECT_EQ(img.Handle(), handle);
        EXPECT_EQ(img.Pixels().data(), data);
        EXPECT_EQ(img.Pixels()[100], sample);
    }
}

TEST(CimageCreate, SecondCreateGivesBackTheFirstContextAndBitmap) {
    const std::size_t before = platform::LiveGdiObjects();
    Cimage img;
    ASSERT_TRUE(img.CreateNewImage(4, 4));
    EXPECT_EQ(platform::LiveGdiObjects(), before + 2) << "a context and a bitmap";
    const auto firstDc = img.Hdc();
    const auto firstBitmap = img.Handle();
    ASSERT_TRUE(img.CreateNewImage(4, 4)) << "the same size still makes a new buffer";
    EXPECT_EQ(platform::LiveGdiObjects(), before + 2);
    BitmapView view;
    // A new object may get the handle value of a freed one, so a first handle that is still valid
    // is accepted if it is now the current one. The context below is checked the same way.
    EXPECT_FALSE(platform::BitmapOf(firstBitmap, view) && firstBitmap != img.Handle());
    EXPECT_FALSE(platform::IsDeviceContext(firstDc) && firstDc != img.Hdc());
}

TEST(CimageDispose, EndsInEmptyButKeepsTheRowLength) {
    const std::size_t before = platform::LiveGdiObjects();
    Cimage img;
    img.DisposeResource();  // Empty: nothing to do
    EXPECT_EQ(img.Stride(), 0);
    ASSERT_TRUE(img.CreateNewImage(5, 5));
    img.DisposeResource();
    img.DisposeResource();
    EXPECT_EQ(img.Width(), 0);
    EXPECT_EQ(img.Height(), 0);
    EXPECT_EQ(img.Hdc(), 0);
    EXPECT_EQ(img.Handle(), 0);
    EXPECT_TRUE(img.Pixels().empty());
    // 5 pixels take 15 bytes, padded to 16. Since the row length outlives the buffer, a nonzero
    // Stride does not mean that there are pixels.
    EXPECT_EQ(img.Stride(), 16);
    EXPECT_EQ(platform::LiveGdiObjects(), before);
}

TEST(CimageDispose, DestructorGivesBackEverything) {
    const std::size_t before = platform::LiveGdiObjects();
    {
        // Lives in an inner scope so that the destructor has run before the objects are counted.
        Cimage img;
        ASSERT_TRUE(img.CreateNewImage(30, 20));
    }
    EXPECT_EQ(platform::LiveGdiObjects(), before);
}

TEST(CimageCreate, BitmapThatCannotBeCreatedLeavesDcOnly) {
    Cimage img;
    ASSERT_TRUE(img.CreateNewImage(8, 8));
    // The bitmap needs 300 * 100 = 30,000 bytes, beyond this limit. The limit is taken back before
    // the first check, so a failing check cannot leave it set for later tests.
    platform::SetDibAllocationLimitForTesting(1000);
    const bool created = img.CreateNewImage(100, 100);
    platform::SetDibAllocationLimitForTesting(0);
    EXPECT_FALSE(created);
    EXPECT_NE(img.Hdc(), 0) << "the new memory context stays";
    EXPECT_EQ(img.Handle(), 0);
    EXPECT_EQ(img.Width(), 0);
    EXPECT_EQ(img.Height(), 0);
    EXPECT_EQ(img.Stride(), 300);
    EXPECT_TRUE(img.Pixels().empty());
    Target out(2, 2);
    // The size is given explicitly because the buffer's own width and height are 0 here. A memory
    // context starts out with a 1 x 1 stock bitmap, which is what gets copied.
    EXPECT_TRUE(img.OutPut(out.Dc(), 0, 0, 1, 1)) << "the context's stock bitmap is copied";
    std::int32_t r = 5;
    EXPECT_FALSE(img.Quorblend(r, r)) << "nothing to blur, and nothing written";
    img.DisposeResource();
    EXPECT_EQ(img.Hdc(), 0);
}

TEST(CimageCreate, WithoutAMemoryContextNothingIsMadeAndNothingLeaks) {
    Cimage img;
    ASSERT_TRUE(img.CreateNewImage(8, 8));
    // Taken after the first create, so it includes that buffer's context and bitmap. The final
    // count is therefore 2 lower, not equal.
    const std::size_t before = platform::LiveGdiObjects();
    platform::RefuseMemoryDcsForTesting(true);
    const bool created = img.CreateNewImage(100, 100);
    platform::RefuseMemoryDcsForTesting(false);
    EXPECT_FALSE(created);
    EXPECT_EQ(img.Hdc(), 0);
    EXPECT_EQ(img.Handle(), 0) << "no bitmap without a context to hold it";
    EXPECT_EQ(img.Width(), 0);
    EXPECT_EQ(img.Height(), 0);
    // The row length of the refused size (100 * 3) is stored even though neither object was made.
    EXPECT_EQ(img.Stride(), 300);
    EXPECT_TRUE(img.Pixels().empty());
    EXPECT_EQ(platform::LiveGdiObjects(), before - 2) << "the first buffer was given back";
    std::int32_t r = 5;
    EXPECT_FALSE(img.Quorblend(r, r));
}

TEST(CimageOutPut, DefaultsCopyTheWholeBufferToTheOrigin) {
    Cimage img;
    ASSERT_TRUE(img.CreateNewImage(4, 3));
    Number(img);
    // Larger than the image, so a copy that runs too far would overwrite 0xEE. The largest value
    // copied is 3 * 3 + 2 * 50 + 2 = 111, so nothing wraps and no copied byte looks untouched.
    Target out(6, 5);
    ASSERT_TRUE(img.OutPut(out.Dc()));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            if (x < 4 && y < 3) {
                EXPECT_EQ(out.At(x, y)[0], x * 3 + y * 50);
                EXPECT_EQ(out.At(x, y)[2], x * 3 + y * 50 + 2);
            } else {
                EXPECT_EQ(out.At(x, y)[0], 0xEE);
            }
        }
    }
}

TEST(CimageOutPut, CopiesARectangleFromAnOffset) {
    Cimage img;
    ASSERT_TRUE(img.CreateNewImage(10, 10));
    Number(img);
    Target out(20, 30);
    ASSERT_TRUE(img.OutPut(out.Dc(), 10, 20, 5, 6, 1, 2));
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 10 && x < 15 && y >= 20 && y < 26;
            // Target pixel (12, 23) comes from source pixel (3, 5), whose blue is 259 wrapped to
            // 3. No blue in the copied rectangle equals 0xEE.
            const int expected =
                inside ? static_cast<std::uint8_t>((x - 10 + 1) * 3 + (y - 20 + 2) * 50) : 0xEE;
            ASSERT_EQ(out.At(x, y)[0], expected) << "(" << x << ", " << y << ")";
        }
    }
}

TEST(CimageOutPut, ReportsWhatBitBltReports) {
    Cimage img;
    Target out(4, 4);
    EXPECT_FALSE(img.OutPut(out.Dc())) << "an Empty buffer has no context";
    ASSERT_TRUE(img.CreateNewImage(4, 4));
    EXPECT_TRUE(img.OutPut(out.Dc()));
    EXPECT_FALSE(img.OutPut(0));
    EXPECT_FALSE(img.OutPut(out.Dc(), 0, 0, 0, 0, 0, 0, 0x12345678)) << "unknown operation";
    EXPECT_TRUE(img.OutPut(out.Dc(), 0, 0, -3, 2)) << "a negative width is passed on: empty";
    // The earlier copy already replaced the bytes of the first target with zeros. Only a target
    // that still holds 0xEE can show that the XOR left it unchanged.
    Target fresh(4, 4);
    EXPECT_TRUE(img.OutPut(fresh.Dc(), 0, 0, 0, 0, 0, 0, platform::SRCINVERT));
    EXPECT_EQ(fresh.At(0, 0)[0], 0xEE) << "XOR with zeroed pixels keeps the destination";
}

}  // namespace
