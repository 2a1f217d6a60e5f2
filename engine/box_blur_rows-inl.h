// SPDX-License-Identifier: LGPL-2.1-or-later
// The horizontal pass of the box blur, for each SIMD target: rows of column sums, several side
// by side, turned into their rows of quotients, for pixels of kBytes bytes (1, 3 or 4), one lane
// a byte.
//
// Each lane's window sum is carried from the lane kBytes to its left (the same channel of the
// pixel before): sum[i] = sum[i - kBytes] + col[i + kBytes r] - col[i - kBytes r - kBytes]. A
// step takes four 32-bit lanes (or eight 16-bit ones) of each row, one row to each 128-bit block
// of a vector: two rows in two vectors of one block (SSE4, SSSE3, NEON), in one of two (AVX2),
// four rows in one of four (AVX-512). The running sum never crosses a block: within the step it
// is a few shifted additions, and the carry into the next step is one shuffle. (Lane
// permutations across blocks are slow, and a carry through one would hold up every step.)
// Where one vector holds all the rows (AVX2, AVX-512), steps go four at a time, and the carry
// from one four to the next is computed apart from the four steps' own sums, so that the chain
// of additions and shuffles running along the row is one of each per four steps: that chain, not
// the number of instructions, set the pace. Rows in two vectors interleave two chains instead.
//
// Every vertical window of a row holds the same number of rows, so a row has one pixel count
// for all windows that the picture does not cut at the left or right: there one divisor serves
// the whole row, and four steps of quotients are gathered into bytes together. Where the sums of
// those windows fit 16 bits, they are summed and divided in 16-bit lanes, twice as many a vector.
// A window cut at
// an edge divides in two steps, first by its rows, then by its columns with a reciprocal per
// lane from a table (engine/box_blur_tables.h).
#if defined(ENGINE_BOX_BLUR_ROWS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ENGINE_BOX_BLUR_ROWS_INL_H_
#undef ENGINE_BOX_BLUR_ROWS_INL_H_
#else
#define ENGINE_BOX_BLUR_ROWS_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/box_blur_common-inl.h"
#include "engine/box_blur_division-inl.h"
#include "engine/box_blur_tables.h"
#include "engine/exact_division.h"

HWY_BEFORE_NAMESPACE();
namespace engine::HWY_NAMESPACE {
#if ENGINE_BLUR_HAS_VECTORS()

// The rows blurred side by side, one to a 128-bit block: as many as a vector has blocks, and at
// least two, in as many vectors as that takes.
constexpr int kBlocks = static_cast<int>(kLanes / 4);
constexpr int kRows = kBlocks >= 2 ? kBlocks : 2;
constexpr int kRowVectors = kRows / kBlocks;
constexpr std::ptrdiff_t kStepLanes = 4;

// The values of one step: four lanes of each row. The constructor is declared here, within
// this target's instructions: GCC compiles an implicit one without them and then cannot inline
// the vectors' own constructors into it (an error on NEON).
struct Step {
    Step() = default;
    V32 v[kRowVectors];
};

// What the horizontal pass needs of one output row.
struct RowToBlur {
    const std::uint16_t* col;  // the column sum of lane 0, with zeros around it
    std::uint8_t* out;         // none: computed alike, but written nowhere
    RowDivisors divisors;
};
using Rows = RowToBlur[kRows];

// The source rows that enter the vertical windows of the next rows, fetched into the caches
// while the horizontal pass, which is bound by its arithmetic, runs along its rows: a line of
// each for every 64 lanes it passes. They are read there for the first time, and on wide
// pictures (8192 pixels: 24 KB a row) the vertical pass otherwise waits on memory for them.
struct RowsAhead {
    const std::uint8_t* rows[kRows];
    int count = 0;
};
// The column sums of each row, kept apart so that they stay in registers.
using Columns = const std::uint16_t* [kRows];

// A value per row, value(r) in each lane of row r's block.
template <class D, class F>
HWY_INLINE void LoadPerRow(D d, F value, hn::Vec<D> (&to)[kRowVectors]) {
    using T = hn::TFromD<D>;
    constexpr int kPerBlock = static_cast<int>(16 / sizeof(T));
    alignas(64) T lanes[kRows * kPerBlock];
    for (int j = 0; j < kRows * kPerBlock; ++j) {
        lanes[j] = value(j / kPerBlock);
    }
    ForEachIndex<kRowVectors>([&](auto p) { to[p] = hn::Load(d, lanes + p * hn::Lanes(d)); });
}

// 16 bytes of a table in every block.
template <class D>
HWY_INLINE hn::Vec<D> LoadForEachBlock(D d, const hn::TFromD<D>* table) {
    if constexpr (kBlocks == 1) {
        return hn::LoadU(d, table);
    } else {
        return hn::LoadDup128(d, table);
    }
}

// 16-bit lanes, eight of each row a step.
using D16 = hn::Repartition<std::uint16_t, D32>;
using V16 = hn::Vec<D16>;

// Eight column sums from lane `at` on of each row of vector p, a row to a block.
HWY_INLINE V16 LoadColumns16(const Columns& cols, int p, std::ptrdiff_t at) {
    const D16 d16;
    const std::uint16_t* const* const col = cols + kBlocks * p;
    if constexpr (kBlocks == 1) {
        return hn::LoadU(d16, col[0] + at);
    } else if constexpr (kBlocks == 2) {
        return hn::ConcatUpperLower(d16, hn::LoadDup128(d16, col[1] + at),
                                    hn::LoadDup128(d16, col[0] + at));
    } else {  // four blocks
        const hn::Half<D16> dHalf;
        const auto lower = hn::ConcatUpperLower(dHalf, hn::LoadDup128(dHalf, col[1] + at),
                                                hn::LoadDup128(dHalf, col[0] + at));
        const auto upper = hn::ConcatUpperLower(dHalf, hn::LoadDup128(dHalf, col[3] + at),
                                                hn::LoadDup128(dHalf, col[2] + at));
        return hn::Combine(d16, upper, lower);
    }
}

HWY_INLINE void LoadColumns16(const Columns& cols, std::ptrdiff_t at, V16 (&to)[kRowVectors]) {
    ForEachIndex<kRowVectors>([&](auto p) { to[p] = LoadColumns16(cols, p, at); });
}

// The column sums of the step at lane `at` of every row and of the step after it, from one
// 16-byte load of each row.
HWY_INLINE void LoadColumns(const Columns& cols, std::ptrdiff_t at, Step& first, Step& second) {
    const D32 d;
    if constexpr (kBlocks >= 2) {
        const D16 d16;
        const V16 all = LoadColumns16(cols, 0, at);
        first.v[0] = hn::ZipLower(d, all, hn::Zero(d16));
        second.v[0] = hn::ZipUpper(d, all, hn::Zero(d16));
    } else {
        const hn::Rebind<std::uint16_t, D32> d16;
        ForEachIndex<kRowVectors>([&](auto p) {
            first.v[p] = hn::PromoteTo(d, hn::LoadU(d16, cols[p] + at));
            second.v[p] = hn::PromoteTo(d, hn::LoadU(d16, cols[p] + at + 4));
        });
    }
}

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

// What a carry becomes over kSteps steps in which no column sum changes: lane j takes lane
// t^kSteps(j) (engine/box_blur_tables.h).
template <int kBytes, int kSteps>
HWY_INLINE V32 CarriedOver(V32 carry) {
    if constexpr (kSteps == 0 || kBytes == 4) {
        return carry;
    } else if constexpr (kBytes == 1) {
        return hn::Broadcast<3>(carry);
    } else {
        const DBytes dBytes;
        return hn::BitCast(
            D32(),
            hn::TableLookupBytes(
                hn::BitCast(dBytes, carry),
                LoadForEachBlock(dBytes, blur_tables::kCarryBytesAfter<kBytes, kSteps>.data())));
    }
}

// The carry into the next step from a step's window sums.
template <int kBytes>
HWY_INLINE V32 CarryOf(V32 sums) {
    return CarriedOver<kBytes, 1>(sums);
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

// The window sums of the pixel left of the picture, for every row: the sum of each channel over
// the first min(radiusX, width) columns, which the window of pixel -1 reaches, in each lane of
// that channel, less lowered[r] for row r (every window sum of that row is then lowered alike),
// laid out for the carry of the first step. Whole blocks of kLanesAtOnce are summed with
// vectors, one sum per phase; the rest lane by lane.
template <int kBytes>
HWY_INLINE void PrimeCarry(const Columns& cols, std::ptrdiff_t width, std::ptrdiff_t radiusX,
                           const std::uint32_t (&lowered)[kRows], V32 (&carry)[kRowVectors]) {
    using P = Priming<kBytes>;
    const D32 d;
    const std::ptrdiff_t primed = kBytes * std::min(radiusX, width);
    V32 byPhase[P::kPhases][kRowVectors];
    for (auto& phase : byPhase) {
        ForEachIndex<kRowVectors>([&](auto p) { phase[p] = hn::Zero(d); });
    }
    std::ptrdiff_t summed = 0;
    for (; summed + P::kLanesAtOnce <= primed; summed += P::kLanesAtOnce) {
        for (int k = 0; k < P::kSteps; k += 2) {
            Step first, second;
            LoadColumns(cols, summed + kStepLanes * k, first, second);
            ForEachIndex<kRowVectors>([&](auto p) {
                auto& even = byPhase[k % P::kPhases][p];
                auto& odd = byPhase[(k + 1) % P::kPhases][p];
                even = hn::Add(even, first.v[p]);
                odd = hn::Add(odd, second.v[p]);
            });
        }
    }
    alignas(64) std::uint32_t phase[P::kPhases][kRows * kStepLanes];
    for (int k = 0; k < P::kPhases; ++k) {
        ForEachIndex<kRowVectors>(
            [&](auto p) { hn::Store(byPhase[k][p], d, phase[k] + p * hn::Lanes(d)); });
    }
    alignas(64) std::uint32_t initial[kRows * kStepLanes];
    for (int r = 0; r < kRows; ++r) {
        std::uint32_t before[kBytes] = {};
        for (int k = 0; k < P::kPhases; ++k) {
            for (int j = 0; j < kStepLanes; ++j) {
                before[(kStepLanes * k + j) % kBytes] += phase[k][kStepLanes * r + j];
            }
        }
        for (std::ptrdiff_t l = summed; l < primed; ++l) {
            before[l % kBytes] += cols[r][l];
        }
        for (int j = 0; j < kStepLanes; ++j) {
            initial[kStepLanes * r + j] = before[j % kBytes] - lowered[r];
        }
    }
    ForEachIndex<kRowVectors>([&](auto p) { carry[p] = hn::Load(d, initial + p * hn::Lanes(d)); });
}

// On 128-bit x86 (SSE4, SSSE3) the whole windows make their bytes with packs of 16 and 32 bits.
#undef ENGINE_BLUR_X86_128
#if HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
#define ENGINE_BLUR_X86_128 1
#else
#define ENGINE_BLUR_X86_128 0
#endif

// The horizontal pass of kRows rows. Each `col` has zeros for kBytes (radiusX + 1) lanes before
// the picture and kBytes radiusX + kReadAhead lanes after it. `aboveOne`: every vertical window
// holds more than one row, as in any picture of more than one row.
template <int kBytes>
class RowsPass {
  public:
    // `primed`: the carry into the first step is made here, else given by LoadCarry.
    HWY_INLINE RowsPass(const Rows& rows, std::ptrdiff_t width, std::ptrdiff_t radiusX,
                        bool aboveOne, bool primed = true, const RowsAhead* ahead = nullptr)
        : rows_(rows),
          ahead_(ahead),
          lanes_(kBytes * width),
          reach_(kBytes * radiusX),
          aboveOne_(aboveOne),
          // Whole windows in 16 bits when all rows can, else in single precision when all rows
          // can; in single precision their window sums are all lowered by their count's
          // FloatOffset, which the cut windows add back.
          in16_(AllRows([](const RowDivisors& d) { return d.in16.multiplier != 0; })),
          inFloat_(!in16_ && AllRows([](const RowDivisors& d) { return d.byFloat != 0.0f; })),
          rightOffset_(kBytes * (Tables::kFromRightTop - width - radiusX)) {
        std::uint32_t lowered[kRows];
        for (int r = 0; r < kRows; ++r) {
            lowered[r] = inFloat_ ? rows[r].divisors.lowered : 0;
        }
        for (int r = 0; r < kRows; ++r) {
            col_[r] = rows[r].col;
            out_[r] = rows[r].out;
        }
        if (primed) {
            PrimeCarry<kBytes>(col_, width, radiusX, lowered, carry_);
        }
        LoadPerRow(
            D32(), [&](int r) { return lowered[r]; }, raise_);
        LoadPerRow(
            D32(), [&](int r) { return rows[r].divisors.byRows; }, byRows_);
        middle_ = hn::Set(D32(), ColumnReciprocal(static_cast<std::uint32_t>(
                                     std::min<std::ptrdiff_t>(2 * radiusX + 1, width))));
    }

    // Lanes below kBytes radiusX have windows cut at the left, lanes from lanes - kBytes radiusX
    // on windows cut at the right; the steps between them hold whole windows only.
    HWY_INLINE void Run() {
        std::ptrdiff_t at = 0;
        Left(at);
        Rest(at);
    }

    // The steps of windows cut at the left, from lane 0 to LeftEnd.
    HWY_INLINE void Left(std::ptrdiff_t& at) { Steps(at, LeftEnd(lanes_, reach_), Cut()); }
    static constexpr std::ptrdiff_t LeftEnd(std::ptrdiff_t lanes, std::ptrdiff_t reach) {
        return std::min((reach + 3) & ~std::ptrdiff_t{3}, lanes);
    }
    // The end of the steps of whole windows from `at` on, all of whose lanes hold whole windows.
    static constexpr std::ptrdiff_t WholeEnd(std::ptrdiff_t lanes, std::ptrdiff_t reach,
                                             std::ptrdiff_t at) {
        return at + (std::max<std::ptrdiff_t>(lanes - reach - at, 0) & ~std::ptrdiff_t{3});
    }

    // The steps from `at` on, a multiple of 16 lanes past LeftEnd: whole windows, then windows
    // cut at the right.
    HWY_INLINE void Rest(std::ptrdiff_t& at) {
        const std::ptrdiff_t wholeEnd = WholeEnd(lanes_, reach_, at);
        if (in16_) {
            // Whole windows left over, fewer than 16 lanes, divide as cut ones do.
            WholeIn16(at, at + ((wholeEnd - at) & ~std::ptrdiff_t{15}));
        } else if (inFloat_) {
            WholeInFloat(at, wholeEnd);
        } else {
            WholeInIntegers(at, wholeEnd);
        }
        Steps(at, lanes_, Cut());
    }

    // The carry into the next step, vector p at lanes + kLanes * p, lane j of row r's block
    // holding the window sum of lane at - kBytes + j mod kBytes for a step at lane `at`, lowered
    // as the whole windows divide.
    HWY_INLINE void StoreCarry(std::uint32_t* lanes) const {
        ForEachIndex<kRowVectors>([&](auto p) { hn::Store(carry_[p], D32(), lanes + p * kLanes); });
    }
    HWY_INLINE void LoadCarry(const std::uint32_t* lanes) {
        ForEachIndex<kRowVectors>([&](auto p) { carry_[p] = hn::Load(D32(), lanes + p * kLanes); });
    }

  private:
    using Tables = blur_tables::ColumnReciprocals<kBytes>;

    HWY_INLINE auto Cut() {
        return [&](auto p, V32 sums, int v, std::ptrdiff_t lane)
                   HWY_ATTR { return CutBytes(p, sums, v, lane); };
    }

    template <class F>
    static bool AllRowsOf(const Rows& rows, F f) {
        for (const RowToBlur& row : rows) {
            if (!f(row.divisors)) {
                return false;
            }
        }
        return true;
    }
    template <class F>
    bool AllRows(F f) const {
        return AllRowsOf(rows_, f);
    }

    // The window sums of one step's vector p from the column sums entering and leaving it.
    HWY_INLINE V32 WindowSums(auto p, const Step& entering, const Step& leaving) {
        const V32 sums =
            hn::Add(RunWithinStep<kBytes>(hn::Sub(entering.v[p], leaving.v[p])), carry_[p]);
        carry_[p] = CarryOf<kBytes>(sums);
        return sums;
    }

    // The quotient bytes of cut windows, step v of four at lane `at`, at bytes 4v..4v + 3 of
    // each block.
    HWY_INLINE VBytes CutBytes(auto p, V32 loweredSums, int v, std::ptrdiff_t at) {
        const D32 d;
        const DBytes dBytes;
        const V32 sums = hn::Add(loweredSums, raise_[p]);
        const V32 fromLeft = LoadForEachBlock(
            d, Tables::kFromLeft.data() + std::min(at + reach_ + kBytes, Tables::kFromLeftZeros));
        const V32 fromRight = LoadForEachBlock(
            d, Tables::kFromRight.data() + std::max<std::ptrdiff_t>(at + rightOffset_, 0));
        const V32 reciprocal = hn::Max(hn::Max(fromLeft, fromRight), middle_);
        const V32 perRow = aboveOne_ ? DivideByRows(sums, byRows_[p]) : sums;
        const V32 means = hn::ShiftRight<kColumnShift>(hn::Mul(perRow, reciprocal));
        return hn::TableLookupBytesOr0(hn::BitCast(dBytes, means),
                                       LoadForEachBlock(dBytes, blur_tables::kLowBytes[v].data()));
    }

    // Whole windows in 16-bit lanes, two steps of eight lanes of each row at a time, from `at`
    // to `end`, 16 lanes apart; the carry passes from the 32-bit lanes and back.
    HWY_INLINE void WholeIn16(std::ptrdiff_t& at, std::ptrdiff_t end) {
        const D16 d16;
        const DBytes dBytes;
        V16 carry[kRowVectors], multiplier[kRowVectors], power[kRowVectors];
        ForEachIndex<kRowVectors>([&](auto p) {
            carry[p] = hn::BitCast(
                d16, hn::TableLookupBytes(
                         hn::BitCast(dBytes, carry_[p]),
                         LoadForEachBlock(dBytes, blur_tables::kCarryTo16Bytes<kBytes>.data())));
        });
        LoadPerRow(
            d16, [&](int r) { return rows_[r].divisors.in16.multiplier; }, multiplier);
        LoadPerRow(
            d16, [&](int r) { return rows_[r].divisors.in16.power; }, power);
        const VBytes carryBytes =
            LoadForEachBlock(dBytes, blur_tables::kCarryBytes16<kBytes>.data());
#if !ENGINE_BLUR_X86_128
        const VBytes lowBytes[2] = {LoadForEachBlock(dBytes, blur_tables::kLowBytes16[0].data()),
                                    LoadForEachBlock(dBytes, blur_tables::kLowBytes16[1].data())};
#endif
        for (; at < end; at += 16) {
            FetchAhead(at);
            V16 entering[2][kRowVectors], leaving[2][kRowVectors];
            for (int s = 0; s < 2; ++s) {
                LoadColumns16(col_, at + 8 * s + reach_, entering[s]);
                LoadColumns16(col_, at + 8 * s - reach_ - kBytes, leaving[s]);
            }
            VBytes bytes[kRowVectors];
            ForEachIndex<kRowVectors>([&](auto p) {
#if ENGINE_BLUR_X86_128
                V16 twoSteps[2];
#endif
                for (int s = 0; s < 2; ++s) {
                    const V16 change = hn::Sub(entering[s][p], leaving[s][p]);
                    const V16 sums = hn::Add(RunWithinStep16<kBytes>(change), carry[p]);
                    carry[p] = hn::BitCast(
                        d16, hn::TableLookupBytes(hn::BitCast(dBytes, sums), carryBytes));
                    const V16 means = hn::MulHigh(hn::MulHigh(sums, multiplier[p]), power[p]);
#if ENGINE_BLUR_X86_128
                    twoSteps[s] = means;
#else
                    const VBytes part =
                        hn::TableLookupBytesOr0(hn::BitCast(dBytes, means), lowBytes[s]);
                    bytes[p] = s == 0 ? part : hn::Or(bytes[p], part);
#endif
                }
#if ENGINE_BLUR_X86_128
                // Means below 256 are the same as signed 16-bit lanes: one pack makes the bytes.
                bytes[p] = VBytes{_mm_packus_epi16(twoSteps[0].raw, twoSteps[1].raw)};
#endif
            });
            StoreBytes(at, bytes);
        }
        ForEachIndex<kRowVectors>([&](auto p) {
            carry_[p] = hn::BitCast(
                D32(), hn::TableLookupBytesOr0(
                           hn::BitCast(dBytes, carry[p]),
                           LoadForEachBlock(dBytes, blur_tables::kCarryTo32Bytes<kBytes>.data())));
        });
    }

    // A line of each row ahead for one step of 16 lanes in four, `lane` its first.
    HWY_INLINE void FetchAhead(std::ptrdiff_t lane) const {
        if (ahead_ != nullptr && (lane & 63) < 16) {
            for (int i = 0; i < ahead_->count; ++i) {
                __builtin_prefetch(ahead_->rows[i] + lane, 0, 3);
            }
        }
    }

    HWY_INLINE void WholeInFloat(std::ptrdiff_t& at, std::ptrdiff_t end) {
        VF multiplier[kRowVectors];
        LoadPerRow(
            DF(), [&](int r) { return rows_[r].divisors.byFloat; }, multiplier);
#if ENGINE_BLUR_X86_128
        // A change of a window sum fits 16 bits where the vertical windows hold at most 128 rows.
        if (AllRows([](const RowDivisors& d) {
                return d.byRows == 0 || d.byRows >= RowReciprocal(128);
            })) {
            PackedFloatSteps<true>(at, end, multiplier);
        } else {
            PackedFloatSteps<false>(at, end, multiplier);
        }
#endif
        Steps(at, end, [&](auto p, V32 sums, int v, std::ptrdiff_t lane) HWY_ATTR {
            const DBytes dBytes;
            if (v == 0) {
                FetchAhead(lane);
            }
            return hn::TableLookupBytesOr0(
                hn::BitCast(dBytes, FloatQuotients(sums, multiplier[p])),
                LoadForEachBlock(dBytes, blur_tables::kLowBytes[v].data()));
        });
    }

    HWY_INLINE void WholeInIntegers(std::ptrdiff_t& at, std::ptrdiff_t end) {
        auto whole = [&](int r) -> const Reciprocal& { return rows_[r].divisors.whole; };
        V32 multiplier[kRowVectors];
        LoadPerRow(
            D32(), [&](int r) { return whole(r).multiplier; }, multiplier);
        V64 oddKeep[kRowVectors];
        LoadPerRow(
            D64(), [&](int r) { return ~std::uint64_t{0} << (whole(r).shift + 8); }, oddKeep);
        alignas(64) std::uint8_t quotientBytes[4][16 * kRows];
        for (int v = 0; v < 4; ++v) {
            for (int r = 0; r < kRows; ++r) {
                std::memcpy(quotientBytes[v] + 16 * r,
                            blur_tables::kQuotientBytes[whole(r).shift / 8 - 4][v].data(), 16);
            }
        }
        Steps(at, end, [&](auto p, V32 sums, int v, std::ptrdiff_t lane) HWY_ATTR {
            const DBytes dBytes;
            if (v == 0) {
                FetchAhead(lane);
            }
            const V32 products = QuotientProducts(sums, multiplier[p], oddKeep[p]);
            return hn::TableLookupBytesOr0(
                hn::BitCast(dBytes, products),
                hn::Load(dBytes, quotientBytes[v] + p * hn::Lanes(dBytes)));
        });
    }

#if ENGINE_BLUR_X86_128
    // Whole windows in single precision on 128-bit x86 (SSE4, SSSE3), four steps at a time while
    // they end by `end`. Without a fused multiply-add, FloatQuotients rounds the product t m to a
    // float and its addition of 1.5 * 2^23 (an even number, among floats 1 apart) rounds that to
    // the nearest whole number, ties to even: exactly what one conversion to int32 does in the
    // same rounding mode, which the proof of the multiplier holds for. The quotients of four
    // steps then pack to bytes in three instructions instead of seven shuffles and ORs. With
    // `kChangeIn16`, the changes of the window sums are taken eight at a time in 16-bit lanes
    // (a column sum of at most 128 rows is below 2^15) and widened with their sign: fewer
    // widening shuffles than the two loads of each step widened apart.
    template <bool kChangeIn16>
    HWY_INLINE void PackedFloatSteps(std::ptrdiff_t& at, std::ptrdiff_t end,
                                     const VF (&multiplier)[kRowVectors]) {
        static_assert(kBlocks == 1);
        const DF df;
        const hn::Rebind<std::int32_t, D32> di;
        const hn::Rebind<std::int16_t, decltype(di)> di16;
        const hn::Repartition<std::int16_t, decltype(di)> d16;
        const hn::Rebind<std::uint16_t, D32> du16;
        for (; at + 16 <= end; at += 16) {
            FetchAhead(at);
            V32 quotients[kRowVectors][4];
            for (int half = 0; half < 2; ++half) {
                const std::ptrdiff_t lane = at + 8 * half;
                ForEachIndex<kRowVectors>([&](auto p) HWY_ATTR {
                    V32 change[2];
                    if constexpr (kChangeIn16) {
                        const auto both =
                            hn::Sub(hn::LoadU(d16, reinterpret_cast<const std::int16_t*>(
                                                       col_[p] + lane + reach_)),
                                    hn::LoadU(d16, reinterpret_cast<const std::int16_t*>(
                                                       col_[p] + lane - reach_ - kBytes)));
                        change[0] =
                            hn::BitCast(D32(), hn::PromoteTo(di, hn::LowerHalf(di16, both)));
                        change[1] =
                            hn::BitCast(D32(), hn::PromoteTo(di, hn::UpperHalf(di16, both)));
                    } else {
                        for (int s = 0; s < 2; ++s) {
                            change[s] = hn::Sub(
                                hn::PromoteTo(D32(),
                                              hn::LoadU(du16, col_[p] + lane + 4 * s + reach_)),
                                hn::PromoteTo(D32(), hn::LoadU(du16, col_[p] + lane + 4 * s -
                                                                         reach_ - kBytes)));
                        }
                    }
                    for (int s = 0; s < 2; ++s) {
                        const V32 sums = hn::Add(RunWithinStep<kBytes>(change[s]), carry_[p]);
                        carry_[p] = CarryOf<kBytes>(sums);
                        // Every product is within int32, so the conversion needs no fix-up.
                        quotients[p][2 * half + s] = V32{_mm_cvtps_epi32(
                            hn::Mul(hn::ConvertTo(df, hn::BitCast(di, sums)), multiplier[p]).raw)};
                    }
                });
            }
            ForEachIndex<kRowVectors>([&](auto p) HWY_ATTR {
                const __m128i low = _mm_packs_epi32(quotients[p][0].raw, quotients[p][1].raw);
                const __m128i high = _mm_packs_epi32(quotients[p][2].raw, quotients[p][3].raw);
                if (out_[p] != nullptr) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out_[p] + at),
                                     _mm_packus_epi16(low, high));
                }
            });
        }
    }
#endif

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
        VBytes bytes[kRowVectors];
        ForEachIndex<kRowVectors>([&](auto p) { bytes[p] = hn::Zero(dBytes); });
        if constexpr (kRowVectors > 1) {
            // Several vectors of rows carry their sums side by side, which keeps the processor
            // busy while each waits on its carry from step to step.
            for (int half = 0; half < 2; ++half) {
                Step entering[2], leaving[2];
                LoadColumns(col_, at + 8 * half + reach_, entering[0], entering[1]);
                LoadColumns(col_, at + 8 * half - reach_ - kBytes, leaving[0], leaving[1]);
                for (int s = 0; s < 2; ++s) {
                    ForEachIndex<kRowVectors>([&](auto p) {
                        const V32 sums = WindowSums(p, entering[s], leaving[s]);
                        bytes[p] = hn::Or(bytes[p],
                                          quotients(p, sums, 2 * half + s, at + 8 * half + 4 * s));
                    });
                }
            }
        } else {
            FourStepsOfOneVector(at, quotients, bytes[0]);
        }
        StoreBytes(at, bytes);
    }

    // The four steps of one vector of rows: their running sums as if the carry into them were
    // 0, then the carry added to each as it stands after the steps before, so that the carry
    // into the next four steps waits on one shuffle and one addition, not on the four steps one
    // after the other.
    template <class Quotients>
    HWY_INLINE void FourStepsOfOneVector(std::ptrdiff_t at, Quotients& quotients, VBytes& bytes) {
        Step entering[4], leaving[4];
        for (int half = 0; half < 2; ++half) {
            LoadColumns(col_, at + 8 * half + reach_, entering[2 * half], entering[2 * half + 1]);
            LoadColumns(col_, at + 8 * half - reach_ - kBytes, leaving[2 * half],
                        leaving[2 * half + 1]);
        }
        const std::integral_constant<int, 0> p;
        V32 partial[4];
        for (int v = 0; v < 4; ++v) {
            partial[v] = RunWithinStep<kBytes>(hn::Sub(entering[v].v[p], leaving[v].v[p]));
            if (v > 0) {
                partial[v] = hn::Add(partial[v], CarryOf<kBytes>(partial[v - 1]));
            }
        }
        const V32 carry = carry_[p];
        carry_[p] = hn::Add(CarryOf<kBytes>(partial[3]), CarriedOver<kBytes, 4>(carry));
        const V32 sums[4] = {hn::Add(partial[0], carry),
                             hn::Add(partial[1], CarriedOver<kBytes, 1>(carry)),
                             hn::Add(partial[2], CarriedOver<kBytes, 2>(carry)),
                             hn::Add(partial[3], CarriedOver<kBytes, 3>(carry))};
        for (int v = 0; v < 4; ++v) {
            bytes = hn::Or(bytes, quotients(p, sums[v], v, at + 4 * v));
        }
    }

    template <class Quotients>
    HWY_INLINE void OneStep(std::ptrdiff_t at, Quotients& quotients) {
        Step entering, leaving, unused;
        LoadColumns(col_, at + reach_, entering, unused);
        LoadColumns(col_, at - reach_ - kBytes, leaving, unused);
        alignas(64) std::uint8_t all[16 * kRows];
        ForEachIndex<kRowVectors>([&](auto p) {
            const DBytes dBytes;
            hn::Store(quotients(p, WindowSums(p, entering, leaving), 0, at), dBytes,
                      all + p * hn::Lanes(dBytes));
        });
        const auto n = static_cast<std::size_t>(std::min<std::ptrdiff_t>(4, lanes_ - at));
        for (int r = 0; r < kRows; ++r) {
            if (out_[r] != nullptr) {
                std::memcpy(out_[r] + at, all + 16 * r, n);
            }
        }
    }

    // Sixteen bytes of each row at lane `at`, row r from block r mod kBlocks of vector
    // r / kBlocks.
    HWY_INLINE void StoreBytes(std::ptrdiff_t at, const VBytes (&bytes)[kRowVectors]) {
        auto store = [&](int r, auto block) HWY_ATTR {
            if (out_[r] != nullptr) {
                hn::StoreU(block, hn::Full128<std::uint8_t>(), out_[r] + at);
            }
        };
        if constexpr (kBlocks == 1) {
            ForEachIndex<kRowVectors>([&](auto p) { store(p, bytes[p]); });
        } else if constexpr (kBlocks == 2) {
            const hn::Half<DBytes> dHalf;
            store(0, hn::LowerHalf(dHalf, bytes[0]));
            store(1, hn::UpperHalf(dHalf, bytes[0]));
        } else {
            const hn::Half<DBytes> dHalf;
            const hn::Half<decltype(dHalf)> dQuarter;
            const auto lower = hn::LowerHalf(dHalf, bytes[0]);
            const auto upper = hn::UpperHalf(dHalf, bytes[0]);
            store(0, hn::LowerHalf(dQuarter, lower));
            store(1, hn::UpperHalf(dQuarter, lower));
            store(2, hn::LowerHalf(dQuarter, upper));
            store(3, hn::UpperHalf(dQuarter, upper));
        }
    }

    const Rows& rows_;
    const RowsAhead* const ahead_;
    const std::uint16_t* col_[kRows];
    std::uint8_t* out_[kRows];
    const std::ptrdiff_t lanes_;
    const std::ptrdiff_t reach_;
    const bool aboveOne_;
    const bool in16_;
    const bool inFloat_;
    const std::ptrdiff_t rightOffset_;
    V32 carry_[kRowVectors];
    V32 raise_[kRowVectors];
    V32 byRows_[kRowVectors];
    V32 middle_;
};

template <int kBytes>
void BlurRows(const Rows& rows, std::ptrdiff_t width, std::ptrdiff_t radiusX, bool aboveOne,
              const RowsAhead* ahead = nullptr) {
    RowsPass<kBytes>(rows, width, radiusX, aboveOne, true, ahead).Run();
}

#if HWY_TARGET == HWY_AVX2
// On AVX2 the whole windows of rows that divide in single precision take a transposed pass:
// eight rows at once, one to each 32-bit lane, so that a running sum along the rows is one
// vector addition a lane of the rows, with no carry between blocks and no gathering of rows into
// them. The column sums of the eight rows are transposed 16 lanes at a time into entries of eight
// 16-bit lanes, one entry a lane of the rows, just ahead of the lanes that read them, and the
// quotients of 16 lanes are transposed back into 16 bytes of each row, gathered by shifts and a
// blend rather than packs (shuffles are what the pass runs short of). Where the eight rows'
// vertical windows all hold the same rows (every row but those near the top and the bottom),
// the whole row goes so, from lane 0: the windows cut at the edges divide in single precision
// too, each by the multiplier proven for its own count (CutDivisors). In the other groups the
// cut windows, and the fewer than 16 whole lanes left before the right edge, go as in RowsPass,
// two rows at a time.
constexpr int kGroupRows = 8;
// The longest rows grouped: eight arrays of column sums and the entries of one row take 32 bytes
// a lane, and wider rows than this leave the transposed pass's memory beyond the processor's
// second-level cache, where it runs slower than two rows at a time.
constexpr std::ptrdiff_t kMostGroupedLanes = 8192;

// Lanes of the transposed entries a row group needs, at most: the row's lanes in steps of 16,
// with the reach of the windows and a step of 16 on either side, and one step more.
constexpr std::ptrdiff_t TransposedLanes(std::ptrdiff_t lanes, std::ptrdiff_t reach,
                                         std::ptrdiff_t bytes) {
    return (lanes + 15) / 16 * 16 + 2 * ((reach + bytes + 15) / 16 * 16) + 48;
}

// The divisions of the windows that the picture cuts at the left or the right, in single
// precision, for a row whose vertical windows hold `rows` rows: for each lane of the steps of 16
// that hold such windows, the multiplier proven for its window's count and what raises the
// row's lowered window sums (lowered for the whole windows' count) to sums lowered for that
// count. The whole windows among those steps, and the lanes past the row, take the whole
// windows' own.
class CutDivisors {
  public:
    // Entries of each table for a reach of `reach` lanes, at most.
    static constexpr std::ptrdiff_t Entries(std::ptrdiff_t reach) {
        return 2 * ((reach + 15) / 16 * 16) + 32;
    }

    // `multipliers` and `raise`: Entries(bytes * radiusX) each.
    CutDivisors(int width, int bytes, int radiusX, float* multipliers, std::int32_t* raise)
        : width_(width),
          bytes_(bytes),
          radiusX_(radiusX),
          rowEnd_((std::ptrdiff_t{bytes} * width + 15) / 16 * 16),
          left_(std::min((std::ptrdiff_t{bytes} * radiusX + 15) / 16 * 16, rowEnd_)),
          right_(std::max(std::ptrdiff_t{bytes} * (width - radiusX) / 16 * 16, left_)),
          multipliers_(multipliers),
          raise_(raise) {}

    // Made for rows whose windows divide as `whole` does; false where some count of their cut
    // windows has no proven multiplier.
    bool For(const RowDivisors& whole) {
        if (whole.rows != rows_) {
            rows_ = whole.rows;
            made_ = Make(whole, 0, left_) && Make(whole, right_, rowEnd_);
        }
        return made_;
    }

    // Whether the step of 16 lanes at `at` holds windows cut at an edge.
    bool Cuts(std::ptrdiff_t at) const { return at < left_ || at >= right_; }
    // The first entry of such a step.
    std::ptrdiff_t EntryOf(std::ptrdiff_t at) const {
        return at < left_ ? at : at - right_ + left_;
    }
    const float* Multipliers() const { return multipliers_; }
    const std::int32_t* Raise() const { return raise_; }

  private:
    bool Make(const RowDivisors& whole, std::ptrdiff_t from, std::ptrdiff_t to) {
        const std::ptrdiff_t lanes = std::ptrdiff_t{bytes_} * width_;
        for (std::ptrdiff_t at = from; at < to; ++at) {
            const std::ptrdiff_t e = EntryOf(at);
            multipliers_[e] = whole.byFloat;
            raise_[e] = 0;
            if (at >= lanes) {
                continue;
            }
            const std::ptrdiff_t x = at / bytes_;
            const auto columns =
                static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(x + radiusX_, width_ - 1) -
                                           std::max<std::ptrdiff_t>(x - radiusX_, 0) + 1);
            const std::uint32_t pixels = whole.rows * columns;
            multipliers_[e] = FloatMultiplierFor(pixels);
            if (multipliers_[e] == 0.0f) {
                return false;
            }
            raise_[e] = static_cast<std::int32_t>(whole.lowered) -
                        static_cast<std::int32_t>(FloatOffset(pixels));
        }
        return true;
    }

    const int width_;
    const int bytes_;
    const int radiusX_;
    const std::ptrdiff_t rowEnd_;  // the row's lanes in whole steps of 16
    const std::ptrdiff_t left_;    // the steps of windows cut at the left end here
    const std::ptrdiff_t right_;   // and those of windows cut at the right start here
    float* const multipliers_;
    std::int32_t* const raise_;
    std::uint32_t rows_ = 0;
    bool made_ = false;
};

// Four lanes of quotients of the eight rows as FloatQuotients makes them (the quotient in the low
// byte of each 32-bit lane, 0 in the byte above it), q[i] holding lane i of each row, as bytes:
// in each 128-bit half h, four bytes of each of rows 4h..4h + 3, the lanes of a row together.
HWY_INLINE __m256i QuotientBytes(V32 q0, V32 q1, V32 q2, V32 q3) {
    // Bytes 0 and 1 of each 32-bit lane: lanes 0 and 1 (2 and 3); the bytes above are not used.
    const __m256i low = _mm256_or_si256(q0.raw, _mm256_slli_epi32(q1.raw, 8));
    const __m256i high = _mm256_or_si256(q2.raw, _mm256_slli_epi32(q3.raw, 8));
    return _mm256_blend_epi16(low, _mm256_slli_epi32(high, 16), 0xAA);
}

// The bytes of 16 lanes of the eight rows, w[i] from QuotientBytes of lanes 4i..4i + 3, written
// to bytes at..at + 15 of each row.
HWY_INLINE void StoreTransposedBytes(const __m256i (&w)[4], std::uint8_t* const (&out)[kGroupRows],
                                     std::ptrdiff_t at) {
    const __m256i a0 = _mm256_unpacklo_epi32(w[0], w[1]);
    const __m256i a1 = _mm256_unpackhi_epi32(w[0], w[1]);
    const __m256i a2 = _mm256_unpacklo_epi32(w[2], w[3]);
    const __m256i a3 = _mm256_unpackhi_epi32(w[2], w[3]);
    // Row j in the lower half, row 4 + j in the upper.
    const __m256i rows[4] = {_mm256_unpacklo_epi64(a0, a2), _mm256_unpackhi_epi64(a0, a2),
                             _mm256_unpacklo_epi64(a1, a3), _mm256_unpackhi_epi64(a1, a3)};
    for (int j = 0; j < 4; ++j) {
        if (out[j] != nullptr) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[j] + at),
                             _mm256_castsi256_si128(rows[j]));
        }
        if (out[4 + j] != nullptr) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[4 + j] + at),
                             _mm256_extracti128_si256(rows[j], 1));
        }
    }
}

// The horizontal pass of eight rows whose whole windows all divide in single precision, from
// their arrays of column sums. RowsPass takes the cut windows two rows at a time.
template <int kBytes>
class TransposedGroup {
  public:
    // Whether the rows take this pass: all divide whole windows in single precision, and the row
    // has 16 lanes of whole windows at least.
    static bool Takes(const RowToBlur (&rows)[kGroupRows], std::ptrdiff_t width,
                      std::ptrdiff_t radiusX) {
        for (const RowToBlur& row : rows) {
            if (row.divisors.byFloat == 0.0f) {
                return false;
            }
        }
        const std::ptrdiff_t lanes = kBytes * width;
        const std::ptrdiff_t start = Pass::LeftEnd(lanes, kBytes * radiusX);
        return MiddleEnd(lanes, kBytes * radiusX, start) > start;
    }

    // `entries`: TransposedLanes(kBytes width, kBytes radiusX, kBytes) entries of eight lanes,
    // aligned. `cut`: where the rows' windows all hold the same rows, the divisions of their cut
    // windows, and then the whole row is transposed; else none.
    HWY_INLINE TransposedGroup(const RowToBlur (&rows)[kGroupRows], std::ptrdiff_t width,
                               std::ptrdiff_t radiusX, bool aboveOne, std::uint16_t* entries,
                               const CutDivisors* cut)
        : width_(width),
          radiusX_(radiusX),
          aboveOne_(aboveOne),
          cut_(cut),
          reach_(kBytes * radiusX),
          start_(Pass::LeftEnd(kBytes * width, reach_)),
          end_(MiddleEnd(kBytes * width, reach_, start_)),
          first_((start_ - reach_ - kBytes) & ~std::ptrdiff_t{15}),
          last_((end_ + reach_ + 15) & ~std::ptrdiff_t{15}),
          entries_(entries) {
        for (int r = 0; r < kGroupRows; ++r) {
            pairs_[r / kRows][r % kRows] = rows[r];
            col_[r] = rows[r].col;
            out_[r] = rows[r].out;
            multipliers_[r] = rows[r].divisors.byFloat;
        }
    }

    // The cut windows at the left, the whole windows of lanes start_..end_ - 1 transposed (the
    // entries made 16 lanes at a time just ahead of the lanes that read them), then the rest.
    HWY_INLINE void Run() {
        if (cut_ != nullptr) {
            RunAcross();
            return;
        }
        V32 chains[kBytes];
        Left(chains);
        const VF multiplier = hn::Load(DF(), multipliers_);
        const std::uint16_t* const lane0 = entries_ - 8 * first_;
        const std::ptrdiff_t reach = reach_;
        const std::ptrdiff_t last = last_;
        const std::ptrdiff_t end = end_;
        std::uint16_t* const entries = entries_;
        const std::ptrdiff_t first = first_;
        std::uint8_t* out[kGroupRows];
        const std::uint16_t* col[kGroupRows];
        for (int r = 0; r < kGroupRows; ++r) {
            out[r] = out_[r];
            col[r] = col_[r];
        }
        std::ptrdiff_t put = first;
        for (std::ptrdiff_t at = start_; at < end; at += 16) {
            for (; put < std::min(at + 16 + reach, last); put += 16) {
                Transpose(col, put, entries + 8 * (put - first));
            }
            Whole16(lane0, reach, at, multiplier, chains, out);
        }
        Right(chains);
    }

  private:
    using Pass = RowsPass<kBytes>;
    static constexpr int kPairs = kGroupRows / kRows;
    static constexpr int kBlockLanes = 4;

    // The whole row transposed, 16 lanes at a time from lane 0, the cut windows divided by the
    // multipliers of their own counts.
    HWY_INLINE void RunAcross() {
        const VF multiplier = hn::Load(DF(), multipliers_);
        const std::ptrdiff_t reach = reach_;
        const std::ptrdiff_t lanes = kBytes * width_;
        const std::ptrdiff_t first = (-reach - kBytes) & ~std::ptrdiff_t{15};
        std::uint16_t* const entries = entries_;
        const std::uint16_t* const lane0 = entries - 8 * first;
        const CutDivisors& cut = *cut_;
        std::uint8_t* out[kGroupRows];
        const std::uint16_t* col[kGroupRows];
        for (int r = 0; r < kGroupRows; ++r) {
            out[r] = out_[r];
            col[r] = col_[r];
        }
        std::ptrdiff_t put = first;
        for (; put < 16 + reach; put += 16) {
            Transpose(col, put, entries + 8 * (put - first));
        }
        V32 chains[kBytes];
        Prime(lane0, reach, chains);
        for (std::ptrdiff_t at = 0; at < lanes; at += 16) {
            for (; put < at + 16 + reach; put += 16) {
                Transpose(col, put, entries + 8 * (put - first));
            }
            __m256i w[4];
            if (cut.Cuts(at)) {
                const std::ptrdiff_t e = cut.EntryOf(at);
                Quotients16<true>(lane0, reach, at, multiplier, cut.Multipliers() + e,
                                  cut.Raise() + e, chains, w);
            } else {
                Quotients16<false>(lane0, reach, at, multiplier, nullptr, nullptr, chains, w);
            }
            if (at + 16 <= lanes) {
                StoreTransposedBytes(w, out, at);
            } else {
                // The last step ends past the row: its bytes up to the end only.
                alignas(16) std::uint8_t last[kGroupRows][16];
                std::uint8_t* const to[kGroupRows] = {last[0], last[1], last[2], last[3],
                                                      last[4], last[5], last[6], last[7]};
                StoreTransposedBytes(w, to, 0);
                for (int r = 0; r < kGroupRows; ++r) {
                    if (out[r] != nullptr) {
                        std::memcpy(out[r] + at, last[r], static_cast<std::size_t>(lanes - at));
                    }
                }
            }
        }
    }

    // The chains as they enter lane 0: chain c holds the lowered window sum of lane c - kBytes of
    // each row, whose window reaches the row's lanes c, c + kBytes, ... below `reach` (the lanes
    // before the row are zeros), summed from their entries at lane0 + 8 l, two sums a chain.
    HWY_INLINE void Prime(const std::uint16_t* lane0, std::ptrdiff_t reach,
                          V32 (&chains)[kBytes]) const {
        const D32 d;
        auto column = [lane0](std::ptrdiff_t l) HWY_ATTR {
            return V32{_mm256_cvtepu16_epi32(
                _mm_load_si128(reinterpret_cast<const __m128i*>(lane0 + 8 * l)))};
        };
        V32 even[kBytes];
        V32 odd[kBytes];
        ForEachIndex<kBytes>([&](auto c) HWY_ATTR {
            even[c] = hn::Zero(d);
            odd[c] = hn::Zero(d);
        });
        std::ptrdiff_t l = 0;
        for (; l + 2 * kBytes <= reach; l += 2 * kBytes) {
            ForEachIndex<kBytes>([&](auto c) HWY_ATTR {
                even[c] = hn::Add(even[c], column(l + c));
                odd[c] = hn::Add(odd[c], column(l + kBytes + c));
            });
        }
        if (l < reach) {  // one pixel's lanes left
            ForEachIndex<kBytes>([&](auto c)
                                     HWY_ATTR { even[c] = hn::Add(even[c], column(l + c)); });
        }
        alignas(32) std::uint32_t lowered[kGroupRows];
        for (int r = 0; r < kGroupRows; ++r) {
            lowered[r] = pairs_[r / kRows][r % kRows].divisors.lowered;
        }
        const V32 lower = hn::Load(d, lowered);
        ForEachIndex<kBytes>(
            [&](auto c) HWY_ATTR { chains[c] = hn::Sub(hn::Add(even[c], odd[c]), lower); });
    }

    static HWY_INLINE void ChainsOf(const std::uint32_t (&carries)[kPairs][kRows * kBlockLanes],
                                    V32 (&chains)[kBytes]) {
        alignas(32) std::uint32_t lanes[kGroupRows];
        for (int c = 0; c < kBytes; ++c) {
            for (int r = 0; r < kGroupRows; ++r) {
                lanes[r] = carries[r / kRows][kBlockLanes * (r % kRows) + c];
            }
            chains[c] = hn::Load(D32(), lanes);
        }
    }

    // The quotients of lanes at..at + 15 in single precision from their entries at lane0 + 8 l,
    // as bytes in w (QuotientBytes of lanes 4i..4i + 3 in w[i]): chain c holds the lowered window
    // sums of lanes at - kBytes + c, at + c, ... in turn, and after them those of at + 16 -
    // kBytes + c. Where kCut, lane at + i divides by multipliers[i] after its sum is raised by
    // raise[i]; else all by `multiplier`.
    template <bool kCut>
    static HWY_INLINE void Quotients16(const std::uint16_t* lane0, std::ptrdiff_t reach,
                                       std::ptrdiff_t at, VF multiplier, const float* multipliers,
                                       const std::int32_t* raise, V32 (&chains)[kBytes],
                                       __m256i (&w)[4]) {
        auto column = [lane0](std::ptrdiff_t l) HWY_ATTR {
            return V32{_mm256_cvtepu16_epi32(
                _mm_load_si128(reinterpret_cast<const __m128i*>(lane0 + 8 * l)))};
        };
        ForEachIndex<4>([&](auto four) HWY_ATTR {
            V32 q[4];
            ForEachIndex<4>([&](auto k) HWY_ATTR {
                constexpr int i = 4 * decltype(four)::value + decltype(k)::value;
                const V32 change = hn::Sub(column(at + i + reach), column(at + i - reach - kBytes));
                V32& sums = chains[i % kBytes];
                sums = hn::Add(sums, change);
                if constexpr (kCut) {
                    q[k] = FloatQuotients(hn::Add(sums, V32{_mm256_set1_epi32(raise[i])}),
                                          VF{_mm256_broadcast_ss(multipliers + i)});
                } else {
                    q[k] = FloatQuotients(sums, multiplier);
                }
            });
            w[four] = QuotientBytes(q[0], q[1], q[2], q[3]);
        });
        // Lane at + 16 + c belongs to the chain of lane at + (16 + c) mod kBytes.
        V32 next[kBytes];
        ForEachIndex<kBytes>([&](auto c) HWY_ATTR { next[c] = chains[(16 + c) % kBytes]; });
        ForEachIndex<kBytes>([&](auto c) HWY_ATTR { chains[c] = next[c]; });
    }

    // The end of the lanes taken here: whole steps of 16 from `start`.
    static constexpr std::ptrdiff_t MiddleEnd(std::ptrdiff_t lanes, std::ptrdiff_t reach,
                                              std::ptrdiff_t start) {
        return start + ((Pass::WholeEnd(lanes, reach, start) - start) & ~std::ptrdiff_t{15});
    }

    // Lanes x..x + 15 of each row into the entries `to`: an 8 x 8 transposition of 16-bit lanes
    // in each 128-bit half, lanes x..x + 7 in the lower halves and x + 8..x + 15 in the upper.
    static HWY_INLINE void Transpose(const std::uint16_t* const (&col)[kGroupRows],
                                     std::ptrdiff_t x, std::uint16_t* to) {
        __m256i a[kGroupRows];
        for (int k = 0; k < kGroupRows; ++k) {
            a[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(col[k] + x));
        }
        __m256i t[8], u[8];
        for (int k = 0; k < 4; ++k) {
            t[2 * k] = _mm256_unpacklo_epi16(a[2 * k], a[2 * k + 1]);
            t[2 * k + 1] = _mm256_unpackhi_epi16(a[2 * k], a[2 * k + 1]);
        }
        // u[4h + m]: rows 4h..4h + 3 of lanes 2m and 2m + 1 of each half.
        for (int h = 0; h < 2; ++h) {
            const __m256i* const t4 = t + 4 * h;
            u[4 * h + 0] = _mm256_unpacklo_epi32(t4[0], t4[2]);
            u[4 * h + 1] = _mm256_unpackhi_epi32(t4[0], t4[2]);
            u[4 * h + 2] = _mm256_unpacklo_epi32(t4[1], t4[3]);
            u[4 * h + 3] = _mm256_unpackhi_epi32(t4[1], t4[3]);
        }
        for (int m = 0; m < 4; ++m) {
            // Lane 2m of each half, then lane 2m + 1.
            StoreEntries(to + 8 * (2 * m), _mm256_unpacklo_epi64(u[m], u[4 + m]));
            StoreEntries(to + 8 * (2 * m + 1), _mm256_unpackhi_epi64(u[m], u[4 + m]));
        }
    }

    // The entries of lane i (the lower half) and lane i + 8 (the upper).
    static HWY_INLINE void StoreEntries(std::uint16_t* to, __m256i lanes) {
        _mm_store_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(lanes));
        _mm_store_si128(reinterpret_cast<__m128i*>(to + 64), _mm256_extracti128_si256(lanes, 1));
    }

    // The cut windows at the left by RowsPass, and the carry it leaves as the chains: chain c
    // holds the lowered window sum of lane start_ - kBytes + c of each row.
    HWY_INLINE void Left(V32 (&chains)[kBytes]) {
        alignas(32) std::uint32_t carries[kPairs][kRows * kBlockLanes] = {};
        for (int p = 0; p < kPairs; ++p) {
            Pass pass(pairs_[p], width_, radiusX_, aboveOne_);
            std::ptrdiff_t at = 0;
            pass.Left(at);
            pass.StoreCarry(carries[p]);
        }
        ChainsOf(carries, chains);
    }

    // The rest of each row by RowsPass from end_ on, the chains holding the lowered window sums
    // of lanes end_ - kBytes + c.
    HWY_INLINE void Right(const V32 (&chains)[kBytes]) {
        alignas(32) std::uint32_t lanes[kBytes][kGroupRows];
        for (int c = 0; c < kBytes; ++c) {
            hn::Store(chains[c], D32(), lanes[c]);
        }
        for (int p = 0; p < kPairs; ++p) {
            alignas(32) std::uint32_t carry[kRows * kBlockLanes];
            for (int b = 0; b < kRows; ++b) {
                for (int j = 0; j < kBlockLanes; ++j) {
                    carry[kBlockLanes * b + j] = lanes[j % kBytes][kRows * p + b];
                }
            }
            Pass pass(pairs_[p], width_, radiusX_, aboveOne_, /*primed=*/false);
            pass.LoadCarry(carry);
            std::ptrdiff_t at = end_;
            pass.Rest(at);
        }
    }

    // Whole windows of lanes at..at + 15 in single precision, their entries from lane0 + 8 l:
    // chain c holds the lowered window sums of lanes at - kBytes + c, at + c, ... in turn, and
    // after them those of at + 16 - kBytes + c.
    static HWY_INLINE void Whole16(const std::uint16_t* lane0, std::ptrdiff_t reach,
                                   std::ptrdiff_t at, VF multiplier, V32 (&chains)[kBytes],
                                   std::uint8_t* const (&out)[kGroupRows]) {
        auto column = [lane0](std::ptrdiff_t l) HWY_ATTR {
            return V32{_mm256_cvtepu16_epi32(
                _mm_load_si128(reinterpret_cast<const __m128i*>(lane0 + 8 * l)))};
        };
        __m256i w[4];
        ForEachIndex<4>([&](auto four) HWY_ATTR {
            V32 q[4];
            ForEachIndex<4>([&](auto k) HWY_ATTR {
                constexpr int i = 4 * decltype(four)::value + decltype(k)::value;
                const V32 change = hn::Sub(column(at + i + reach), column(at + i - reach - kBytes));
                V32& sums = chains[i % kBytes];
                sums = hn::Add(sums, change);
                q[k] = FloatQuotients(sums, multiplier);
            });
            w[four] = QuotientBytes(q[0], q[1], q[2], q[3]);
        });
        // Lane at + 16 + c belongs to the chain of lane at + (16 + c) mod kBytes.
        V32 next[kBytes];
        ForEachIndex<kBytes>([&](auto c) HWY_ATTR { next[c] = chains[(16 + c) % kBytes]; });
        ForEachIndex<kBytes>([&](auto c) HWY_ATTR { chains[c] = next[c]; });
        StoreTransposedBytes(w, out, at);
    }

    const std::ptrdiff_t width_;
    const std::ptrdiff_t radiusX_;
    const bool aboveOne_;
    const CutDivisors* const cut_;
    const std::ptrdiff_t reach_;
    const std::ptrdiff_t start_;  // the first lane taken here
    const std::ptrdiff_t end_;    // and the end
    const std::ptrdiff_t first_;  // the first entry: that of the first lane leaving
    const std::ptrdiff_t last_;   // the end of the entries
    std::uint16_t* const entries_;
    Rows pairs_[kPairs];
    const std::uint16_t* col_[kGroupRows];
    std::uint8_t* out_[kGroupRows];
    alignas(32) float multipliers_[kGroupRows];
};

// The first `used` of eight rows (a multiple of kRows) by RowsPass two rows at a time, those of
// each pair where one is written.
template <int kBytes>
void BlurRowGroup(const RowToBlur (&rows)[kGroupRows], int used, std::ptrdiff_t width,
                  std::ptrdiff_t radiusX, bool aboveOne, const RowsAhead* ahead = nullptr) {
    for (int p = 0; p < used; p += kRows) {
        const Rows pair = {rows[p], rows[p + 1]};
        if (pair[0].out != nullptr || pair[1].out != nullptr) {
            BlurRows<kBytes>(pair, width, radiusX, aboveOne, p + kRows >= used ? ahead : nullptr);
        }
    }
}
#else
constexpr int kGroupRows = kRows;
constexpr std::ptrdiff_t kMostGroupedLanes = PTRDIFF_MAX;

template <int kBytes>
void BlurRowGroup(const Rows& rows, int /*used*/, std::ptrdiff_t width, std::ptrdiff_t radiusX,
                  bool aboveOne, const RowsAhead* ahead = nullptr) {
    BlurRows<kBytes>(rows, width, radiusX, aboveOne, ahead);
}
#endif

#endif  // ENGINE_BLUR_HAS_VECTORS
}  // namespace engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard
