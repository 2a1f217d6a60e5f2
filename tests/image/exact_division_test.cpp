#include "image/exact_division.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using image::ByteAlignedReciprocalOf;
using image::ColumnReciprocal;
using image::DivideExactly;
using image::ReciprocalOf;

// (s * multiplier) >> shift never falls below floor(s / d) and never falls as s grows, so it is
// exact on all of q * d .. q * d + d - 1 when it is exact at the top of that range. Checking the
// top of every range covers every numerator below the bound.
//
// Pixel counts: any product of 1..201 rows and 1..201 columns, with sums up to 255 times the
// count. Row counts (the first step at a cut window): 1..201, with sums up to 255 * 201 times
// the count. Both are checked up to the bound the reciprocal is made for, 2^24, where that is
// not far.
TEST(ExactDivision, ReciprocalOfEveryDivisorThatCanOccur) {
    constexpr std::uint32_t kLargestCount = 201 * 201;
    for (std::uint32_t d = 1; d <= kLargestCount; ++d) {
        const auto r = ReciprocalOf(d);
        ASSERT_LT(r.shift, 64u);
        const std::uint64_t last =
            d <= 201 ? image::kWindowSumBound - 1 : 256 * std::uint64_t{d} - 1;
        std::uint32_t quotient = 0;
        for (std::uint64_t top = d - 1; top <= last; top += d, ++quotient) {
            const auto s = static_cast<std::uint32_t>(top);
            if (DivideExactly(s, r) != quotient) {
                FAIL() << s << " / " << d << " gives " << DivideExactly(s, r);
            }
        }
    }
}

TEST(ExactDivision, ReciprocalOfLargeDivisorsUpToTheBound) {
    for (const std::uint32_t d : {202u, 1000u, 40'000u, 40'401u, 65'535u, 65'536u}) {
        const auto r = ReciprocalOf(d);
        for (std::uint64_t top = d - 1; top < image::kWindowSumBound; top += d) {
            ASSERT_EQ(DivideExactly(static_cast<std::uint32_t>(top), r), top / d)
                << top << " / " << d;
        }
    }
}

// Whole windows: every pixel count that can occur with every sum up to 255 times the count. The
// quotient has to be a whole byte of the product, the bytes above it zero.
TEST(ExactDivision, ByteAlignedReciprocalOfEveryPixelCount) {
    for (std::uint32_t n = 2; n <= image::kMaxWindowPixels; ++n) {
        const auto r = ByteAlignedReciprocalOf(n);
        ASSERT_TRUE(r.shift == 32 || r.shift == 40) << n;
        for (std::uint32_t q = 0; q <= 255; ++q) {
            const std::uint64_t top =
                q == 255 ? 255 * std::uint64_t{n} : (q + 1) * std::uint64_t{n} - 1;
            const std::uint64_t product = top * r.multiplier;
            if (product >> r.shift != q) {
                FAIL() << top << " / " << n << " gives " << (product >> r.shift);
            }
        }
    }
}

// Every column count of a window and every value the first step can leave for it.
TEST(ExactDivision, ColumnReciprocalOfEveryColumnCountIsExactWithin32Bits) {
    for (std::uint32_t c = 1; c <= image::kMaxWindowColumns; ++c) {
        const std::uint64_t m = ColumnReciprocal(c);
        for (std::uint64_t t = 0; t <= 255 * c; ++t) {
            const std::uint64_t product = t * m;
            if (product >> 32 != 0 || product >> image::kColumnShift != t / c) {
                FAIL() << t << " / " << c << ": product " << product;
            }
        }
    }
}

}  // namespace
