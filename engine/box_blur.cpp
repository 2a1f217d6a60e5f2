// SPDX-License-Identifier: LGPL-2.1-or-later
// The fast form of the box blur: the sums and quotients of BoxBlurScalar, computed in place
// with the SIMD instructions the processor has, chosen once at run time.
//
// Column sums are kept per byte of the interleaved row: bytesPerPixel * width lanes of 16 bits
// (a column sum is at most 201 * 255), with zeros on both sides so that the horizontal window
// can run past either edge. Rows are made kRows at a time (two, or four on AVX-512), in two
// passes: the vertical pass here carries the column sums down a row, adding the entering source
// row and subtracting the leaving one, a whole vector at a time, each row of the group with
// column sums of its own, all rows of the group in one sweep along the row (the sums pass from
// row to row in registers, and the copy into the ring below rides along); the horizontal pass
// (engine/box_blur_rows-inl.h) turns the group's column sums into window sums, side by side, or
// on AVX2 eight rows at once transposed (engine/box_blur_transposed-inl.h), and divides them
// (engine/box_blur_division-inl.h, engine/exact_division.h).
//
// In place: a row's source bytes are still needed as the leaving row radiusY + 1 rows after
// they are overwritten, so each row is copied into a ring of radiusY + 1 rows just before its
// blurred bytes replace it. Everything else is read before it is written.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/box_blur.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "engine/box_blur.h"
#include "engine/box_blur_common-inl.h"
#include "engine/box_blur_direct-inl.h"
#include "engine/box_blur_division-inl.h"
#include "engine/box_blur_rows-inl.h"
#include "engine/box_blur_tables.h"
#include "engine/box_blur_transposed-inl.h"
#include "engine/row_window.h"
#include "engine/scratch.h"

HWY_BEFORE_NAMESPACE();
namespace engine::HWY_NAMESPACE {

#if !ENGINE_BLUR_HAS_VECTORS()

// One lane is no vector, and vectors of unknown length do not fit the fixed shuffles of the
// horizontal pass: these blur the whole picture with the scalar form, in place through a copy
// of the bytes the picture occupies (its last row ends after its pixels, not at a whole
// stride), and take no bands nor scratch memory.
std::size_t BandScratchBytes(int /*width*/, int /*height*/, int /*bytesPerPixel*/, int /*radiusX*/,
                             int /*radiusY*/, const BandEdges& /*band*/) {
    return 0;
}

void BoxBlurBandSimd(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                     int radiusX, int radiusY, const BandEdges& /*band*/,
                     std::uint8_t* /*scratch*/) {
    const std::size_t bytes = static_cast<std::size_t>(stride) * (height - 1) +
                              static_cast<std::size_t>(bytesPerPixel) * width;
    const auto source = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    std::memcpy(source.get(), pixels, bytes);
    BoxBlurScalar(source.get(), pixels, width, height, stride, bytesPerPixel, radiusX, radiusY);
}

bool CutsIntoBands() {
    return false;
}

#else

// What the vertical pass does for one row: its column sums `to` from those of the row above,
// with the source row that enters its vertical window added and the one that leaves it taken
// away (a row of zeros where none does), and, where `save` is given, its source bytes kept
// there before the row is overwritten.
struct RowUpdate {
    const std::uint8_t* enter;
    const std::uint8_t* leave;
    const std::uint8_t* source;
    std::uint8_t* save;  // none: not kept
    std::uint16_t* to;
};

// The vertical pass of kCount rows one after the other, the first from the column sums `from`,
// in one sweep along the row: the sums pass from row to row in registers. Each row's source
// bytes are kept after its leaving row is read, as row by row, so that a row may keep them in
// the place of a leaving row of the rows before it; `from` may be the first row's `to`.
template <int kCount>
void UpdateColumns(const std::uint16_t* from, const RowUpdate* updates, std::ptrdiff_t lanes) {
    // A copy of its own, which no store of the sweep can touch: the pointers stay in registers.
    RowUpdate rows[kCount];
    std::copy(updates, updates + kCount, rows);
    const hn::ScalableTag<std::uint16_t> d;
    const hn::Rebind<std::uint8_t, decltype(d)> d8;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(hn::Lanes(d));
    std::ptrdiff_t l = 0;
#if HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    // On 128-bit x86, 16 lanes at a time: the source bytes are kept with one store of 16 bytes
    // instead of two of 8 (this pass is bound by its stores), and the change of each column sum
    // is one multiply-add of the entering and leaving bytes side by side, by 1 and -1 (the
    // bytes widen with two shuffles instead of four).
    const hn::Full128<std::uint8_t> dBytes;
    const __m128i plusMinus = _mm_set1_epi16(static_cast<short>(0xFF01));  // bytes 1, -1
    for (; l + 2 * n <= lanes; l += 2 * n) {
        auto low = hn::LoadU(d, from + l);
        auto high = hn::LoadU(d, from + l + n);
        for (int k = 0; k < kCount; ++k) {
            const RowUpdate& row = rows[k];
            const __m128i entering = hn::LoadU(dBytes, row.enter + l).raw;
            const __m128i leaving = hn::LoadU(dBytes, row.leave + l).raw;
            if (row.save != nullptr) {
                hn::StoreU(hn::LoadU(dBytes, row.source + l), dBytes, row.save + l);
            }
            using V = decltype(low);
            low =
                hn::Add(low, V{_mm_maddubs_epi16(_mm_unpacklo_epi8(entering, leaving), plusMinus)});
            high = hn::Add(high,
                           V{_mm_maddubs_epi16(_mm_unpackhi_epi8(entering, leaving), plusMinus)});
            hn::StoreU(low, d, row.to + l);
            hn::StoreU(high, d, row.to + l + n);
        }
    }
#endif
    for (; l + n <= lanes; l += n) {
        auto sums = hn::LoadU(d, from + l);
        for (int k = 0; k < kCount; ++k) {
            const RowUpdate& row = rows[k];
            const auto entering = hn::PromoteTo(d, hn::LoadU(d8, row.enter + l));
            const auto leaving = hn::PromoteTo(d, hn::LoadU(d8, row.leave + l));
            if (row.save != nullptr) {
                hn::StoreU(hn::LoadU(d8, row.source + l), d8, row.save + l);
            }
            sums = hn::Sub(hn::Add(sums, entering), leaving);
            hn::StoreU(sums, d, row.to + l);
        }
    }
    for (; l < lanes; ++l) {
        int sum = from[l];
        for (int k = 0; k < kCount; ++k) {
            const RowUpdate& row = rows[k];
            sum += row.enter[l] - row.leave[l];
            if (row.save != nullptr) {
                row.save[l] = row.source[l];
            }
            row.to[l] = static_cast<std::uint16_t>(sum);
        }
    }
}

// The source rows `rows[0..kCount-1]` added to the column sums `sums`, in one sweep along the
// row: the sums of a band's first row are made so, kCount rows at a time.
template <int kCount>
void AddRows(std::uint16_t* sums, const std::uint8_t* const* rows, std::ptrdiff_t lanes) {
    const std::uint8_t* from[kCount];
    std::copy(rows, rows + kCount, from);
    const hn::ScalableTag<std::uint16_t> d;
    const hn::Rebind<std::uint8_t, decltype(d)> d8;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(hn::Lanes(d));
    std::ptrdiff_t l = 0;
    for (; l + n <= lanes; l += n) {
        auto sum = hn::LoadU(d, sums + l);
        for (int k = 0; k < kCount; ++k) {
            sum = hn::Add(sum, hn::PromoteTo(d, hn::LoadU(d8, from[k] + l)));
        }
        hn::StoreU(sum, d, sums + l);
    }
    for (; l < lanes; ++l) {
        int sum = sums[l];
        for (int k = 0; k < kCount; ++k) {
            sum += from[k][l];
        }
        sums[l] = static_cast<std::uint16_t>(sum);
    }
}

// The rows of the ring of a band: none for a band so short that its rows are all read before
// any is overwritten.
int RingRowsOf(const BandEdges& band, int radiusY) {
    return band.last - band.first >= radiusY + 2 ? radiusY + 1 : 0;
}

// The source rows of one band as its blur reads them: the band's own rows in place until they
// are overwritten, then from a ring of the radiusY + 1 rows overwritten last, which have yet to
// leave a window; the rows beyond the band from the copies of its edges.
class BandSource {
  public:
    // `ring`: ringRows * ringStride bytes; `zeros`: `lanes` bytes, which it fills.
    BandSource(std::uint8_t* pixels, int height, int stride, std::ptrdiff_t lanes, int radiusY,
               const BandEdges& band, std::ptrdiff_t ringStride, std::uint8_t* ring,
               std::uint8_t* zeros)
        : pixels_(pixels),
          height_(height),
          stride_(stride),
          lanes_(lanes),
          radiusY_(radiusY),
          band_(band),
          aboveFirst_(std::max(0, band.first - radiusY)),
          ringRows_(RingRowsOf(band, radiusY)),
          ringStride_(ringStride),
          ring_(ring),
          zeros_(zeros) {
        std::memset(zeros_, 0, static_cast<std::size_t>(lanes));
    }

    std::uint8_t* Row(int r) const { return pixels_ + static_cast<std::ptrdiff_t>(r) * stride_; }

    // Source row r before the band has overwritten it.
    const std::uint8_t* Unread(int r) const {
        if (r < band_.first) {
            return band_.above + static_cast<std::ptrdiff_t>(r - aboveFirst_) * lanes_;
        }
        if (r >= band_.last) {
            return band_.below + static_cast<std::ptrdiff_t>(r - band_.last) * lanes_;
        }
        return Row(r);
    }

    // The vertical pass of row y into the column sums `to`: the rows that enter and leave its
    // window (zeros beyond the picture), and the ring's place for its source bytes, which a
    // later row takes as its leaving row once this one is overwritten.
    RowUpdate UpdateOf(int y, std::uint16_t* to) const {
        const int entering = EnteringRow(y, radiusY_, height_);
        const int leaving = LeavingRow(y, radiusY_);
        return {entering >= 0 ? Unread(entering) : zeros_,
                leaving < 0             ? zeros_
                : leaving < band_.first ? Unread(leaving)
                                        : Saved(leaving),
                Row(y), ringRows_ > 0 ? Saved(y) : nullptr, to};
    }

    // The first row's sums already hold its window: the vertical pass keeps its source bytes
    // only.
    RowUpdate KeepingOnly(int y, std::uint16_t* to) const {
        RowUpdate update = UpdateOf(y, to);
        update.enter = update.leave = zeros_;
        return update;
    }

    int AboveFirst() const { return aboveFirst_; }

  private:
    std::uint8_t* Saved(int r) const {
        return ring_ + static_cast<std::ptrdiff_t>(r % ringRows_) * ringStride_;
    }

    std::uint8_t* const pixels_;
    const int height_;
    const int stride_;
    const std::ptrdiff_t lanes_;
    const int radiusY_;
    const BandEdges& band_;
    const int aboveFirst_;
    const int ringRows_;
    const std::ptrdiff_t ringStride_;
    std::uint8_t* const ring_;
    std::uint8_t* const zeros_;  // a row of them
};

// The divisors of each row; rows away from the top and the bottom share theirs.
class DivisorsByRow {
  public:
    DivisorsByRow(int height, int radiusX, int radiusY)
        : height_(height),
          radiusY_(radiusY),
          columns_(static_cast<std::uint32_t>(2 * radiusX + 1)) {}

    // The rows of the vertical windows of row y.
    std::uint32_t RowsAt(int y) const {
        return static_cast<std::uint32_t>(RowWindowOf(y, radiusY_, height_).Rows());
    }

    RowDivisors Of(int y) {
        const std::uint32_t rows = RowsAt(y);
        if (rows != lastRows_) {
            lastRows_ = rows;
            last_ = DivisorsFor(rows, columns_);
        }
        return last_;
    }

  private:
    const int height_;
    const int radiusY_;
    const std::uint32_t columns_;
    std::uint32_t lastRows_ = 0;
    RowDivisors last_{};
};

// Lanes of column sums a vector, and a count of lanes rounded up to whole vectors.
constexpr std::ptrdiff_t kColumnVectorLanes =
    static_cast<std::ptrdiff_t>(hn::MaxLanes(hn::ScalableTag<std::uint16_t>()));
constexpr std::ptrdiff_t RoundUpToVectors(std::ptrdiff_t lanes) {
    return (lanes + kColumnVectorLanes - 1) / kColumnVectorLanes * kColumnVectorLanes;
}

// Where the arrays of one band's blur lie in its scratch memory, each on a whole cache line (for
// the ring's rows and the column sums, loads and stores of whole vectors run faster there).
struct BandLayout {
    static constexpr std::uint64_t kAlignment = 64;
    static constexpr std::uint64_t Aligned(std::uint64_t bytes) {
        return (bytes + kAlignment - 1) / kAlignment * kAlignment;
    }

    std::ptrdiff_t lanes;
    // Each array of column sums has its lane 0 on a whole vector (aligned loads and stores cost
    // less), with zeros on either side for the reach of the windows, and after the row two
    // vectors more for the direct sums, which load whole vectors ahead.
    std::ptrdiff_t before;
    std::ptrdiff_t length;
    // Rows whose horizontal pass runs on running sums go in groups of kGroupRows (eight on AVX2,
    // for the transposed pass, else kRows) where their arrays fit the processor's nearer caches;
    // where most rows are summed directly, in twos.
    bool grouped;
    int arrays;
    std::ptrdiff_t ringStride;
    // Offsets in bytes: `arrays` arrays of column sums, the ring of source rows, a row of zeros,
    // the reciprocals near the edges, the transposed entries of a group and the divisions of its
    // cut windows (AVX2); then the whole.
    std::size_t columnBytes, ring, zeros, edges, transposed, cut, total;

    template <int kBytes>
    static BandLayout Of(int width, int radiusX, int radiusY, const BandEdges& band) {
        BandLayout l{};
        l.lanes = kBytes * std::ptrdiff_t{width};
        l.before = RoundUpToVectors(kBytes * (std::ptrdiff_t{radiusX} + 1));
        l.length =
            l.before + RoundUpToVectors(l.lanes + kBytes * std::ptrdiff_t{radiusX} +
                                        blur_tables::kReadAhead + 2 * kColumnVectorLanes + kBytes);
        // Each row blurred side by side has an array of column sums of its own, about
        // 2 * (lanes + 2 * kBytes * radiusX) bytes; pictures so narrow that the arrays would
        // take more room than the rows blur one row at a time with one array.
        const bool sideBySide = l.lanes + 2 * kBytes * std::ptrdiff_t{radiusX} >= 30;
        l.grouped = sideBySide && l.lanes <= kMostGroupedLanes &&
                    (radiusX > kMostDirectRadius ||
                     (2 * radiusX + 1) * (2 * radiusY + 1) > int{kMostPixelsIn16Bits});
        l.arrays = l.grouped ? kGroupRows : sideBySide ? kRows : 1;
        l.ringStride = static_cast<std::ptrdiff_t>(Aligned(static_cast<std::uint64_t>(l.lanes)));
        const auto lanes = static_cast<std::uint64_t>(l.lanes);
        const std::uint64_t columnBytes = sizeof(std::uint16_t) *
                                          static_cast<std::uint64_t>(l.length) *
                                          static_cast<std::uint64_t>(l.arrays);
        const std::uint64_t ring = Aligned(columnBytes);
        const std::uint64_t zeros = ring + static_cast<std::uint64_t>(RingRowsOf(band, radiusY)) *
                                               static_cast<std::uint64_t>(l.ringStride);
        const std::uint64_t edges = Aligned(zeros + lanes);
        const std::uint64_t transposed = Aligned(edges + 2 * sizeof(std::uint16_t) * lanes);
        std::uint64_t transposedBytes = 0;
        std::uint64_t cutBytes = 0;
#if HWY_TARGET == HWY_AVX2
        if (l.grouped) {
            const std::ptrdiff_t reach = kBytes * std::ptrdiff_t{radiusX};
            transposedBytes = sizeof(std::uint16_t) *
                              static_cast<std::uint64_t>(TransposedLanes(l.lanes, reach, kBytes)) *
                              kGroupRows;
            cutBytes = 3 * sizeof(float) * static_cast<std::uint64_t>(CutDivisors::Entries(reach));
        }
#endif
        const std::uint64_t cut = Aligned(transposed + transposedBytes);
        const std::uint64_t total = cut + cutBytes;
        if (total > static_cast<std::uint64_t>(PTRDIFF_MAX)) {
            throw std::bad_alloc();  // more than any address space holds
        }
        l.columnBytes = static_cast<std::size_t>(columnBytes);
        l.ring = static_cast<std::size_t>(ring);
        l.zeros = static_cast<std::size_t>(zeros);
        l.edges = static_cast<std::size_t>(edges);
        l.transposed = static_cast<std::size_t>(transposed);
        l.cut = static_cast<std::size_t>(cut);
        l.total = static_cast<std::size_t>(total);
        return l;
    }
};

template <int kBytes>
void BlurBand(std::uint8_t* pixels, int width, int height, int stride, int radiusX, int radiusY,
              const BandEdges& band, std::uint8_t* scratch) {
    const BandLayout layout = BandLayout::Of<kBytes>(width, radiusX, radiusY, band);
    const std::ptrdiff_t lanes = layout.lanes;
    const int arrays = layout.arrays;
    auto* const columns = reinterpret_cast<std::uint16_t*>(scratch);
    std::memset(columns, 0, layout.columnBytes);
    std::uint16_t* col[kGroupRows];
    for (int k = 0; k < kGroupRows; ++k) {
        col[k] = columns + layout.before + (k % arrays) * layout.length;
    }
#if HWY_TARGET == HWY_AVX2
    auto* const transposed = reinterpret_cast<std::uint16_t*>(scratch + layout.transposed);
    const std::ptrdiff_t cutEntries = CutDivisors::Entries(kBytes * std::ptrdiff_t{radiusX});
    auto* const cutFloats = reinterpret_cast<float*>(scratch + layout.cut);
    CutDivisors cut(width, kBytes, radiusX, cutFloats,
                    reinterpret_cast<std::int32_t*>(cutFloats + cutEntries),
                    reinterpret_cast<std::uint32_t*>(cutFloats + 2 * cutEntries));
#endif

    BandSource source(pixels, height, stride, lanes, radiusY, band, layout.ringStride,
                      scratch + layout.ring, scratch + layout.zeros);
    DivisorsByRow divisors(height, radiusX, radiusY);
    EdgeReciprocals direct(width, kBytes, radiusX,
                           reinterpret_cast<std::uint16_t*>(scratch + layout.edges));
    const int firstBottom = RowWindowOf(band.first, radiusY, height).bottom;
    // Four rows a sweep: the sums are loaded and stored once for the four.
    constexpr int kAdded = 4;
    for (int r = source.AboveFirst(); r <= firstBottom;) {
        const std::uint8_t* added[kAdded];
        const int count = std::min(kAdded, firstBottom + 1 - r);
        for (int k = 0; k < count; ++k) {
            added[k] = source.Unread(r + k);
        }
        if (count == kAdded) {
            AddRows<kAdded>(col[0], added, lanes);
        } else {
            for (int k = 0; k < count; ++k) {
                AddRows<1>(col[0], added + k, lanes);
            }
        }
        r += count;
    }
    // In 64 bits: the last group may end beyond INT_MAX.
    for (std::int64_t group = band.first; group < band.last; group += arrays) {
        const int y = static_cast<int>(group);
        const int count = std::min(arrays, band.last - y);
        // Carries the column sums of the row above (the last of the rows before) down these
        // rows; the band's first row has its sums already.
        RowUpdate updates[kGroupRows];
        for (int k = 0; k < count; ++k) {
            updates[k] = y + k == band.first ? source.KeepingOnly(y + k, col[k])
                                             : source.UpdateOf(y + k, col[k]);
        }
        const std::uint16_t* above = y == band.first ? col[0] : col[arrays - 1];
        // kRows rows a sweep: more rows would read and write more rows of memory at once than
        // the processor keeps track of well.
        int k = 0;
        for (; k + kRows <= count; k += kRows) {
            UpdateColumns<kRows>(k == 0 ? above : col[k - 1], updates + k, lanes);
        }
        for (; k < count; ++k) {
            UpdateColumns<1>(k == 0 ? above : col[k - 1], &updates[k], lanes);
        }
        // Rows whose windows all divide in 16 bits are summed directly where radiusX is small;
        // the others, side by side, with running sums. Rows beyond the band and those done
        // directly are computed like the others and written nowhere.
        RowToBlur rows[kGroupRows];
        const int used = std::max(arrays, kRows);  // the rows that the horizontal pass reads
        bool runningSums = false;
        for (k = 0; k < used; ++k) {
            if (k >= count) {
                rows[k] = RowToBlur{col[0], nullptr, divisors.Of(y)};  // as row 0's
                continue;
            }
            std::uint8_t* out = source.Row(y + k);
            if (direct.For(divisors.RowsAt(y + k))) {
                BlurRowDirect<kBytes>(col[k], out, lanes, radiusX, direct);
                out = nullptr;
            }
            runningSums = runningSums || out != nullptr;
            rows[k] = RowToBlur{col[k], out, divisors.Of(y + k)};
        }
#if HWY_TARGET == HWY_AVX2
        if (layout.grouped && count == kGroupRows && runningSums &&
            TransposedGroup<kBytes>::Takes(rows, width, radiusX)) {
            // The whole row goes transposed where the rows' windows all hold the same rows
            // (their cut windows in single precision), or each holds two rows at least (in
            // integers, by the rows and then the columns); else as the other rows do.
            bool sameRows = true;
            bool twoRows = true;
            for (const RowToBlur& row : rows) {
                sameRows = sameRows && row.divisors.rows == rows[0].divisors.rows;
                twoRows = twoRows && row.divisors.rows >= 2;
            }
            if (sameRows ? cut.For(rows[0].divisors) : twoRows) {
                BlurTransposedGroup<kBytes>(rows, width, radiusX, transposed, cut, sameRows);
                continue;
            }
        }
#endif
        if (runningSums) {
            // The rows entering the windows of the next group come into the caches while this
            // group's horizontal pass runs.
            RowsAhead ahead;
            const std::int64_t nextEnd =
                std::min<std::int64_t>(group + count + kRows, std::int64_t{band.last});
            for (std::int64_t next = group + count; next < nextEnd; ++next) {
                ahead.rows[ahead.count++] = source.UpdateOf(static_cast<int>(next), col[0]).enter;
            }
            BlurRowGroup<kBytes>(rows, used, width, radiusX, height > 1, &ahead);
        }
    }
}

std::size_t BandScratchBytes(int width, int /*height*/, int bytesPerPixel, int radiusX, int radiusY,
                             const BandEdges& band) {
    switch (bytesPerPixel) {
        case 1:
            return BandLayout::Of<1>(width, radiusX, radiusY, band).total;
        case 4:
            return BandLayout::Of<4>(width, radiusX, radiusY, band).total;
        default:
            return BandLayout::Of<3>(width, radiusX, radiusY, band).total;
    }
}

void BoxBlurBandSimd(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                     int radiusX, int radiusY, const BandEdges& band, std::uint8_t* scratch) {
    switch (bytesPerPixel) {
        case 1:
            return BlurBand<1>(pixels, width, height, stride, radiusX, radiusY, band, scratch);
        case 4:
            return BlurBand<4>(pixels, width, height, stride, radiusX, radiusY, band, scratch);
        default:
            return BlurBand<3>(pixels, width, height, stride, radiusX, radiusY, band, scratch);
    }
}

bool CutsIntoBands() {
    return true;
}

#endif  // !ENGINE_BLUR_HAS_VECTORS

}  // namespace engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace engine {

HWY_EXPORT(BoxBlurBandSimd);
HWY_EXPORT(BandScratchBytes);
HWY_EXPORT(CutsIntoBands);

void BoxBlur(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
             int radiusX, int radiusY) {
    BoxBlurBand(pixels, width, height, stride, bytesPerPixel, radiusX, radiusY,
                BandEdges{0, height});
}

void BoxBlurBand(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                 int radiusX, int radiusY, const BandEdges& band) {
    const ScratchBlock scratch =
        TakeScratch(BoxBlurBandScratchBytes(width, height, bytesPerPixel, radiusX, radiusY, band));
    BoxBlurBandIn(pixels, width, height, stride, bytesPerPixel, radiusX, radiusY, band,
                  scratch.Data());
}

std::size_t BoxBlurBandScratchBytes(int width, int height, int bytesPerPixel, int radiusX,
                                    int radiusY, const BandEdges& band) {
    return HWY_DYNAMIC_DISPATCH(BandScratchBytes)(width, height, bytesPerPixel, radiusX, radiusY,
                                                  band);
}

namespace {

// The divisions in single precision are proven for rounding to the nearest, the processor's mode
// unless the program has asked for another; such a mode of the caller's holds again afterwards.
class RoundingToNearest {
  public:
    RoundingToNearest() : mode_(std::fegetround()) {
        if (mode_ != FE_TONEAREST) {
            std::fesetround(FE_TONEAREST);
        }
    }
    ~RoundingToNearest() {
        if (mode_ != FE_TONEAREST) {
            std::fesetround(mode_);
        }
    }
    RoundingToNearest(const RoundingToNearest&) = delete;
    RoundingToNearest& operator=(const RoundingToNearest&) = delete;

  private:
    const int mode_;
};

}  // namespace

void BoxBlurBandIn(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                   int radiusX, int radiusY, const BandEdges& band, std::uint8_t* scratch) {
    const RoundingToNearest rounding;
    HWY_DYNAMIC_DISPATCH(BoxBlurBandSimd)
    (pixels, width, height, stride, bytesPerPixel, radiusX, radiusY, band, scratch);
}

void BoxBlur24(std::uint8_t* pixels, int width, int height, int stride, int radiusX, int radiusY) {
    BoxBlur(pixels, width, height, stride, 3, radiusX, radiusY);
}

bool BoxBlurCutsIntoBands() {
    return HWY_DYNAMIC_DISPATCH(CutsIntoBands)();
}

bool BoxBlur24CutsIntoBands() {
    return BoxBlurCutsIntoBands();
}

}  // namespace engine
#endif
