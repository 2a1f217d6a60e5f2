// SPDX-License-Identifier: LGPL-2.1-or-later
// Exact integer division of the blur's window sums as a multiply and a shift.
//
// A window holds at most 201 x 201 pixels of at most 255 each, so a window sum s of n pixels
// is at most 255 n. Each reciprocal m = ceil(2^k / d) below comes with the range it is exact
// for, and the same reasoning: with e = m d - 2^k (0 <= e < d) and s = q d + rho (rho < d),
// s m / 2^k = q + (rho + s e / 2^k) / d, so (s m) >> k is q whenever s e < 2^k. The tests check
// every divisor that can occur over its whole range.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

inline constexpr std::uint32_t kMaxWindowRows = 201;
inline constexpr std::uint32_t kMaxWindowColumns = 201;
inline constexpr std::uint32_t kMaxWindowPixels = kMaxWindowRows * kMaxWindowColumns;

struct Reciprocal {
    std::uint32_t multiplier;
    std::uint32_t shift;
};

// A whole window, in one step: floor(s / n) for a pixel count n of 2..40401 and a sum
// 0 <= s <= 255 n, with a shift of 32 or 40, so that the quotient is a whole byte of the
// 64-bit product, byte shift / 8, with the bytes above it 0.
//
// Exact when 255 n^2 < 2^shift (s < 256 n, e < n): n <= 4104 for 32, n <= 65'665 for 40, where
// the multiplier ceil(2^40 / n) also fits in 32 bits as n > 256. The product is at most
// 255 n (2^shift / n + 1) = 255 * 2^shift + 255 n < 2^(shift + 8).
inline constexpr std::uint32_t kLargestCountForShift32 = 4104;

constexpr Reciprocal ByteAlignedReciprocalOf(std::uint32_t pixels) {
    const std::uint32_t shift = pixels <= kLargestCountForShift32 ? 32 : 40;
    const std::uint64_t multiplier = ((std::uint64_t{1} << shift) + pixels - 1) / pixels;
    return {static_cast<std::uint32_t>(multiplier), shift};
}

// A window cut at the left or right edge, in two steps:
// floor(s / (rows * columns)) = floor(floor(s / rows) / columns).
//
// The first: floor(s / rows) == (s * RowReciprocal(rows)) >> 32, the upper half of the
// product, for rows 2..201 and 0 <= s <= 255 * 201 * rows: s e < 255 * 201^3 < 2^32, and the
// reciprocal ceil(2^32 / rows) is below 2^32.
constexpr std::uint32_t RowReciprocal(std::uint32_t rows) {
    return static_cast<std::uint32_t>(((std::uint64_t{1} << 32) + rows - 1) / rows);
}

// The second: the first leaves t = floor(s / rows) <= 255 * columns, and
// floor(t / columns) == (t * ColumnReciprocal(columns)) >> 24 with a 32-bit product for
// columns 1..201: t e < 255 * 201^2 < 2^24, and t m <= 255 * 2^24 + 255 * columns < 2^32.
inline constexpr std::uint32_t kColumnShift = 24;

constexpr std::uint32_t ColumnReciprocal(std::uint32_t columns) {
    return ((std::uint32_t{1} << kColumnShift) + columns - 1) / columns;
}

// A whole window of few pixels in 16 bits: floor(s / n) for a pixel count n of 3..257 and a
// sum 0 <= s <= 255 n < 2^16, as two multiplies that keep the upper 16 bits of their 32-bit
// products, floor(floor(s * multiplier / 2^16) * power / 2^16) with power = 2^(16 - shift),
// which is floor(s * multiplier / 2^k) for k = 16 + shift.
//
// With m = ceil(2^k / n) and e = m n - 2^k, (s * m) >> k is floor(s / n) whenever s e < 2^k
// for the largest sum that leaves a remainder of n - 1, s = 255 n - 1, which leaves room for
// the sums with smaller remainders up to 255 n (see the top of this file): (255 n - 1) e < 2^k.
// The multiplier has to stay below 2^16 and the shift at 1..15; the smallest shift that passes
// is taken. For n = 2 and 27 counts between 186 and 254 none does: their windows divide in 32
// bits. The tests check every count over all its sums.
inline constexpr std::uint32_t kMostPixelsIn16Bits = 257;

struct Reciprocal16 {
    std::uint16_t multiplier;  // 0: the count has none
    std::uint16_t power;
};

constexpr Reciprocal16 FindReciprocal16(std::uint32_t pixels) {
    for (std::uint32_t shift = 1; pixels >= 3 && shift < 16; ++shift) {
        const std::uint64_t total = std::uint64_t{1} << (16 + shift);
        const std::uint64_t m = (total + pixels - 1) / pixels;
        if (m >= (1u << 16)) {
            break;
        }
        if ((255 * std::uint64_t{pixels} - 1) * (m * pixels - total) < total) {
            return {static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(1u << (16 - shift))};
        }
    }
    return {0, 0};
}

inline constexpr auto kReciprocals16 = [] {
    std::array<Reciprocal16, kMostPixelsIn16Bits + 1> table{};
    for (std::uint32_t n = 0; n <= kMostPixelsIn16Bits; ++n) {
        table[n] = FindReciprocal16(n);
    }
    return table;
}();

// The 16-bit reciprocal of a count, multiplier 0 for none.
constexpr Reciprocal16 Reciprocal16Of(std::uint32_t pixels) {
    return pixels <= kMostPixelsIn16Bits ? kReciprocals16[pixels] : Reciprocal16{0, 0};
}

}  // namespace engine
