// SPDX-License-Identifier: LGPL-2.1-or-later
// The constant tables of the box blur's horizontal pass, for pixels of kBytes bytes (1, 3 or 4),
// each byte a lane of its own: lane l of a row holds channel l mod kBytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/exact_division.h"

namespace engine::blur_tables {

// A step reads eight lanes of column sums from where its window enters and leaves: the margin
// after the picture is kBytes * radiusX + kReadAhead lanes.
inline constexpr std::ptrdiff_t kReadAhead = 7;

// Column reciprocals laid out kBytes lanes a pixel, so that the reciprocals of four lanes at an
// edge are one load. A window at pixel x holds c = min(x + r + 1, width + r - x, 2r + 1, width)
// columns, and as the reciprocal falls when the count grows, the reciprocal of c is the largest
// of the four terms' reciprocals. Counts above 201 are never the smallest term and hold 0.
constexpr std::uint32_t ReciprocalOrZero(std::ptrdiff_t columns) {
    return columns >= 1 && columns <= std::ptrdiff_t{kMaxWindowColumns}
               ? ColumnReciprocal(static_cast<std::uint32_t>(columns))
               : 0;
}

template <int kBytes>
struct ColumnReciprocals {
    // fromLeft[kBytes a + c] belongs to a count of a columns and rises with the lane: the term
    // x + r + 1 of lane kBytes x + c is at fromLeft[lane + kBytes (r + 1)]. From kFromLeftZeros
    // on all are 0.
    static constexpr std::ptrdiff_t kFromLeftZeros = kBytes * (kMaxWindowColumns + 1);
    static constexpr auto kFromLeft = [] {
        std::array<std::uint32_t, kFromLeftZeros + 4> table{};
        for (std::ptrdiff_t j = 0; j < kFromLeftZeros; ++j) {
            table[j] = ReciprocalOrZero(j / kBytes);
        }
        return table;
    }();

    // fromRight[kBytes (kFromRightTop - b) + c] belongs to a count of b columns and falls with
    // the lane: the term width + r - x of lane kBytes x + c is at
    // fromRight[lane + kBytes (top - width - r)]. A step whose lanes would come before the
    // table is far from the right edge and reads its first four entries, which belong to counts
    // above 201 and are 0: the top leaves room for four lanes of counts 202 and up (for one byte
    // a pixel, four counts; with 202 + 0 the first four lanes would take in 201 and 200, whose
    // reciprocals exceed that of a whole window of 201 columns).
    static constexpr std::ptrdiff_t kFromRightTop = kMaxWindowColumns + 2 + 3 / kBytes;
    static constexpr auto kFromRight = [] {
        std::array<std::uint32_t, kBytes * kFromRightTop + 4> table{};
        for (std::ptrdiff_t j = 0; j < kBytes * kFromRightTop; ++j) {
            table[j] = ReciprocalOrZero(kFromRightTop - j / kBytes);
        }
        return table;
    }();
};

template <int kBytes>
constexpr bool FromRightStartsWithFourZeros() {
    const auto& table = ColumnReciprocals<kBytes>::kFromRight;
    return table[0] == 0 && table[1] == 0 && table[2] == 0 && table[3] == 0;
}
static_assert(FromRightStartsWithFourZeros<1>() && FromRightStartsWithFourZeros<3>() &&
              FromRightStartsWithFourZeros<4>());

// Byte shuffles within a 128-bit block (0x80 makes a zero), for the four lanes of a step:
// kQuotientBytes[q - 4][v] takes the quotients out of the 64-bit products of whole windows
// (even lane at byte q, odd lane at byte q + 1), kLowBytes[v] the low bytes of 32-bit
// quotients; both put them at bytes 4v..4v + 3, so that four steps are gathered with an OR.
constexpr std::array<std::uint8_t, 16> GatherBytes(const int (&from)[4], int v) {
    std::array<std::uint8_t, 16> control{};
    for (int b = 0; b < 16; ++b) {
        const int source = b - 4 * v;
        control[b] = source >= 0 && source < 4 ? static_cast<std::uint8_t>(from[source]) : 0x80;
    }
    return control;
}
inline constexpr auto kQuotientBytes = [] {
    std::array<std::array<std::array<std::uint8_t, 16>, 4>, 2> table{};
    for (int q = 0; q < 2; ++q) {
        for (int v = 0; v < 4; ++v) {
            table[q][v] = GatherBytes({4 + q, 5 + q, 12 + q, 13 + q}, v);
        }
    }
    return table;
}();
alignas(32) inline constexpr auto kLowBytes = [] {
    std::array<std::array<std::uint8_t, 32>, 4> table{};
    for (int v = 0; v < 4; ++v) {
        const auto block = GatherBytes({0, 4, 8, 12}, v);
        for (int b = 0; b < 32; ++b) {
            table[v][b] = block[b % 16];
        }
    }
    return table;
}();

// The tables below depend on the pixel size. They are variable templates with internal linkage:
// an inline one would be a unique global symbol, which even a hidden-visibility build exports
// from the shared library.
//
// The carry of window sums into the next step, for lanes of kLaneBytes bytes, L = 16 /
// kLaneBytes to a block: lane j takes the sum of the same channel's lane before it, lane
// t(j) = L - kBytes + j mod kBytes of the step before (for three bytes in 32-bit lanes, lanes
// 1, 2, 3, 1 of each block). Taken kSteps times over, from a step to the step kSteps later, lane
// j takes lane t^kSteps(j).
template <int kLaneBytes, int kBytes, int kSteps>
static constexpr auto kCarryBytesOf = [] {
    constexpr int kBlockLanes = 16 / kLaneBytes;
    std::array<std::uint8_t, 32> table{};
    for (int b = 0; b < 32; ++b) {
        int lane = (b % 16) / kLaneBytes;
        for (int k = 0; k < kSteps; ++k) {
            lane = kBlockLanes - kBytes + lane % kBytes;
        }
        table[b] = static_cast<std::uint8_t>(kLaneBytes * lane + b % kLaneBytes);
    }
    return table;
}();

// Four 32-bit lanes a step, and eight 16-bit lanes a step for whole windows summed in 16 bits.
template <int kBytes, int kSteps>
static constexpr auto kCarryBytesAfter = kCarryBytesOf<4, kBytes, kSteps>;
template <int kBytes>
static constexpr auto kCarryBytes16 = kCarryBytesOf<2, kBytes, 1>;

// Between the two: the carry of 32-bit lanes and that of 16-bit lanes both hold in lane j the
// sum of lane at - kBytes + j mod kBytes for a step at lane `at`, so each takes lane j mod
// kBytes of the other (0x80 zeroes the upper halves of the 32-bit lanes).
template <int kBytes>
static constexpr auto kCarryTo16Bytes = [] {
    std::array<std::uint8_t, 32> table{};
    for (int b = 0; b < 32; ++b) {
        const int lane = (b % 16) / 2;
        table[b] = static_cast<std::uint8_t>(4 * (lane % kBytes) + b % 2);
    }
    return table;
}();
template <int kBytes>
static constexpr auto kCarryTo32Bytes = [] {
    std::array<std::uint8_t, 32> table{};
    for (int b = 0; b < 32; ++b) {
        const int lane = (b % 16) / 4;
        table[b] = b % 4 < 2 ? static_cast<std::uint8_t>(2 * (lane % kBytes) + b % 4) : 0x80;
    }
    return table;
}();

// The low bytes of eight 16-bit quotients, to bytes 8s..8s + 7 of each block for step s of two.
inline constexpr auto kLowBytes16 = [] {
    std::array<std::array<std::uint8_t, 32>, 2> table{};
    for (int s = 0; s < 2; ++s) {
        for (int b = 0; b < 32; ++b) {
            const int source = b % 16 - 8 * s;
            table[s][b] = source >= 0 && source < 8 ? static_cast<std::uint8_t>(2 * source) : 0x80;
        }
    }
    return table;
}();

}  // namespace engine::blur_tables
