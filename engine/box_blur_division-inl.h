// SPDX-License-Identifier: LGPL-2.1-or-later
// The divisions of the box blur's horizontal pass, for each SIMD target: window sums of 32-bit
// lanes divided exactly by their pixel counts.
#if defined(ENGINE_BOX_BLUR_DIVISION_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ENGINE_BOX_BLUR_DIVISION_INL_H_
#undef ENGINE_BOX_BLUR_DIVISION_INL_H_
#else
#define ENGINE_BOX_BLUR_DIVISION_INL_H_
#endif

#include <hwy/highway.h>

#include <atomic>
#include <bit>
#include <cstdint>

#include "engine/box_blur_common-inl.h"
#include "engine/exact_division.h"

HWY_BEFORE_NAMESPACE();
namespace engine::HWY_NAMESPACE {
#if ENGINE_BLUR_HAS_VECTORS()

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
inline bool ProvenExact(std::uint32_t pixels, float multiplier) {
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
inline float FindFloatMultiplier(std::uint32_t pixels) {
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
inline float FloatMultiplierFor(std::uint32_t pixels) {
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

// The divisions of a row whose vertical windows hold `rows` rows: whole windows at once, in 16
// bits where their sums fit and their count has a 16-bit reciprocal, else in single precision
// where a multiplier is proven for their count and in integers otherwise; cut windows by their
// rows first.
struct RowDivisors {
    Reciprocal whole;
    std::uint32_t byRows;   // RowReciprocal, for more than one row
    float byFloat;          // FloatMultiplierFor the whole window's count, or 0
    std::uint32_t lowered;  // FloatOffset of that count, for the division by byFloat
    Reciprocal16 in16;      // Reciprocal16Of that count, multiplier 0 for none
    std::uint32_t rows;     // the rows of the vertical windows
};

inline RowDivisors DivisorsFor(std::uint32_t rows, std::uint32_t columns) {
    const std::uint32_t pixels = rows * columns;
    const Reciprocal16 in16 = Reciprocal16Of(pixels);
    return {ByteAlignedReciprocalOf(pixels),
            rows > 1 ? RowReciprocal(rows) : 0,
            in16.multiplier != 0 ? 0.0f : FloatMultiplierFor(pixels),
            FloatOffset(pixels),
            in16,
            rows};
}

#endif  // ENGINE_BLUR_HAS_VECTORS
}  // namespace engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard
