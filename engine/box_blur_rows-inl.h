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
    HWY_INLINE RowsPass(const Rows& rows, std::ptrdiff_t width, std::ptrdiff_t radiusX,
                        bool aboveOne, const RowsAhead* ahead = nullptr)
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
        PrimeCarry<kBytes>(col_, width, radiusX, lowered, carry_);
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
    RowsPass<kBytes>(rows, width, radiusX, aboveOne, ahead).Run();
}

#endif  // ENGINE_BLUR_HAS_VECTORS
}  // namespace engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard
