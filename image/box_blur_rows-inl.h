// SPDX-License-Identifier: LGPL-2.1-or-later
// The horizontal pass of the box blur, for each SIMD target: two rows of column sums at a time
// turned into their rows of quotients, for pixels of kBytes bytes (1, 3 or 4), one lane a byte.
// Included by image/box_blur.cpp once per target, after image/box_blur_division-inl.h.
//
// Each lane's window sum is carried from the lane kBytes to its left (the same channel of the
// pixel before): sum[i] = sum[i - kBytes] + col[i + kBytes r] - col[i - kBytes r - kBytes]. A
// step takes four lanes of each of the two rows, the upper row in the lower 128 bits of a
// vector and the lower row in the upper 128 bits (or in a vector of its own where vectors are
// 128 bits), so that the running sum never crosses a 128-bit block: within the four lanes it is
// at most two shifted additions, and the carry into the next step is one shuffle. (Lane
// permutations across blocks are slow, and a carry through one would hold up every step.)
//
// Every vertical window of a row holds the same number of rows, so a row has one pixel count
// for all windows that the picture does not cut at the left or right: there one divisor serves
// the whole row, and four steps of quotients are gathered into bytes together. A window cut at
// an edge divides in two steps, first by its rows, then by its columns with a reciprocal per
// lane from a table (image/box_blur_tables.h).
#if defined(QUORBLEND_IMAGE_BOX_BLUR_ROWS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUORBLEND_IMAGE_BOX_BLUR_ROWS_INL_H_
#undef QUORBLEND_IMAGE_BOX_BLUR_ROWS_INL_H_
#else
#define QUORBLEND_IMAGE_BOX_BLUR_ROWS_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "image/box_blur_tables.h"
#include "image/exact_division.h"

// The steps of the horizontal pass work on the state of a row pair, which has to stay in
// registers.
#ifndef QUORBLEND_ALWAYS_INLINE
#define QUORBLEND_ALWAYS_INLINE __attribute__((always_inline))
#endif

HWY_BEFORE_NAMESPACE();
namespace image::HWY_NAMESPACE {
#if !(HWY_TARGET == HWY_SCALAR || HWY_HAVE_SCALABLE)

// Vectors that hold the four lanes of each of two rows: one of two blocks, or two of one.
constexpr int kPairVectors = kLanes == 8 ? 1 : 2;
constexpr std::ptrdiff_t kStepLanes = 4;

// Calls f(std::integral_constant<int, k>()) for k = 0..kCount-1.
template <int kCount, class F>
HWY_INLINE void ForEachIndex(F&& f) {
    [&]<int... k>(std::integer_sequence<int, k...>) {
        (f(std::integral_constant<int, k>()), ...);
    }
    (std::make_integer_sequence<int, kCount>());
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

// 16-bit lanes, eight of each row a step.
using D16 = hn::Repartition<std::uint16_t, D32>;
using V16 = hn::Vec<D16>;

// The column sums of the 16-bit step at lane `at` of both rows.
HWY_INLINE void LoadColumns16(const std::uint16_t* upper, const std::uint16_t* lower,
                              std::ptrdiff_t at, V16 (&to)[kPairVectors]) {
    const D16 d16;
    if constexpr (kLanes == 8) {
        to[0] = hn::ConcatUpperLower(d16, hn::LoadDup128(d16, lower + at),
                                     hn::LoadDup128(d16, upper + at));
    } else {
        to[0] = hn::LoadU(d16, upper + at);
        to[kPairVectors - 1] = hn::LoadU(d16, lower + at);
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

// What the horizontal pass needs of one output row.
struct RowToBlur {
    const std::uint16_t* col;  // the column sum of lane 0, with zeros around it
    std::uint8_t* out;         // none: computed alike, but written nowhere
    RowDivisors divisors;
};

// Within each block: the running sums of four lanes from their changes, lane j adding those of
// lanes j - kBytes, j - 2 kBytes, ... of the same step; and the carry into the next step, lane
// j taking the sum of lane 4 - kBytes + j mod kBytes.
template <int kBytes>
HWY_INLINE V32 RunWithinStep(V32 change) {
    const D32 d;
    if constexpr (kBytes == 1) {
        const V32 twos = hn::Add(change, hn::ShiftLeftLanes<1>(d, change));
        return hn::Add(twos, hn::ShiftLeftLanes<2>(d, twos));
    } else if constexpr (kBytes == 3) {
        return hn::Add(change, hn::ShiftLeftLanes<3>(d, change));
    } else {
        static_assert(kBytes == 4);
        return change;
    }
}

// The same for eight 16-bit lanes: lane j adds the changes of lanes j - kBytes, j - 2 kBytes,
// ... of the step.
template <int kBytes>
HWY_INLINE V16 RunWithinStep16(V16 change) {
    const D16 d;
    if constexpr (kBytes == 1) {
        const V16 twos = hn::Add(change, hn::ShiftLeftLanes<1>(d, change));
        const V16 fours = hn::Add(twos, hn::ShiftLeftLanes<2>(d, twos));
        return hn::Add(fours, hn::ShiftLeftLanes<4>(d, fours));
    } else if constexpr (kBytes == 3) {
        return hn::Add(hn::Add(change, hn::ShiftLeftLanes<3>(d, change)),
                       hn::ShiftLeftLanes<6>(d, change));
    } else {
        static_assert(kBytes == 4);
        return hn::Add(change, hn::ShiftLeftLanes<4>(d, change));
    }
}

template <int kBytes>
HWY_INLINE V32 CarryOf(V32 sums) {
    if constexpr (kBytes == 1) {
        return hn::Broadcast<3>(sums);
    } else if constexpr (kBytes == 3) {
        const DBytes dBytes;
        return hn::BitCast(
            D32(), hn::TableLookupBytes(hn::BitCast(dBytes, sums),
                                        hn::LoadU(dBytes, blur_tables::kCarryBytes<3>.data())));
    } else {
        return sums;
    }
}

// Steps of the priming sum loaded at once: two per load of LoadColumns, as many loads as there
// are phases, so that each block of them starts at the same phase. The channels of a step's
// lanes repeat every kPhases steps: lane j of step k holds channel (4k + j) mod kBytes.
template <int kBytes>
struct Priming {
    static constexpr int kPhases = kBytes == 3 ? 3 : 1;
    static constexpr int kSteps = 2 * kPhases;
    static constexpr std::ptrdiff_t kLanesAtOnce = kSteps * kStepLanes;
};

// The window sums of the pixel left of the picture, for both rows: the sum of each channel over
// the first min(radiusX, width) columns, which the window of pixel -1 reaches, in each lane of
// that channel, less lowered[r] for row r (every window sum of that row is then lowered alike),
// laid out for the carry of the first step. Whole blocks of kLanesAtOnce are summed with
// vectors, one sum per phase; the rest lane by lane.
template <int kBytes>
HWY_INLINE void PrimeCarry(const RowToBlur (&pair)[2], std::ptrdiff_t width, std::ptrdiff_t radiusX,
                           const std::uint32_t (&lowered)[2], V32 (&carry)[kPairVectors]) {
    using P = Priming<kBytes>;
    const D32 d;
    const std::ptrdiff_t primed = kBytes * std::min(radiusX, width);
    V32 byPhase[P::kPhases][kPairVectors];
    for (auto& phase : byPhase) {
        ForEachIndex<kPairVectors>([&](auto p) { phase[p] = hn::Zero(d); });
    }
    std::ptrdiff_t summed = 0;
    for (; summed + P::kLanesAtOnce <= primed; summed += P::kLanesAtOnce) {
        for (int k = 0; k < P::kSteps; k += 2) {
            Pair first, second;
            LoadColumns(pair[0].col, pair[1].col, summed + kStepLanes * k, first, second);
            ForEachIndex<kPairVectors>([&](auto p) {
                auto& even = byPhase[k % P::kPhases][p];
                auto& odd = byPhase[(k + 1) % P::kPhases][p];
                even = hn::Add(even, first.v[p]);
                odd = hn::Add(odd, second.v[p]);
            });
        }
    }
    alignas(32) std::uint32_t initial[2 * kStepLanes];
    for (int r = 0; r < 2; ++r) {
        std::uint32_t before[kBytes] = {};
        for (int k = 0; k < P::kPhases; ++k) {
            alignas(32) std::uint32_t phase[2 * kStepLanes];
            ForEachIndex<kPairVectors>(
                [&](auto p) { hn::Store(byPhase[k][p], d, phase + p * hn::Lanes(d)); });
            for (int j = 0; j < kStepLanes; ++j) {
                before[(kStepLanes * k + j) % kBytes] += phase[kStepLanes * r + j];
            }
        }
        for (std::ptrdiff_t l = summed; l < primed; ++l) {
            before[l % kBytes] += pair[r].col[l];
        }
        for (int j = 0; j < kStepLanes; ++j) {
            initial[kStepLanes * r + j] = before[j % kBytes] - lowered[r];
        }
    }
    LoadPair(d, initial, carry);
}

// The horizontal pass of two rows. Each `col` has zeros for kBytes (radiusX + 1) lanes before
// the picture and kBytes radiusX + kReadAhead lanes after it. `aboveOne`: every vertical window
// holds more than one row, as in any picture of more than one row.
template <int kBytes>
class RowPairPass {
  public:
    HWY_INLINE RowPairPass(const RowToBlur (&pair)[2], std::ptrdiff_t width, std::ptrdiff_t radiusX,
                           bool aboveOne)
        : pair_(pair),
          lanes_(kBytes * width),
          reach_(kBytes * radiusX),
          aboveOne_(aboveOne),
          // Whole windows in 16 bits when both rows can, else in single precision when both
          // rows can; in single precision their window sums are all lowered by their count's
          // FloatOffset, which the cut windows add back.
          in16_(pair[0].divisors.in16.multiplier != 0 && pair[1].divisors.in16.multiplier != 0),
          inFloat_(!in16_ && pair[0].divisors.byFloat != 0.0f && pair[1].divisors.byFloat != 0.0f),
          rightOffset_(kBytes * (Tables::kFromRightTop - width - radiusX)) {
        const std::uint32_t lowered[2] = {inFloat_ ? pair[0].divisors.lowered : 0,
                                          inFloat_ ? pair[1].divisors.lowered : 0};
        PrimeCarry<kBytes>(pair, width, radiusX, lowered, carry_);
        LoadPair(D32(), PairLanes(lowered[0], lowered[1]).lanes, raise_);
        LoadPair(D32(), PairLanes(pair[0].divisors.byRows, pair[1].divisors.byRows).lanes, byRows_);
        middle_ = hn::Set(D32(), ColumnReciprocal(static_cast<std::uint32_t>(
                                     std::min<std::ptrdiff_t>(2 * radiusX + 1, width))));
    }

    // Lanes below kBytes radiusX have windows cut at the left, lanes from lanes - kBytes radiusX
    // on windows cut at the right; the steps between them hold whole windows only.
    HWY_INLINE void Run() {
        std::ptrdiff_t at = 0;
        auto cut = [this](auto p, V32 sums, int v, std::ptrdiff_t lane)
                       QUORBLEND_ALWAYS_INLINE { return CutBytes(p, sums, v, lane); };
        Steps(at, std::min((reach_ + 3) & ~std::ptrdiff_t{3}, lanes_), cut);
        const std::ptrdiff_t wholeEnd =
            at + (std::max<std::ptrdiff_t>(lanes_ - reach_ - at, 0) & ~std::ptrdiff_t{3});
        if (in16_) {
            // Whole windows left over, fewer than 16 lanes, divide as cut ones do.
            WholeIn16(at, at + ((wholeEnd - at) & ~std::ptrdiff_t{15}));
        } else if (inFloat_) {
            WholeInFloat(at, wholeEnd);
        } else {
            WholeInIntegers(at, wholeEnd);
        }
        Steps(at, lanes_, cut);
    }

  private:
    using Tables = blur_tables::ColumnReciprocals<kBytes>;

    // The window sums of one step's vector p from the column sums entering and leaving it.
    HWY_INLINE V32 WindowSums(int p, const Pair& entering, const Pair& leaving) {
        const V32 sums =
            hn::Add(RunWithinStep<kBytes>(hn::Sub(entering.v[p], leaving.v[p])), carry_[p]);
        carry_[p] = CarryOf<kBytes>(sums);
        return sums;
    }

    // The quotient bytes of cut windows, step v of four at lane `at`, at bytes 4v..4v + 3 of
    // each block.
    HWY_INLINE VBytes CutBytes(int p, V32 loweredSums, int v, std::ptrdiff_t at) {
        const DBytes dBytes;
        const V32 sums = hn::Add(loweredSums, raise_[p]);
        const V32 fromLeft = LoadFourForBoth(
            Tables::kFromLeft.data() + std::min(at + reach_ + kBytes, Tables::kFromLeftZeros));
        const V32 fromRight = LoadFourForBoth(Tables::kFromRight.data() +
                                              std::max<std::ptrdiff_t>(at + rightOffset_, 0));
        const V32 reciprocal = hn::Max(hn::Max(fromLeft, fromRight), middle_);
        const V32 perRow = aboveOne_ ? DivideByRows(sums, byRows_[p]) : sums;
        const V32 means = hn::ShiftRight<kColumnShift>(hn::Mul(perRow, reciprocal));
        return hn::TableLookupBytesOr0(hn::BitCast(dBytes, means),
                                       hn::LoadU(dBytes, blur_tables::kLowBytes[v].data()));
    }

    // Whole windows in 16-bit lanes, two steps of eight lanes of each row at a time, from `at`
    // to `end`, 16 lanes apart; the carry passes from the 32-bit lanes and back.
    HWY_INLINE void WholeIn16(std::ptrdiff_t& at, std::ptrdiff_t end) {
        const D16 d16;
        const DBytes dBytes;
        const Reciprocal16& upper = pair_[0].divisors.in16;
        const Reciprocal16& lower = pair_[1].divisors.in16;
        V16 carry[kPairVectors], multiplier[kPairVectors], power[kPairVectors];
        ForEachIndex<kPairVectors>([&](auto p) {
            carry[p] = hn::BitCast(
                d16, hn::TableLookupBytes(
                         hn::BitCast(dBytes, carry_[p]),
                         hn::LoadU(dBytes, blur_tables::kCarryTo16Bytes<kBytes>.data())));
        });
        LoadPair(d16, PairLanes(upper.multiplier, lower.multiplier).lanes, multiplier);
        LoadPair(d16, PairLanes(upper.power, lower.power).lanes, power);
        const VBytes carryBytes = hn::LoadU(dBytes, blur_tables::kCarryBytes16<kBytes>.data());
        const VBytes lowBytes[2] = {hn::LoadU(dBytes, blur_tables::kLowBytes16[0].data()),
                                    hn::LoadU(dBytes, blur_tables::kLowBytes16[1].data())};
        for (; at < end; at += 16) {
            V16 entering[2][kPairVectors], leaving[2][kPairVectors];
            for (int s = 0; s < 2; ++s) {
                LoadColumns16(pair_[0].col, pair_[1].col, at + 8 * s + reach_, entering[s]);
                LoadColumns16(pair_[0].col, pair_[1].col, at + 8 * s - reach_ - kBytes, leaving[s]);
            }
            VBytes bytes[kPairVectors];
            ForEachIndex<kPairVectors>([&](auto p) {
                for (int s = 0; s < 2; ++s) {
                    const V16 change = hn::Sub(entering[s][p], leaving[s][p]);
                    const V16 sums = hn::Add(RunWithinStep16<kBytes>(change), carry[p]);
                    carry[p] = hn::BitCast(
                        d16, hn::TableLookupBytes(hn::BitCast(dBytes, sums), carryBytes));
                    const V16 means = hn::MulHigh(hn::MulHigh(sums, multiplier[p]), power[p]);
                    const VBytes part =
                        hn::TableLookupBytesOr0(hn::BitCast(dBytes, means), lowBytes[s]);
                    bytes[p] = s == 0 ? part : hn::Or(bytes[p], part);
                }
            });
            StoreBytes(at, bytes);
        }
        ForEachIndex<kPairVectors>([&](auto p) {
            carry_[p] = hn::BitCast(
                D32(), hn::TableLookupBytesOr0(
                           hn::BitCast(dBytes, carry[p]),
                           hn::LoadU(dBytes, blur_tables::kCarryTo32Bytes<kBytes>.data())));
        });
    }

    HWY_INLINE void WholeInFloat(std::ptrdiff_t& at, std::ptrdiff_t end) {
        VF multiplier[kPairVectors];
        LoadPair(DF(), PairLanes(pair_[0].divisors.byFloat, pair_[1].divisors.byFloat).lanes,
                 multiplier);
        Steps(at, end, [&](auto p, V32 sums, int v, std::ptrdiff_t) QUORBLEND_ALWAYS_INLINE {
            const DBytes dBytes;
            return hn::TableLookupBytesOr0(hn::BitCast(dBytes, FloatQuotients(sums, multiplier[p])),
                                           hn::LoadU(dBytes, blur_tables::kLowBytes[v].data()));
        });
    }

    HWY_INLINE void WholeInIntegers(std::ptrdiff_t& at, std::ptrdiff_t end) {
        const Reciprocal& wholeUpper = pair_[0].divisors.whole;
        const Reciprocal& wholeLower = pair_[1].divisors.whole;
        V32 multiplier[kPairVectors];
        LoadPair(D32(), PairLanes(wholeUpper.multiplier, wholeLower.multiplier).lanes, multiplier);
        auto keep = [](const Reciprocal& r) { return ~std::uint64_t{0} << (r.shift + 8); };
        V64 oddKeep[kPairVectors];
        LoadPair(D64(), PairLanes(keep(wholeUpper), keep(wholeLower)).lanes, oddKeep);
        alignas(32) std::uint8_t quotientBytes[4][32];
        for (int v = 0; v < 4; ++v) {
            std::memcpy(quotientBytes[v],
                        blur_tables::kQuotientBytes[wholeUpper.shift / 8 - 4][v].data(), 16);
            std::memcpy(quotientBytes[v] + 16,
                        blur_tables::kQuotientBytes[wholeLower.shift / 8 - 4][v].data(), 16);
        }
        Steps(at, end, [&](auto p, V32 sums, int v, std::ptrdiff_t) QUORBLEND_ALWAYS_INLINE {
            const DBytes dBytes;
            const V32 products = QuotientProducts(sums, multiplier[p], oddKeep[p]);
            return hn::TableLookupBytesOr0(hn::BitCast(dBytes, products),
                                           hn::LoadU(dBytes, quotientBytes[v] + 16 * p));
        });
    }

    // Steps from `at` on while they start before `end`: four at a time while all four end by
    // it, then one at a time (the last of a row may hold fewer than four lanes).
    template <class Quotients>
    HWY_INLINE void Steps(std::ptrdiff_t& at, std::ptrdiff_t end, Quotients quotients) {
        for (; at + 16 <= end; at += 16) {
            FourSteps(at, quotients);
        }
        for (; at < end; at += 4) {
            OneStep(at, quotients);
        }
    }

    template <class Quotients>
    HWY_INLINE void FourSteps(std::ptrdiff_t at, Quotients& quotients) {
        const DBytes dBytes;
        VBytes bytes[kPairVectors];
        ForEachIndex<kPairVectors>([&](auto p) { bytes[p] = hn::Zero(dBytes); });
        for (int half = 0; half < 2; ++half) {
            Pair entering[2], leaving[2];
            LoadColumns(pair_[0].col, pair_[1].col, at + 8 * half + reach_, entering[0],
                        entering[1]);
            LoadColumns(pair_[0].col, pair_[1].col, at + 8 * half - reach_ - kBytes, leaving[0],
                        leaving[1]);
            for (int s = 0; s < 2; ++s) {
                const int v = 2 * half + s;
                ForEachIndex<kPairVectors>([&](auto p) {
                    const V32 sums = WindowSums(p, entering[s], leaving[s]);
                    bytes[p] = hn::Or(bytes[p], quotients(p, sums, v, at + 4 * v));
                });
            }
        }
        StoreBytes(at, bytes);
    }

    // Sixteen bytes of each row at lane `at`.
    HWY_INLINE void StoreBytes(std::ptrdiff_t at, const VBytes (&bytes)[kPairVectors]) {
        if constexpr (kLanes == 8) {
            const hn::Half<DBytes> dHalf;
            if (pair_[0].out != nullptr) {
                hn::StoreU(hn::LowerHalf(dHalf, bytes[0]), dHalf, pair_[0].out + at);
            }
            if (pair_[1].out != nullptr) {
                hn::StoreU(hn::UpperHalf(dHalf, bytes[0]), dHalf, pair_[1].out + at);
            }
        } else {
            ForEachIndex<kPairVectors>([&](auto p) {
                if (pair_[p].out != nullptr) {
                    hn::StoreU(bytes[p], DBytes(), pair_[p].out + at);
                }
            });
        }
    }

    template <class Quotients>
    HWY_INLINE void OneStep(std::ptrdiff_t at, Quotients& quotients) {
        Pair entering, leaving, unused;
        LoadColumns(pair_[0].col, pair_[1].col, at + reach_, entering, unused);
        LoadColumns(pair_[0].col, pair_[1].col, at - reach_ - kBytes, leaving, unused);
        alignas(32) std::uint8_t both[32];
        ForEachIndex<kPairVectors>([&](auto p) {
            hn::StoreU(quotients(p, WindowSums(p, entering, leaving), 0, at), DBytes(),
                       both + 16 * p);
        });
        const auto n = static_cast<std::size_t>(std::min<std::ptrdiff_t>(4, lanes_ - at));
        for (int r = 0; r < 2; ++r) {
            if (pair_[r].out != nullptr) {
                std::memcpy(pair_[r].out + at, both + 16 * r, n);
            }
        }
    }

    const RowToBlur (&pair_)[2];
    const std::ptrdiff_t lanes_;
    const std::ptrdiff_t reach_;
    const bool aboveOne_;
    const bool in16_;
    const bool inFloat_;
    const std::ptrdiff_t rightOffset_;
    V32 carry_[kPairVectors];
    V32 raise_[kPairVectors];
    V32 byRows_[kPairVectors];
    V32 middle_;
};

template <int kBytes>
void BlurRowPair(const RowToBlur (&pair)[2], std::ptrdiff_t width, std::ptrdiff_t radiusX,
                 bool aboveOne) {
    RowPairPass<kBytes>(pair, width, radiusX, aboveOne).Run();
}

#endif  // !(HWY_TARGET == HWY_SCALAR || HWY_HAVE_SCALABLE)
}  // namespace image::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard
