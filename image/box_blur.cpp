// The fast form of the box blur: the sums and quotients of BoxBlur24Scalar, computed in place
// with the SIMD instructions the processor has, chosen once at run time.
//
// Column sums are kept per byte of the interleaved row: 3 * width lanes of 16 bits (a column
// sum is at most 201 * 255), with zeros on both sides so that the horizontal window can run
// past either edge. Rows are made two at a time, each pair in two passes:
//
// - the vertical pass carries the column sums down a row, adding the entering source row and
//   subtracting the leaving one, 16 lanes at a time; the two rows of a pair have column sums of
//   their own;
// - the horizontal pass carries each lane's window sum from the lane three to its left (the
//   same channel of the pixel before): sum[i] = sum[i - 3] + col[i + 3r] - col[i - 3r - 3].
//   It takes four lanes of each of the two rows at a step, the upper row in the lower 128 bits
//   of a vector and the lower row in the upper 128 bits, so that the running sum never crosses
//   a 128-bit block: within the four lanes it is one shifted addition, and the carry into the
//   next step is one shuffle. (Lane permutations across blocks are slow, and a carry through
//   one would hold up every step.)
//
// Every vertical window of a row holds the same number of rows, so a row has one pixel count
// for all windows that the picture does not cut at the left or right: there one reciprocal
// serves the whole row and leaves each quotient in a byte of its product, and four steps of
// quotients are gathered into bytes together. A window cut at an edge divides in two steps,
// first by its rows, then by its columns with a reciprocal per lane from a table
// (image/exact_division.h). Whole windows divide with one multiply-add in single precision
// instead wherever a multiplier has been proven exact for their pixel count (see
// FloatMultiplierFor), which on processors with a fused multiply-add is every count.
//
// In place: a row's source bytes are still needed as the leaving row radiusY + 1 rows after
// they are overwritten, so each row is copied into a ring of radiusY + 1 rows just before its
// blurred bytes replace it. Everything else is read before it is written.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "image/box_blur.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// Must come after foreach_target.h.
#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "image/box_blur.h"
#include "image/exact_division.h"

#ifndef QUORBLEND_IMAGE_BOX_BLUR_ONCE
#define QUORBLEND_IMAGE_BOX_BLUR_ONCE

// The steps of the horizontal pass are lambdas over the state of a row pair, which has to stay
// in registers.
#define QUORBLEND_ALWAYS_INLINE __attribute__((always_inline))

namespace image::blur_tables {

// A step reads eight lanes of column sums from where its window enters and leaves: the margin
// after the picture is 3 * radiusX + kReadAhead lanes.
inline constexpr std::ptrdiff_t kReadAhead = 7;

// Column reciprocals laid out three lanes a pixel, so that the reciprocals of four lanes at an
// edge are one load. A window at pixel x holds c = min(x + r + 1, width + r - x, 2r + 1, width)
// columns, and as the reciprocal falls when the count grows, the reciprocal of c is the largest
// of the four terms' reciprocals. Counts above 201 are never the smallest term and hold 0.
constexpr std::uint32_t ReciprocalOrZero(std::ptrdiff_t columns) {
    return columns >= 1 && columns <= std::ptrdiff_t{kMaxWindowColumns}
               ? ColumnReciprocal(static_cast<std::uint32_t>(columns))
               : 0;
}

// kFromLeft[3a + c] belongs to a count of a columns and rises with the lane: the term x + r + 1
// of lane 3x + c is at kFromLeft[3x + c + 3r + 3]. From kFromLeftZeros on all are 0.
inline constexpr std::ptrdiff_t kFromLeftZeros = 3 * (kMaxWindowColumns + 1);
inline constexpr auto kFromLeft = [] {
    std::array<std::uint32_t, kFromLeftZeros + 4> table{};
    for (std::ptrdiff_t j = 0; j < kFromLeftZeros; ++j) {
        table[j] = ReciprocalOrZero(j / 3);
    }
    return table;
}();

// kFromRight[3 (kFromRightTop - b) + c] belongs to a count of b columns and falls with the
// lane: the term width + r - x of lane 3x + c is at kFromRight[3x + c + 3 (top - width - r)].
// A step whose lanes would come before the table is far from the right edge and reads its first
// four entries, which belong to counts above 201 and are 0.
inline constexpr std::ptrdiff_t kFromRightTop = kMaxWindowColumns + 2;
inline constexpr auto kFromRight = [] {
    std::array<std::uint32_t, 3 * kFromRightTop + 4> table{};
    for (std::ptrdiff_t j = 0; j < 3 * kFromRightTop; ++j) {
        table[j] = ReciprocalOrZero(kFromRightTop - j / 3);
    }
    return table;
}();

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
// The carry into the next step: lanes 1, 2, 3, 1 of each block.
alignas(32) inline constexpr std::uint8_t kCarryBytes[32] = {
    4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 4, 5, 6, 7,
    4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 4, 5, 6, 7};

}  // namespace image::blur_tables
#endif

HWY_BEFORE_NAMESPACE();
namespace image::HWY_NAMESPACE {

#if HWY_TARGET == HWY_SCALAR || HWY_HAVE_SCALABLE

// One lane is no vector, and vectors of unknown length do not fit the fixed shuffles below:
// these blur the whole picture with the scalar form, in place through a copy, and take no
// bands.
void BoxBlur24BandSimd(std::uint8_t* pixels, int width, int height, int stride, int radiusX,
                       int radiusY, const BandEdges& /*band*/) {
    const std::size_t bytes = static_cast<std::size_t>(stride) * height;
    const auto source = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    std::memcpy(source.get(), pixels, bytes);
    BoxBlur24Scalar(source.get(), pixels, width, height, stride, radiusX, radiusY);
}

bool CutsIntoBands() {
    return false;
}

bool WholeWindowFloatQuotients(std::uint32_t /*pixels*/, const std::uint32_t* /*sums*/,
                               std::size_t /*count*/, std::uint8_t* /*quotients*/) {
    return false;
}

#else

namespace hn = hwy::HWY_NAMESPACE;

// 32-bit lanes for the window sums: one or two 128-bit blocks.
using D32 = hn::CappedTag<std::uint32_t, 8>;
using V32 = hn::Vec<D32>;
using D64 = hn::Repartition<std::uint64_t, D32>;
using V64 = hn::Vec<D64>;
using DBytes = hn::Repartition<std::uint8_t, D32>;
using VBytes = hn::Vec<DBytes>;
constexpr std::size_t kLanes = hn::MaxLanes(D32());
static_assert(kLanes == 4 || kLanes == 8, "a step is one or two 128-bit blocks");
// Vectors that hold the four lanes of each of two rows: one of two blocks, or two of one.
constexpr int kPairVectors = kLanes == 8 ? 1 : 2;

// Calls f(std::integral_constant<int, k>()) for k = 0..kCount-1.
template <int kCount, class F>
HWY_INLINE void ForEachIndex(F&& f) {
    [&]<int... k>(std::integer_sequence<int, k...>) {
        (f(std::integral_constant<int, k>()), ...);
    }
    (std::make_integer_sequence<int, kCount>());
}

// to[l] = from[l] + enter[l] - leave[l] for the lanes of one row; either source row may be
// missing, and `to` may be `from`.
template <bool kEnter, bool kLeave>
void UpdateColumns(const std::uint16_t* from, std::uint16_t* to, const std::uint8_t* enter,
                   const std::uint8_t* leave, std::ptrdiff_t lanes) {
    const hn::CappedTag<std::uint16_t, 16> d;
    const hn::Rebind<std::uint8_t, decltype(d)> d8;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(hn::Lanes(d));
    std::ptrdiff_t l = 0;
    for (; l + n <= lanes; l += n) {
        auto sums = hn::LoadU(d, from + l);
        if constexpr (kEnter) {
            sums = hn::Add(sums, hn::PromoteTo(d, hn::LoadU(d8, enter + l)));
        }
        if constexpr (kLeave) {
            sums = hn::Sub(sums, hn::PromoteTo(d, hn::LoadU(d8, leave + l)));
        }
        hn::StoreU(sums, d, to + l);
    }
    for (; l < lanes; ++l) {
        int sum = from[l];
        if constexpr (kEnter) {
            sum += enter[l];
        }
        if constexpr (kLeave) {
            sum -= leave[l];
        }
        to[l] = static_cast<std::uint16_t>(sum);
    }
}

void UpdateColumns(const std::uint16_t* from, std::uint16_t* to, const std::uint8_t* enter,
                   const std::uint8_t* leave, std::ptrdiff_t lanes) {
    if (enter != nullptr && leave != nullptr) {
        UpdateColumns<true, true>(from, to, enter, leave, lanes);
    } else if (enter != nullptr) {
        UpdateColumns<true, false>(from, to, enter, leave, lanes);
    } else if (leave != nullptr) {
        UpdateColumns<false, true>(from, to, enter, leave, lanes);
    } else if (from != to) {
        std::memcpy(to, from, static_cast<std::size_t>(lanes) * sizeof(std::uint16_t));
    }
}

// The values of one step: four lanes of each of the two rows. The constructor is declared here,
// within this target's instructions: GCC compiles an implicit one without them and then cannot
// inline the vectors' own constructors into it (an error on NEON).
struct Pair {
    Pair() = default;
    V32 v[kPairVectors];
};

// 32 bytes: 16 for the upper row, then 16 for the lower one, each its value repeated.
template <class T>
struct PairLanes {
    alignas(32) T lanes[32 / sizeof(T)];
    PairLanes(T upper, T lower) {
        for (std::size_t j = 0; j < 32 / sizeof(T); ++j) {
            lanes[j] = j < 16 / sizeof(T) ? upper : lower;
        }
    }
};

// A value per row, loaded from 32 bytes laid out like PairLanes.
template <class D>
HWY_INLINE void LoadPair(D d, const hn::TFromD<D>* both, hn::Vec<D> (&to)[kPairVectors]) {
    ForEachIndex<kPairVectors>([&](auto p) { to[p] = hn::LoadU(d, both + p * hn::Lanes(d)); });
}

// The column sums of the step at lane `at` of both rows and of the step after it, from one
// 16-byte load of each row.
HWY_INLINE void LoadColumns(const std::uint16_t* upper, const std::uint16_t* lower,
                            std::ptrdiff_t at, Pair& first, Pair& second) {
    const D32 d;
    if constexpr (kLanes == 8) {
        const hn::Repartition<std::uint16_t, D32> d16;
        const auto both = hn::ConcatUpperLower(d16, hn::LoadDup128(d16, lower + at),
                                               hn::LoadDup128(d16, upper + at));
        first.v[0] = hn::ZipLower(d, both, hn::Zero(d16));
        second.v[0] = hn::ZipUpper(d, both, hn::Zero(d16));
    } else {
        const hn::Rebind<std::uint16_t, D32> d16;
        first.v[0] = hn::PromoteTo(d, hn::LoadU(d16, upper + at));
        first.v[1] = hn::PromoteTo(d, hn::LoadU(d16, lower + at));
        second.v[0] = hn::PromoteTo(d, hn::LoadU(d16, upper + at + 4));
        second.v[1] = hn::PromoteTo(d, hn::LoadU(d16, lower + at + 4));
    }
}

// Four entries of a table, for both rows alike.
HWY_INLINE V32 LoadFourForBoth(const std::uint32_t* table) {
    const D32 d;
    if constexpr (kLanes == 8) {
        return hn::LoadDup128(d, table);
    } else {
        return hn::LoadU(d, table);
    }
}

// floor(sums / rows) lane by lane, with the RowReciprocal of each lane's row count.
HWY_INLINE V32 DivideByRows(V32 sums, V32 reciprocal) {
    const D32 d;
    const D64 d64;
    const V64 even = hn::MulEven(sums, reciprocal);
    const V64 odd =
        hn::MulEven(hn::BitCast(d, hn::ShiftRight<32>(hn::BitCast(d64, sums))), reciprocal);
    // Each quotient is the upper half of its 64-bit product.
    return hn::OddEven(hn::BitCast(d, odd), hn::BitCast(d, hn::ShiftRight<32>(even)));
}

// Products of whole-window sums and a ByteAlignedReciprocalOf multiplier: each 64-bit lane
// holds the quotient of its even lane at byte q and that of its odd lane at byte q + 1. The
// odd sum is taken 2^8 times, which moves its quotient up a byte; `oddKeep` clears the bytes of
// the odd product below its quotient.
HWY_INLINE V32 QuotientProducts(V32 sums, V32 multiplier, V64 oddKeep) {
    const D32 d;
    const D64 d64;
    // Sums are below 2^24, so the even sum shifted down by 24 leaves 0 beside the odd one.
    const V32 oddTimes256 = hn::BitCast(d, hn::ShiftRight<24>(hn::BitCast(d64, sums)));
    const V64 even = hn::MulEven(sums, multiplier);
    const V64 odd = hn::MulEven(oddTimes256, multiplier);
    return hn::BitCast(d, hn::Or(even, hn::And(odd, oddKeep)));
}

// Whole windows in single precision. For a window of n pixels the sum s is first lowered by
// FloatOffset(n) = (n - 1) / 2, which the horizontal pass does once for a whole row through the
// start of its running sums. t = s - (n - 1) / 2 is then exact as a float (|t| < 2^24), and
// t / n lies within a half of floor(s / n). With a multiplier m close to 1 / n, the multiply-add
// fl(t * m + 1.5 * 2^23) lands among the floats that are whole numbers, at 1.5 * 2^23 plus t * m
// rounded to the nearest: the quotient is the low byte of the result's bits.
//
// Whether a given m gives floor(s / n) for every sum cannot be read off a formula, but it can be
// proven cheaply: the result never falls as s grows (each rounding is monotonic), so it is right
// for all sums 0..255 n once it is right for s = 0 and at both ends of each quotient's run of
// sums, s = k n - 1 and s = k n for k = 1..255. ProvenExact checks those 511 sums with the very
// operations the blur uses. With a fused multiply-add one of the 17 floats nearest below and
// above 1 / n passes for every count up to 201 * 201, most often 1 / n rounded itself; with a
// separate multiply and add (SSE4 and SSSE3) counts from 22974 on often have none and divide in
// integers.
using DF = hn::Rebind<float, D32>;
using VF = hn::Vec<DF>;
constexpr float kWholeFloats = 12582912.0f;  // 1.5 * 2^23
constexpr std::uint32_t kWholeFloatsBits = 0x4B40'0000;

constexpr std::uint32_t FloatOffset(std::uint32_t pixels) {
    return (pixels - 1) / 2;
}

// The bits of fl(t * m + 1.5 * 2^23) for window sums already lowered by FloatOffset.
HWY_INLINE V32 FloatQuotients(V32 loweredSums, VF multiplier) {
    const D32 d;
    const DF df;
    const hn::Rebind<std::int32_t, D32> di;
    return hn::BitCast(d, hn::MulAdd(hn::ConvertTo(df, hn::BitCast(di, loweredSums)), multiplier,
                                     hn::Set(df, kWholeFloats)));
}

// What FloatQuotients makes of whole sums of windows of `pixels` pixels with `multiplier`, as
// whole numbers: floor(s / pixels) where the multiplier is right for that sum.
HWY_INLINE V32 FloatQuotientsOf(V32 sums, std::uint32_t pixels, float multiplier) {
    const D32 d;
    return hn::Sub(
        FloatQuotients(hn::Sub(sums, hn::Set(d, FloatOffset(pixels))), hn::Set(DF(), multiplier)),
        hn::Set(d, kWholeFloatsBits));
}

// True when FloatQuotients with `multiplier` gives floor(s / pixels) for every sum
// s = 0..255 pixels.
bool ProvenExact(std::uint32_t pixels, float multiplier) {
    const D32 d;
    const V32 one = hn::Set(d, 1);
    auto quotients = [&](V32 sums) { return FloatQuotientsOf(sums, pixels, multiplier); };
    if (!hn::AllTrue(d, hn::Eq(quotients(hn::Zero(d)), hn::Zero(d)))) {
        return false;
    }
    const auto lanes = static_cast<std::uint32_t>(hn::Lanes(d));
    for (std::uint32_t first = 1; first <= 255; first += lanes) {
        const V32 k = hn::Min(hn::Iota(d, first), hn::Set(d, 255));
        const V32 runStart = hn::Mul(k, hn::Set(d, pixels));
        const auto right = hn::And(hn::Eq(quotients(runStart), k),
                                   hn::Eq(quotients(hn::Sub(runStart, one)), hn::Sub(k, one)));
        if (!hn::AllTrue(d, right)) {
            return false;
        }
    }
    return true;
}

// 0 when none of the 17 floats nearest 1 / pixels is proven exact.
float FindFloatMultiplier(std::uint32_t pixels) {
    const auto nearest = std::bit_cast<std::uint32_t>(1.0f / static_cast<float>(pixels));
    // Positive floats in order have their bits in order: 1 / pixels, then the 8 below it, then
    // the 8 above.
    for (int step = 0; step <= 16; ++step) {
        const float multiplier =
            std::bit_cast<float>(step <= 8 ? nearest - static_cast<std::uint32_t>(step)
                                           : nearest + static_cast<std::uint32_t>(step - 8));
        if (ProvenExact(pixels, multiplier)) {
            return multiplier;
        }
    }
    return 0.0f;
}

// The proven multiplier for a whole window of `pixels` pixels, 0 for none. Each count is looked
// for once in the life of the program, on whichever thread first needs it: the entries are
// atomic, and two threads that race for one find the same value.
float FloatMultiplierFor(std::uint32_t pixels) {
    // The bits of each count's multiplier, kNone where it has none, 0 where not yet looked for.
    constexpr std::uint32_t kNone = 1;
    static std::atomic<std::uint32_t> found[kMaxWindowPixels + 1];
    std::uint32_t bits = found[pixels].load(std::memory_order_relaxed);
    if (bits == 0) {
        const float multiplier = FindFloatMultiplier(pixels);
        bits = multiplier != 0.0f ? std::bit_cast<std::uint32_t>(multiplier) : kNone;
        found[pixels].store(bits, std::memory_order_relaxed);
    }
    return bits != kNone ? std::bit_cast<float>(bits) : 0.0f;
}

// The divisions of a row whose vertical windows hold `rows` rows: whole windows at once, in
// single precision where a multiplier is proven for their count and in integers otherwise, cut
// windows by their rows first.
struct RowDivisors {
    Reciprocal whole;
    std::uint32_t byRows;   // RowReciprocal, for more than one row
    float byFloat;          // FloatMultiplierFor the whole window's count, or 0
    std::uint32_t lowered;  // FloatOffset of that count, for the division by byFloat
};

RowDivisors DivisorsFor(std::uint32_t rows, std::uint32_t columns) {
    const std::uint32_t pixels = rows * columns;
    return {ByteAlignedReciprocalOf(pixels), rows > 1 ? RowReciprocal(rows) : 0,
            FloatMultiplierFor(pixels), FloatOffset(pixels)};
}

// What the horizontal pass needs of one output row.
struct RowToBlur {
    const std::uint16_t* col;  // the column sum of lane 0, with zeros around it
    std::uint8_t* out;         // none: computed alike, but written nowhere
    RowDivisors divisors;
};

// Four lanes make a step, and three lanes (blue, green, red) a pixel: lane l holds channel
// l mod 3, and the channels of a step's lanes repeat every kPhases steps.
constexpr std::ptrdiff_t kStepLanes = 4;
constexpr std::ptrdiff_t kChannels = 3;
constexpr int kPhases = 3;
// Steps of the priming sum loaded at once: two per load of LoadColumns, three loads, so that
// each block of them starts at the same phase.
constexpr int kPrimingSteps = 2 * kPhases;
constexpr std::ptrdiff_t kPrimingLanes = kPrimingSteps * kStepLanes;

// The window sums of the pixel left of the picture, for both rows: the sum of each channel over
// the first min(radiusX, width) columns, which the window of pixel -1 reaches, in each lane of
// that channel, less lowered[r] for row r (every window sum of that row is then lowered alike),
// laid out for the carry of the first step. Whole blocks of kPrimingLanes are
// summed with vectors, one sum per phase (step k of a block holds channel (4k + j) mod 3 in
// lane j); the rest lane by lane.
HWY_INLINE void PrimeCarry(const RowToBlur (&pair)[2], std::ptrdiff_t width, std::ptrdiff_t radiusX,
                           const std::uint32_t (&lowered)[2], V32 (&carry)[kPairVectors]) {
    const D32 d;
    const std::ptrdiff_t primed = kChannels * std::min(radiusX, width);
    V32 byPhase[kPhases][kPairVectors];
    for (auto& phase : byPhase) {
        ForEachIndex<kPairVectors>([&](auto p) { phase[p] = hn::Zero(d); });
    }
    std::ptrdiff_t summed = 0;
    for (; summed + kPrimingLanes <= primed; summed += kPrimingLanes) {
        for (int k = 0; k < kPrimingSteps; k += 2) {
            Pair first, second;
            LoadColumns(pair[0].col, pair[1].col, summed + kStepLanes * k, first, second);
            ForEachIndex<kPairVectors>([&](auto p) {
                byPhase[k % kPhases][p] = hn::Add(byPhase[k % kPhases][p], first.v[p]);
                byPhase[(k + 1) % kPhases][p] = hn::Add(byPhase[(k + 1) % kPhases][p], second.v[p]);
            });
        }
    }
    alignas(32) std::uint32_t initial[2 * kStepLanes];
    for (int r = 0; r < 2; ++r) {
        std::uint32_t before[kChannels] = {0, 0, 0};
        for (int k = 0; k < kPhases; ++k) {
            alignas(32) std::uint32_t phase[2 * kStepLanes];
            ForEachIndex<kPairVectors>(
                [&](auto p) { hn::Store(byPhase[k][p], d, phase + p * hn::Lanes(d)); });
            for (int j = 0; j < kStepLanes; ++j) {
                before[(kStepLanes * k + j) % kChannels] += phase[kStepLanes * r + j];
            }
        }
        for (std::ptrdiff_t l = summed; l < primed; ++l) {
            before[l % kChannels] += pair[r].col[l];
        }
        for (int j = 0; j < kStepLanes; ++j) {
            initial[kStepLanes * r + j] = before[j % kChannels] - lowered[r];
        }
    }
    LoadPair(d, initial, carry);
}

// The horizontal pass of two rows. Each `col` has zeros for 3 * radiusX + 3 lanes before the
// picture and 3 * radiusX + kReadAhead lanes after it. `aboveOne`: every vertical window holds
// more than one row, as in any picture of more than one row.
void BlurRowPair(const RowToBlur (&pair)[2], std::ptrdiff_t width, std::ptrdiff_t radiusX,
                 bool aboveOne) {
    const D32 d;
    const D64 d64;
    const DBytes dBytes;
    const std::ptrdiff_t lanes = 3 * width;
    const std::ptrdiff_t reach = 3 * radiusX;
    const std::uint16_t* const upper = pair[0].col;
    const std::uint16_t* const lower = pair[1].col;

    // Whole windows in single precision when both rows can; their window sums are then all
    // lowered by their count's FloatOffset, which the cut windows add back.
    const bool inFloat = pair[0].divisors.byFloat != 0.0f && pair[1].divisors.byFloat != 0.0f;
    const std::uint32_t lowered[2] = {inFloat ? pair[0].divisors.lowered : 0,
                                      inFloat ? pair[1].divisors.lowered : 0};
    V32 carry[kPairVectors];
    PrimeCarry(pair, width, radiusX, lowered, carry);
    V32 raise[kPairVectors];
    LoadPair(d, PairLanes(lowered[0], lowered[1]).lanes, raise);

    V32 byRows[kPairVectors];
    LoadPair(d, PairLanes(pair[0].divisors.byRows, pair[1].divisors.byRows).lanes, byRows);
    const V32 middle = hn::Set(d, ColumnReciprocal(static_cast<std::uint32_t>(
                                      std::min<std::ptrdiff_t>(2 * radiusX + 1, width))));
    const std::ptrdiff_t rightOffset = 3 * (blur_tables::kFromRightTop - width - radiusX);

    auto windowSums = [&](auto p, const Pair& entering,
                          const Pair& leaving) QUORBLEND_ALWAYS_INLINE {
        const V32 change = hn::Sub(entering.v[p], leaving.v[p]);
        const V32 sums = hn::Add(hn::Add(change, hn::ShiftLeftLanes<3>(d, change)), carry[p]);
        carry[p] =
            hn::BitCast(d, hn::TableLookupBytes(hn::BitCast(dBytes, sums),
                                                hn::LoadU(dBytes, blur_tables::kCarryBytes)));
        return sums;
    };
    // The quotient bytes of step v of four at lane `at`, at bytes 4v..4v + 3 of each block.
    auto cutBytes = [&](auto p, V32 loweredSums, int v, std::ptrdiff_t at) QUORBLEND_ALWAYS_INLINE {
        const V32 sums = hn::Add(loweredSums, raise[p]);
        const V32 fromLeft = LoadFourForBoth(blur_tables::kFromLeft.data() +
                                             std::min(at + reach + 3, blur_tables::kFromLeftZeros));
        const V32 fromRight = LoadFourForBoth(blur_tables::kFromRight.data() +
                                              std::max<std::ptrdiff_t>(at + rightOffset, 0));
        const V32 reciprocal = hn::Max(hn::Max(fromLeft, fromRight), middle);
        const V32 perRow = aboveOne ? DivideByRows(sums, byRows[p]) : sums;
        const V32 means = hn::ShiftRight<kColumnShift>(hn::Mul(perRow, reciprocal));
        return hn::TableLookupBytesOr0(hn::BitCast(dBytes, means),
                                       hn::LoadU(dBytes, blur_tables::kLowBytes[v].data()));
    };
    // Steps from `at` on while they start before `end`: four at a time while all four end by
    // it, then one at a time (the last of a row may hold fewer than four lanes).
    auto steps = [&](std::ptrdiff_t& at, std::ptrdiff_t end,
                     auto quotients) QUORBLEND_ALWAYS_INLINE {
        for (; at + 16 <= end; at += 16) {
            VBytes bytes[kPairVectors];
            ForEachIndex<kPairVectors>([&](auto p) { bytes[p] = hn::Zero(dBytes); });
            for (int half = 0; half < 2; ++half) {
                Pair entering[2], leaving[2];
                LoadColumns(upper, lower, at + 8 * half + reach, entering[0], entering[1]);
                LoadColumns(upper, lower, at + 8 * half - reach - 3, leaving[0], leaving[1]);
                for (int s = 0; s < 2; ++s) {
                    const int v = 2 * half + s;
                    ForEachIndex<kPairVectors>([&](auto p) {
                        const V32 sums = windowSums(p, entering[s], leaving[s]);
                        bytes[p] = hn::Or(bytes[p], quotients(p, sums, v, at + 4 * v));
                    });
                }
            }
            if constexpr (kLanes == 8) {
                const hn::Half<DBytes> dHalf;
                if (pair[0].out != nullptr) {
                    hn::StoreU(hn::LowerHalf(dHalf, bytes[0]), dHalf, pair[0].out + at);
                }
                if (pair[1].out != nullptr) {
                    hn::StoreU(hn::UpperHalf(dHalf, bytes[0]), dHalf, pair[1].out + at);
                }
            } else {
                ForEachIndex<kPairVectors>([&](auto p) {
                    if (pair[p].out != nullptr) {
                        hn::StoreU(bytes[p], dBytes, pair[p].out + at);
                    }
                });
            }
        }
        for (; at < end; at += 4) {
            Pair entering, leaving, unused;
            LoadColumns(upper, lower, at + reach, entering, unused);
            LoadColumns(upper, lower, at - reach - 3, leaving, unused);
            alignas(32) std::uint8_t both[32];
            ForEachIndex<kPairVectors>([&](auto p) {
                hn::StoreU(quotients(p, windowSums(p, entering, leaving), 0, at), dBytes,
                           both + 16 * p);
            });
            const auto n = static_cast<std::size_t>(std::min<std::ptrdiff_t>(4, lanes - at));
            for (int r = 0; r < 2; ++r) {
                if (pair[r].out != nullptr) {
                    std::memcpy(pair[r].out + at, both + 16 * r, n);
                }
            }
        }
    };

    // Lanes below 3 * radiusX have windows cut at the left, lanes from lanes - 3 * radiusX on
    // windows cut at the right; the steps between them hold whole windows only.
    std::ptrdiff_t at = 0;
    steps(at, std::min((reach + 3) & ~std::ptrdiff_t{3}, lanes), cutBytes);
    const std::ptrdiff_t wholeEnd =
        at + (std::max<std::ptrdiff_t>(lanes - reach - at, 0) & ~std::ptrdiff_t{3});
    if (inFloat) {
        VF multiplier[kPairVectors];
        LoadPair(DF(), PairLanes(pair[0].divisors.byFloat, pair[1].divisors.byFloat).lanes,
                 multiplier);
        steps(at, wholeEnd, [&](auto p, V32 sums, int v, std::ptrdiff_t) QUORBLEND_ALWAYS_INLINE {
            return hn::TableLookupBytesOr0(hn::BitCast(dBytes, FloatQuotients(sums, multiplier[p])),
                                           hn::LoadU(dBytes, blur_tables::kLowBytes[v].data()));
        });
    } else {
        const Reciprocal& wholeUpper = pair[0].divisors.whole;
        const Reciprocal& wholeLower = pair[1].divisors.whole;
        V32 multiplier[kPairVectors];
        LoadPair(d, PairLanes(wholeUpper.multiplier, wholeLower.multiplier).lanes, multiplier);
        auto keep = [](const Reciprocal& r) { return ~std::uint64_t{0} << (r.shift + 8); };
        V64 oddKeep[kPairVectors];
        LoadPair(d64, PairLanes(keep(wholeUpper), keep(wholeLower)).lanes, oddKeep);
        alignas(32) std::uint8_t quotientBytes[4][32];
        for (int v = 0; v < 4; ++v) {
            std::memcpy(quotientBytes[v],
                        blur_tables::kQuotientBytes[wholeUpper.shift / 8 - 4][v].data(), 16);
            std::memcpy(quotientBytes[v] + 16,
                        blur_tables::kQuotientBytes[wholeLower.shift / 8 - 4][v].data(), 16);
        }
        steps(at, wholeEnd, [&](auto p, V32 sums, int v, std::ptrdiff_t) QUORBLEND_ALWAYS_INLINE {
            const V32 products = QuotientProducts(sums, multiplier[p], oddKeep[p]);
            return hn::TableLookupBytesOr0(hn::BitCast(dBytes, products),
                                           hn::LoadU(dBytes, quotientBytes[v] + 16 * p));
        });
    }
    steps(at, lanes, cutBytes);
}

void BoxBlur24BandSimd(std::uint8_t* pixels, int width, int height, int stride, int radiusX,
                       int radiusY, const BandEdges& band) {
    const std::ptrdiff_t lanes = 3 * std::ptrdiff_t{width};
    const std::ptrdiff_t before = 3 * std::ptrdiff_t{radiusX} + 3;
    const std::ptrdiff_t length =
        before + lanes + 3 * std::ptrdiff_t{radiusX} + blur_tables::kReadAhead;
    // An array of column sums takes 6 * width + 12 * radiusX + 20 bytes. Two of them fit in the
    // 16 * (width + 2 * radiusX) bytes of four 32-bit column arrays once
    // width + 2 * radiusX >= 10; narrower pictures blur one row at a time with one array.
    const bool inPairs = width + 2 * radiusX >= 10;
    const auto columns =
        std::make_unique<std::uint16_t[]>(static_cast<std::size_t>(length) * (inPairs ? 2 : 1));
    std::uint16_t* const colA = columns.get() + before;
    std::uint16_t* const colB = inPairs ? colA + length : colA;

    const int first = band.first;
    const int last = band.last;
    const int aboveFirst = std::max(0, first - radiusY);
    // The band's own source rows that have been overwritten but have yet to leave a window.
    const int ringRows = last - first >= radiusY + 2 ? radiusY + 1 : 0;
    const auto ring = std::make_unique_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(ringRows) * static_cast<std::size_t>(lanes));
    auto row = [&](int r) { return pixels + static_cast<std::ptrdiff_t>(r) * stride; };
    auto saved = [&](int r) {
        return ring.get() + static_cast<std::ptrdiff_t>(r % ringRows) * lanes;
    };
    auto save = [&](int y) {
        if (ringRows > 0) {
            std::memcpy(saved(y), row(y), static_cast<std::size_t>(lanes));
        }
    };
    // Source row r before the band has overwritten it: its own rows still in place, those
    // beyond it from the copies of its edges.
    auto unread = [&](int r) -> const std::uint8_t* {
        if (r < first) {
            return band.above + static_cast<std::ptrdiff_t>(r - aboveFirst) * lanes;
        }
        if (r >= last) {
            return band.below + static_cast<std::ptrdiff_t>(r - last) * lanes;
        }
        return row(r);
    };
    auto entering = [&](int y) { return y + radiusY < height ? unread(y + radiusY) : nullptr; };
    auto leaving = [&](int y) -> const std::uint8_t* {
        const int r = y - radiusY - 1;
        if (r < 0) {
            return nullptr;
        }
        return r < first ? unread(r) : saved(r);
    };
    // Carries the column sums of row y - 1, in `from`, down to row y, in `to`.
    auto stepDown = [&](int y, const std::uint16_t* from, std::uint16_t* to) {
        UpdateColumns(from, to, entering(y), leaving(y), lanes);
    };
    // Rows away from the top and the bottom share their divisors.
    const auto windowColumns = static_cast<std::uint32_t>(2 * radiusX + 1);
    std::uint32_t lastRows = 0;
    RowDivisors lastDivisors{};
    auto divisorsOf = [&](int y) {
        const auto rows = static_cast<std::uint32_t>(std::min(height - 1, y + radiusY) -
                                                     std::max(0, y - radiusY) + 1);
        if (rows != lastRows) {
            lastRows = rows;
            lastDivisors = DivisorsFor(rows, windowColumns);
        }
        return lastDivisors;
    };

    for (int r = aboveFirst; r <= first + radiusY && r < height; ++r) {
        UpdateColumns(colA, colA, unread(r), nullptr, lanes);
    }
    for (int y = first; y < last; y += inPairs ? 2 : 1) {
        const bool both = inPairs && y + 1 < last;
        if (y > first) {
            stepDown(y, colB, colA);
        }
        if (both) {
            stepDown(y + 1, colA, colB);
        }
        save(y);
        if (both) {
            save(y + 1);
        }
        const RowDivisors upperDivisors = divisorsOf(y);
        const RowToBlur pair[2] = {{colA, row(y), upperDivisors},
                                   both ? RowToBlur{colB, row(y + 1), divisorsOf(y + 1)}
                                        : RowToBlur{colA, nullptr, upperDivisors}};
        BlurRowPair(pair, width, radiusX, height > 1);
    }
}

bool CutsIntoBands() {
    return true;
}

bool WholeWindowFloatQuotients(std::uint32_t pixels, const std::uint32_t* sums, std::size_t count,
                               std::uint8_t* quotients) {
    const float byFloat = FloatMultiplierFor(pixels);
    if (byFloat == 0.0f) {
        return false;
    }
    const D32 d;
    alignas(32) std::uint32_t in[kLanes] = {};
    alignas(32) std::uint32_t out[kLanes];
    for (std::size_t i = 0; i < count; i += kLanes) {
        const std::size_t here = std::min(kLanes, count - i);
        std::memcpy(in, sums + i, here * sizeof(std::uint32_t));
        hn::Store(FloatQuotientsOf(hn::Load(d, in), pixels, byFloat), d, out);
        for (std::size_t j = 0; j < here; ++j) {
            quotients[i + j] = static_cast<std::uint8_t>(out[j]);  // the blur keeps the low byte
        }
    }
    return true;
}

#endif  // HWY_TARGET == HWY_SCALAR || HWY_HAVE_SCALABLE

// The form that blurs: targets with vectors of unknown length run the scalar form.
std::int64_t ChosenTarget() {
    return HWY_HAVE_SCALABLE ? HWY_SCALAR : HWY_TARGET;
}

}  // namespace image::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace image {

HWY_EXPORT(BoxBlur24BandSimd);
HWY_EXPORT(CutsIntoBands);
HWY_EXPORT(WholeWindowFloatQuotients);
HWY_EXPORT(ChosenTarget);

void BoxBlur24(std::uint8_t* pixels, int width, int height, int stride, int radiusX, int radiusY) {
    BoxBlur24Band(pixels, width, height, stride, radiusX, radiusY, BandEdges{0, height});
}

void BoxBlur24Band(std::uint8_t* pixels, int width, int height, int stride, int radiusX,
                   int radiusY, const BandEdges& band) {
    HWY_DYNAMIC_DISPATCH(BoxBlur24BandSimd)(pixels, width, height, stride, radiusX, radiusY, band);
}

bool BoxBlur24CutsIntoBands() {
    return HWY_DYNAMIC_DISPATCH(CutsIntoBands)();
}

bool BoxBlur24WholeWindowFloatQuotients(std::uint32_t pixels, const std::uint32_t* sums,
                                        std::size_t count, std::uint8_t* quotients) {
    return HWY_DYNAMIC_DISPATCH(WholeWindowFloatQuotients)(pixels, sums, count, quotients);
}

std::int64_t BoxBlur24Target() {
    return HWY_DYNAMIC_DISPATCH(ChosenTarget)();
}

}  // namespace image
#endif
