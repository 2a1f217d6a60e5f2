// SPDX-License-Identifier: LGPL-2.1-or-later
// Exact integer division of the blur's window sums as a multiply and a shift.
//
// A window holds at most 201 x 201 pixels of at most 255 each, so a window sum s of n pixels
// is at most 255 n. Each reciprocal m = ceil(2^k / d) below comes with the range it is exact
// for, and the same reasoning: with e = m d - 2^k (0 <= e < d) and s = q d + rho (rho < d),
// s m / 2^k = q + (rho + s e / 2^k) / d, so (s m) >> k is q whenever s e < 2^k. The tests check
// every divisor that can occur over its whole range.
#pragma once

#include <cstdint>

namespace image {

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

}  // namespace image
