// Exact integer division of the blur's sums as a multiply and a shift.
//
// A window holds at most 201 x 201 pixels of at most 255 each, so every window sum is below
// 2^24, and every pixel count below 2^16. Both reciprocals below are exact for those ranges;
// the reasoning is given with each, and the tests check every divisor that can occur.
#pragma once

#include <cstdint>

namespace image {

// Every window sum is below this bound: 201 * 201 * 255 = 10'302'255 < 2^24.
inline constexpr std::uint32_t kWindowSumBound = std::uint32_t{1} << 24;

// floor(s / d) == (s * multiplier) >> shift for every 0 <= s < 2^24 and every divisor d >= 1,
// with l = floor(log2 d), shift = 31 + l and multiplier = ceil(2^shift / d) <= 2^31 + 1, so the
// product fits in 64 bits and the multiplier in 32.
//
// Why: let e = multiplier * d - 2^shift, so 0 <= e < d < 2^(l + 1), and s = q * d + rho with
// 0 <= rho < d. Then s * multiplier / 2^shift = q + (rho + s * e / 2^shift) / d, where
// s * e / 2^shift < 2^24 * 2^(l + 1) / 2^(31 + l) = 1/64, so the bracket stays below d and the
// floor is q.
struct Reciprocal {
    std::uint32_t multiplier;
    std::uint32_t shift;
};

constexpr Reciprocal ReciprocalOf(std::uint32_t divisor) {
    std::uint32_t log2 = 0;
    while ((divisor >> (log2 + 1)) != 0) {
        ++log2;
    }
    const std::uint32_t shift = 31 + log2;
    const std::uint64_t multiplier = ((std::uint64_t{1} << shift) + divisor - 1) / divisor;
    return {static_cast<std::uint32_t>(multiplier), shift};
}

constexpr std::uint32_t DivideExactly(std::uint32_t sum, Reciprocal r) {
    return static_cast<std::uint32_t>((std::uint64_t{sum} * r.multiplier) >> r.shift);
}

// For a whole window: floor(s / n) for a pixel count n of 2..40401 and a sum 0 <= s <= 255 n,
// with a shift of 32 or 40 so that the quotient is one byte of the 64-bit product: byte
// shift / 8, with the bytes above it 0. Exact when 255 n^2 < 2^shift, as above with s < 255 n
// and e < n: n <= 4104 for 32, and n <= 65'665 for 40, where the multiplier ceil(2^40 / n) also
// fits in 32 bits once n > 256. The product s * multiplier <= 255 * 2^shift + 255 n stays below
// 2^(shift + 8).
inline constexpr std::uint32_t kMaxWindowPixels = 201 * 201;
inline constexpr std::uint32_t kLargestByteShift32Count = 4104;

constexpr Reciprocal ByteAlignedReciprocalOf(std::uint32_t pixels) {
    const std::uint32_t shift = pixels <= kLargestByteShift32Count ? 32 : 40;
    const std::uint64_t multiplier = ((std::uint64_t{1} << shift) + pixels - 1) / pixels;
    return {static_cast<std::uint32_t>(multiplier), shift};
}

// The second step of a division in two steps, floor(s / (rows * columns)) =
// floor(floor(s / rows) / columns), for a window cut short at a left or right edge: the first
// step leaves t = floor(s / rows) <= 255 * columns, and then
// floor(t / columns) == (t * ColumnReciprocal(columns)) >> 24 with a 32-bit product, for every
// column count 1..201.
//
// Why: with m = ceil(2^24 / c) and e = m * c - 2^24 < c, t * m / 2^24 = q + (rho + t * e / 2^24) /
// c as above, and t * e < 255 * c * c <= 255 * 201 * 201 < 2^24. The product t * m is at most 255 *
// c * (2^24 / c + 1) = 255 * 2^24 + 255 * c < 2^32.
inline constexpr std::uint32_t kMaxWindowColumns = 201;
inline constexpr std::uint32_t kColumnShift = 24;

constexpr std::uint32_t ColumnReciprocal(std::uint32_t columns) {
    return ((std::uint32_t{1} << kColumnShift) + columns - 1) / columns;
}

}  // namespace image
