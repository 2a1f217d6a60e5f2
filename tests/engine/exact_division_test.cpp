#include "engine/exact_division.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using engine::kMaxWindowColumns;
using engine::kMaxWindowPixels;
using engine::kMaxWindowRows;

// (s * m) >> k never falls below floor(s / d) and never falls as s grows, so it is exact on
// all of q * d .. q * d + d - 1 once it is exact at the top of that block. Checking the top of
// every block up to the largest sum checks every sum.
template <class Quotient>
void ExpectExactUpTo(std::uint32_t divisor, std::uint64_t largest, Quotient quotient) {
    std::uint64_t q = 0;
    for (std::uint64_t top = divisor - 1;; top += divisor, ++q) {
        const std::uint64_t s = top < largest ? top : largest;
        if (quotient(s) != q) {
            FAIL() << s << " / " << divisor << " gives " << quotient(s);
        }
        if (s == largest) {
            return;
        }
    }
}

TEST(ExactDivision, ByteAlignedReciprocalOfEveryPixelCount) {
    for (std::uint32_t n = 2; n <= kMaxWindowPixels; ++n) {
        const auto r = engine::ByteAlignedReciprocalOf(n);
        ASSERT_TRUE(r.shift == 32 || r.shift == 40) << n;
        // A quotient below 256 also means that the bytes above it are 0.
        ExpectExactUpTo(n, 255 * std::uint64_t{n},
                        [&](std::uint64_t s) { return (s * r.multiplier) >> r.shift; });
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

TEST(ExactDivision, RowReciprocalOfEveryRowCount) {
    for (std::uint32_t rows = 2; rows <= kMaxWindowRows; ++rows) {
        const std::uint64_t m = engine::RowReciprocal(rows);
        ASSERT_LT(m, std::uint64_t{1} << 32);
        ExpectExactUpTo(rows, 255 * std::uint64_t{kMaxWindowColumns} * rows,
                        [&](std::uint64_t s) { return (s * m) >> 32; });
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

// Every value below its bound, not only the tops: the product has to stay within 32 bits.
TEST(ExactDivision, ColumnReciprocalOfEveryColumnCountWithin32Bits) {
    for (std::uint32_t c = 1; c <= kMaxWindowColumns; ++c) {
        const std::uint64_t m = engine::ColumnReciprocal(c);
        for (std::uint64_t t = 0; t <= 255 * c; ++t) {
            const std::uint64_t product = t * m;
            if (product >> 32 != 0 || product >> engine::kColumnShift != t / c) {
                FAIL() << t << " / " << c << ": product " << product;
            }
        }
    }
}

// The 16-bit division of whole windows, over every sum of every count that has a reciprocal, as
// the blur computes it: two multiplies that keep the upper halves of 16 x 16-bit products. Few
// counts lack one, none of those of the square windows of radius 1 to 7.
TEST(ExactDivision, Reciprocal16OfEveryCountIn16Bits) {
    auto upper = [](std::uint32_t a, std::uint32_t b) { return (a * b) >> 16; };
    std::uint32_t without = 0;
    for (std::uint32_t n = 3; n <= engine::kMostPixelsIn16Bits; ++n) {
        const engine::Reciprocal16 r = engine::Reciprocal16Of(n);
        if (r.multiplier == 0) {
            ++without;
            EXPECT_TRUE(n >= 186 && n <= 254) << n;
            continue;
        }
        for (std::uint32_t s = 0; s <= 255 * n; ++s) {
            if (upper(upper(s, r.multiplier), r.power) != s / n) {
                FAIL() << s << " / " << n;
            }
        }
    }
    EXPECT_LE(without, 27u);
    for (std::uint32_t side = 3; side <= 15; side += 2) {
        EXPECT_NE(engine::Reciprocal16Of(side * side).multiplier, 0) << side;
    }
    EXPECT_EQ(engine::Reciprocal16Of(2).multiplier, 0);
    EXPECT_EQ(engine::Reciprocal16Of(engine::kMostPixelsIn16Bits + 1).multiplier, 0);
}

}  // namespace
