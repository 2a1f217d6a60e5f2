// SPDX-License-Identifier: LGPL-2.1-or-later
// The horizontal pass of a group of rows, for each SIMD target: on AVX2 eight rows at once,
// transposed, so that the running sums need no shuffles between blocks; elsewhere the group is
// the rows side by side of engine/box_blur_rows-inl.h.
#if defined(ENGINE_BOX_BLUR_TRANSPOSED_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ENGINE_BOX_BLUR_TRANSPOSED_INL_H_
#undef ENGINE_BOX_BLUR_TRANSPOSED_INL_H_
#else
#define ENGINE_BOX_BLUR_TRANSPOSED_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/box_blur_common-inl.h"
#include "engine/box_blur_division-inl.h"
#include "engine/box_blur_rows-inl.h"
#include "engine/box_blur_tables.h"
#include "engine/exact_division.h"

HWY_BEFORE_NAMESPACE();
namespace engine::HWY_NAMESPACE {
#if ENGINE_BLUR_HAS_VECTORS()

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
// too, each by the multiplier proven for its own count (CutDivisors). Where their windows hold
// different rows (near the top and the bottom), the whole row goes so too, the cut windows
// divided in integers by each row's rows and then by each lane's columns. Rows that can take
// neither (a cut window's count without a proven multiplier) go as in RowsPass, two rows at a
// time.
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

// The divisions of the windows that the picture cuts at the left or the right. Where the eight
// rows' vertical windows hold the same `rows` rows, in single precision: for each lane of the
// steps of 16 that hold such windows, the multiplier proven for its window's count and what
// raises the row's lowered window sums (lowered for the whole windows' count) to sums lowered
// for that count; the whole windows among those steps, and the lanes past the row, take the
// whole windows' own. Where the rows' windows differ, in integers, by each row's rows first and
// then by the lane's columns (ColumnReciprocal of each lane, made once for the band, the same
// for every row).
class CutDivisors {
  public:
    // Entries of each table for a reach of `reach` lanes, at most.
    static constexpr std::ptrdiff_t Entries(std::ptrdiff_t reach) {
        return 2 * ((reach + 15) / 16 * 16) + 32;
    }

    // `multipliers`, `raise` and `byColumns`: Entries(bytes * radiusX) each.
    CutDivisors(int width, int bytes, int radiusX, float* multipliers, std::int32_t* raise,
                std::uint32_t* byColumns)
        : width_(width),
          bytes_(bytes),
          radiusX_(radiusX),
          rowEnd_((std::ptrdiff_t{bytes} * width + 15) / 16 * 16),
          left_(std::min((std::ptrdiff_t{bytes} * radiusX + 15) / 16 * 16, rowEnd_)),
          right_(std::max(std::ptrdiff_t{bytes} * (width - radiusX) / 16 * 16, left_)),
          multipliers_(multipliers),
          raise_(raise),
          byColumns_(byColumns) {}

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

    // The column reciprocals of the cut steps' lanes, made on first use; past the row, those of
    // one column (those lanes are not written).
    const std::uint32_t* ByColumns() {
        if (!columnsMade_) {
            columnsMade_ = true;
            MakeColumns(0, left_);
            MakeColumns(right_, rowEnd_);
        }
        return byColumns_;
    }

  private:
    std::uint32_t ColumnsAt(std::ptrdiff_t at) const {
        const std::ptrdiff_t x = at / bytes_;
        return static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(x + radiusX_, width_ - 1) -
                                          std::max<std::ptrdiff_t>(x - radiusX_, 0) + 1);
    }

    void MakeColumns(std::ptrdiff_t from, std::ptrdiff_t to) {
        const std::ptrdiff_t lanes = std::ptrdiff_t{bytes_} * width_;
        for (std::ptrdiff_t at = from; at < to; ++at) {
            byColumns_[EntryOf(at)] = ColumnReciprocal(at < lanes ? ColumnsAt(at) : 1);
        }
    }

    bool Make(const RowDivisors& whole, std::ptrdiff_t from, std::ptrdiff_t to) {
        const std::ptrdiff_t lanes = std::ptrdiff_t{bytes_} * width_;
        for (std::ptrdiff_t at = from; at < to; ++at) {
            const std::ptrdiff_t e = EntryOf(at);
            multipliers_[e] = whole.byFloat;
            raise_[e] = 0;
            if (at >= lanes) {
                continue;
            }
            const std::uint32_t pixels = whole.rows * ColumnsAt(at);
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
    std::uint32_t* const byColumns_;
    std::uint32_t rows_ = 0;
    bool made_ = false;
    bool columnsMade_ = false;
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
// their arrays of column sums, the windows cut at the edges divided as CutDivisors makes them.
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
    // aligned. `cut`: the divisions of the cut windows: for Run, made For the rows' divisors,
    // their windows all holding the same rows; for RunAcrossRows, where the rows' windows hold
    // different rows, two at least each.
    HWY_INLINE TransposedGroup(const RowToBlur (&rows)[kGroupRows], std::ptrdiff_t width,
                               std::ptrdiff_t radiusX, std::uint16_t* entries, CutDivisors& cut)
        : width_(width), cut_(cut), reach_(kBytes * radiusX), entries_(entries) {
        for (int r = 0; r < kGroupRows; ++r) {
            col_[r] = rows[r].col;
            out_[r] = rows[r].out;
            multipliers_[r] = rows[r].divisors.byFloat;
            lowered_[r] = rows[r].divisors.lowered;
            byRows_[r] = rows[r].divisors.byRows;
        }
    }

    // The whole row transposed, for rows whose vertical windows all hold the same rows: their cut
    // windows divide in single precision.
    HWY_INLINE void Run() { RunAcross<true>(); }

    // The whole row transposed, for rows whose vertical windows hold different rows: their cut
    // windows divide in integers.
    HWY_INLINE void RunAcrossRows() { RunAcross<false>(); }

  private:
    using Pass = RowsPass<kBytes>;

    // The whole row transposed, 16 lanes at a time from lane 0, the cut windows divided by the
    // multipliers of their own counts where kSameRows, else in integers (CutQuotients16).
    template <bool kSameRows>
    HWY_INLINE void RunAcross() {
        const VF multiplier = hn::Load(DF(), multipliers_);
        const std::ptrdiff_t reach = reach_;
        const std::ptrdiff_t lanes = kBytes * width_;
        const std::ptrdiff_t first = (-reach - kBytes) & ~std::ptrdiff_t{15};
        std::uint16_t* const entries = entries_;
        const std::uint16_t* const lane0 = entries - 8 * first;
        const CutDivisors& cut = cut_;
        const std::uint32_t* const byColumns = kSameRows ? nullptr : cut_.ByColumns();
        std::uint8_t* out[kGroupRows];
        const std::uint16_t* col[kGroupRows];
        CopyRows(out, col);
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
                if constexpr (kSameRows) {
                    Quotients16<true>(lane0, reach, at, multiplier, cut.Multipliers() + e,
                                      cut.Raise() + e, chains, w);
                } else {
                    CutQuotients16(lane0, reach, at, byColumns + e, chains, w);
                }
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

    // The rows' pointers, copied into the loops' own arrays so that the compiler need not reload
    // them from the object after each store of bytes.
    HWY_INLINE void CopyRows(std::uint8_t* (&out)[kGroupRows],
                             const std::uint16_t* (&col)[kGroupRows]) const {
        for (int r = 0; r < kGroupRows; ++r) {
            out[r] = out_[r];
            col[r] = col_[r];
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
        const V32 lower = hn::Load(d, lowered_);
        ForEachIndex<kBytes>(
            [&](auto c) HWY_ATTR { chains[c] = hn::Sub(hn::Add(even[c], odd[c]), lower); });
    }

    // The window sums of lanes at..at + 15 from their entries at lane0 + 8 l, each divided by
    // quotient(sums, i) for lane at + i (the quotient in the low byte of each 32-bit lane, 0 in
    // the byte above it), as bytes in w (QuotientBytes of lanes 4i..4i + 3 in w[i]): chain c
    // holds the lowered window sums of lanes at - kBytes + c, at + c, ... in turn, and after
    // them those of at + 16 - kBytes + c.
    template <class Quotient>
    static HWY_INLINE void Steps16(const std::uint16_t* lane0, std::ptrdiff_t reach,
                                   std::ptrdiff_t at, V32 (&chains)[kBytes], __m256i (&w)[4],
                                   Quotient quotient) {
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
                q[k] = quotient(sums, i);
            });
            w[four] = QuotientBytes(q[0], q[1], q[2], q[3]);
        });
        // Lane at + 16 + c belongs to the chain of lane at + (16 + c) mod kBytes.
        V32 next[kBytes];
        ForEachIndex<kBytes>([&](auto c) HWY_ATTR { next[c] = chains[(16 + c) % kBytes]; });
        ForEachIndex<kBytes>([&](auto c) HWY_ATTR { chains[c] = next[c]; });
    }

    // The quotients of lanes at..at + 15 in single precision, as Steps16 makes them: where kCut,
    // lane at + i divides by multipliers[i] after its sum is raised by raise[i]; else all by
    // `multiplier`.
    template <bool kCut>
    static HWY_INLINE void Quotients16(const std::uint16_t* lane0, std::ptrdiff_t reach,
                                       std::ptrdiff_t at, VF multiplier, const float* multipliers,
                                       const std::int32_t* raise, V32 (&chains)[kBytes],
                                       __m256i (&w)[4]) {
        Steps16(lane0, reach, at, chains, w, [&](V32 sums, int i) HWY_ATTR {
            if constexpr (kCut) {
                return FloatQuotients(hn::Add(sums, V32{_mm256_set1_epi32(raise[i])}),
                                      VF{_mm256_broadcast_ss(multipliers + i)});
            } else {
                return FloatQuotients(sums, multiplier);
            }
        });
    }

    // The quotients of lanes at..at + 15 as Quotients16 makes them, for rows whose vertical
    // windows hold different rows, in integers: each sum, raised back by its row's offset, is
    // divided by its row's rows (DivideByRows), then by the columns of its lane, byColumns[i]
    // (floor(floor(s / rows) / columns) = floor(s / (rows columns)); the quotient in the low
    // byte, zeros above it).
    HWY_INLINE void CutQuotients16(const std::uint16_t* lane0, std::ptrdiff_t reach,
                                   std::ptrdiff_t at, const std::uint32_t* byColumns,
                                   V32 (&chains)[kBytes], __m256i (&w)[4]) const {
        const D32 d;
        const V32 lowered = hn::Load(d, lowered_);
        const V32 byRows = hn::Load(d, byRows_);
        // The odd lanes' reciprocals in the even lanes, as MulEven multiplies those.
        const V32 byOddRows = V32{_mm256_srli_epi64(byRows.raw, 32)};
        Steps16(lane0, reach, at, chains, w, [&](V32 sums, int i) HWY_ATTR {
            const V32 byRow = DivideEachByRows(hn::Add(sums, lowered), byRows, byOddRows);
            return hn::ShiftRight<kColumnShift>(V32{
                _mm256_mullo_epi32(byRow.raw, _mm256_set1_epi32(static_cast<int>(byColumns[i])))});
        });
    }

    // floor(sums / rows) lane by lane, each lane with the RowReciprocal of its own row in
    // `byRows`, and those of the odd lanes in the even lanes of `byOddRows`.
    static HWY_INLINE V32 DivideEachByRows(V32 sums, V32 byRows, V32 byOddRows) {
        const __m256i even = _mm256_mul_epu32(sums.raw, byRows.raw);
        const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(sums.raw, 32), byOddRows.raw);
        // Each quotient is the upper half of its 64-bit product.
        return V32{_mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0xAA)};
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

    const std::ptrdiff_t width_;
    CutDivisors& cut_;
    const std::ptrdiff_t reach_;
    std::uint16_t* const entries_;
    const std::uint16_t* col_[kGroupRows];
    std::uint8_t* out_[kGroupRows];
    alignas(32) float multipliers_[kGroupRows];
    alignas(32) std::uint32_t lowered_[kGroupRows];
    alignas(32) std::uint32_t byRows_[kGroupRows];
};

// The horizontal pass of eight rows that TransposedGroup takes, in a function of its own with
// everything it calls inlined: inlined into the band's loop, it left the compiler's limits on a
// function's growth too little room to inline all of it (and the rows ran slower). `cut` as
// for TransposedGroup, `sameRows` where the rows' windows all hold the same rows.
template <int kBytes>
HWY_NOINLINE HWY_FLATTEN void BlurTransposedGroup(const RowToBlur (&rows)[kGroupRows],
                                                  std::ptrdiff_t width, std::ptrdiff_t radiusX,
                                                  std::uint16_t* entries, CutDivisors& cut,
                                                  bool sameRows) {
    TransposedGroup<kBytes> group(rows, width, radiusX, entries, cut);
    if (sameRows) {
        group.Run();
    } else {
        group.RunAcrossRows();
    }
}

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
