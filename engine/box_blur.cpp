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
// (engine/box_blur_rows-inl.h) turns the group's column sums into window sums, side by side, and
// divides them (engine/box_blur_division-inl.h, engine/exact_division.h).
//
// In place: a row's source bytes are still needed as the leaving row radiusY + 1 rows after
// they are overwritten, so each row is copied into a ring of radiusY + 1 rows just before its
// blurred bytes replace it. Everything else is read before it is written.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/box_blur.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// Must come after foreach_target.h.
#include <hwy/aligned_allocator.h>
#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "engine/box_blur.h"
#include "engine/box_blur_division-inl.h"
#include "engine/box_blur_rows-inl.h"
// Must come after engine/box_blur_rows-inl.h.
#include "engine/box_blur_direct-inl.h"
#include "engine/box_blur_tables.h"

HWY_BEFORE_NAMESPACE();
namespace engine::HWY_NAMESPACE {

#if HWY_TARGET == HWY_SCALAR || HWY_HAVE_SCALABLE

// One lane is no vector, and vectors of unknown length do not fit the fixed shuffles of the
// horizontal pass: these blur the whole picture with the scalar form, in place through a copy,
// and take no bands.
void BoxBlurBandSimd(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                     int radiusX, int radiusY, const BandEdges& /*band*/) {
    const std::size_t bytes = static_cast<std::size_t>(stride) * height;
    const auto source = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    std::memcpy(source.get(), pixels, bytes);
    BoxBlurScalar(source.get(), pixels, width, height, stride, bytesPerPixel, radiusX, radiusY);
}

bool CutsIntoBands() {
    return false;
}

bool WholeWindowFloatQuotients(std::uint32_t /*pixels*/, const std::uint32_t* /*sums*/,
                               std::size_t /*count*/, std::uint8_t* /*quotients*/) {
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

// Memory for `count` values aligned for any vector, filled with zeros where asked, none for a
// count of 0; like new, it throws std::bad_alloc when there is no memory.
template <typename T>
hwy::AlignedFreeUniquePtr<T[]> AllocateForVectors(std::size_t count, bool zeroed) {
    if (count == 0) {
        return hwy::AlignedFreeUniquePtr<T[]>(nullptr, hwy::AlignedFreer());
    }
    auto memory = hwy::AllocateAligned<T>(count);
    if (!memory) {
        throw std::bad_alloc();
    }
    if (zeroed) {
        std::memset(memory.get(), 0, count * sizeof(T));
    }
    return memory;
}

// The source rows of one band as its blur reads them: the band's own rows in place until they
// are overwritten, then from a ring of the radiusY + 1 rows overwritten last, which have yet to
// leave a window; the rows beyond the band from the copies of its edges.
class BandSource {
  public:
    BandSource(std::uint8_t* pixels, int height, int stride, std::ptrdiff_t lanes, int radiusY,
               const BandEdges& band)
        : pixels_(pixels),
          height_(height),
          stride_(stride),
          lanes_(lanes),
          radiusY_(radiusY),
          band_(band),
          aboveFirst_(std::max(0, band.first - radiusY)),
          ringRows_(band.last - band.first >= radiusY + 2 ? radiusY + 1 : 0),
          ringStride_((lanes + kRingAlignment - 1) / kRingAlignment * kRingAlignment),
          ring_(AllocateForVectors<std::uint8_t>(
              static_cast<std::size_t>(ringRows_) * static_cast<std::size_t>(ringStride_),
              /*zeroed=*/false)),
          zeros_(AllocateForVectors<std::uint8_t>(static_cast<std::size_t>(lanes),
                                                  /*zeroed=*/true)) {}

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
        const int leaving = y - radiusY_ - 1;
        return {y + radiusY_ < height_ ? Unread(y + radiusY_) : zeros_.get(),
                leaving < 0             ? zeros_.get()
                : leaving < band_.first ? Unread(leaving)
                                        : Saved(leaving),
                Row(y), ringRows_ > 0 ? Saved(y) : nullptr, to};
    }

    // Source row r added to the column sums `to`, and nothing kept: the sums of the band's first
    // row are made so.
    RowUpdate Adding(int r, std::uint16_t* to) const {
        return {Unread(r), zeros_.get(), nullptr, nullptr, to};
    }

    // The first row's sums already hold its window: the vertical pass keeps its source bytes
    // only.
    RowUpdate KeepingOnly(int y, std::uint16_t* to) const {
        RowUpdate update = UpdateOf(y, to);
        update.enter = update.leave = zeros_.get();
        return update;
    }

    int AboveFirst() const { return aboveFirst_; }

  private:
    std::uint8_t* Saved(int r) const {
        return ring_.get() + static_cast<std::ptrdiff_t>(r % ringRows_) * ringStride_;
    }

    std::uint8_t* const pixels_;
    const int height_;
    const int stride_;
    const std::ptrdiff_t lanes_;
    const int radiusY_;
    const BandEdges& band_;
    const int aboveFirst_;
    const int ringRows_;
    // The ring's rows start on whole cache lines, as loads and stores of whole vectors run
    // faster there.
    static constexpr std::ptrdiff_t kRingAlignment = 64;
    const std::ptrdiff_t ringStride_;
    const hwy::AlignedFreeUniquePtr<std::uint8_t[]> ring_;
    const hwy::AlignedFreeUniquePtr<std::uint8_t[]> zeros_;  // a row of them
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
        return static_cast<std::uint32_t>(std::min(height_ - 1, y + radiusY_) -
                                          std::max(0, y - radiusY_) + 1);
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

template <int kBytes>
void BlurBand(std::uint8_t* pixels, int width, int height, int stride, int radiusX, int radiusY,
              const BandEdges& band) {
    const std::ptrdiff_t lanes = kBytes * std::ptrdiff_t{width};
    // Each array of column sums has its lane 0 on a whole vector (aligned loads and stores cost
    // less), with zeros on either side for the reach of the windows, and after the row two
    // vectors more for the direct sums, which load whole vectors ahead.
    const std::ptrdiff_t before = RoundUpToVectors(kBytes * (std::ptrdiff_t{radiusX} + 1));
    const std::ptrdiff_t length =
        before + RoundUpToVectors(lanes + kBytes * std::ptrdiff_t{radiusX} +
                                  blur_tables::kReadAhead + 2 * kColumnVectorLanes + kBytes);
    // Each row blurred side by side has an array of column sums of its own, about
    // 2 * (lanes + 2 * kBytes * radiusX) bytes; pictures so narrow that the arrays would take
    // more room than the rows blur one row at a time with one array.
    const bool sideBySide = lanes + 2 * kBytes * std::ptrdiff_t{radiusX} >= 30;
    const int arrays = sideBySide ? kRows : 1;
    const std::size_t allLanes =
        static_cast<std::size_t>(length) * static_cast<std::size_t>(arrays);
    const auto columns = AllocateForVectors<std::uint16_t>(allLanes, /*zeroed=*/true);
    std::uint16_t* col[kRows];
    for (int k = 0; k < kRows; ++k) {
        col[k] = columns.get() + before + (k % arrays) * length;
    }

    BandSource source(pixels, height, stride, lanes, radiusY, band);
    DivisorsByRow divisors(height, radiusX, radiusY);
    EdgeReciprocals direct(width, kBytes, radiusX);
    for (int r = source.AboveFirst(); r <= band.first + radiusY && r < height; ++r) {
        const RowUpdate add = source.Adding(r, col[0]);
        UpdateColumns<1>(col[0], &add, lanes);
    }
    for (int y = band.first; y < band.last; y += arrays) {
        const int count = std::min(arrays, band.last - y);
        // Carries the column sums of the row above (the last of the rows before) down these
        // rows; the band's first row has its sums already.
        RowUpdate updates[kRows];
        for (int k = 0; k < count; ++k) {
            updates[k] = y + k == band.first ? source.KeepingOnly(y + k, col[k])
                                             : source.UpdateOf(y + k, col[k]);
        }
        const std::uint16_t* above = y == band.first ? col[0] : col[arrays - 1];
        if (count == kRows) {
            UpdateColumns<kRows>(above, updates, lanes);
        } else {
            for (int k = 0; k < count; ++k) {
                UpdateColumns<1>(k == 0 ? above : col[k - 1], &updates[k], lanes);
            }
        }
        // Rows whose windows all divide in 16 bits are summed directly where radiusX is small;
        // the others, side by side, with running sums. Rows beyond the band and those done
        // directly are computed like the others and written nowhere.
        Rows rows;
        bool runningSums = false;
        for (int k = 0; k < kRows; ++k) {
            if (k >= count) {
                rows[k] = RowToBlur{col[0], nullptr, rows[0].divisors};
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
        if (runningSums) {
            BlurRows<kBytes>(rows, width, radiusX, height > 1);
        }
    }
}

void BoxBlurBandSimd(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                     int radiusX, int radiusY, const BandEdges& band) {
    switch (bytesPerPixel) {
        case 1:
            return BlurBand<1>(pixels, width, height, stride, radiusX, radiusY, band);
        case 4:
            return BlurBand<4>(pixels, width, height, stride, radiusX, radiusY, band);
        default:
            return BlurBand<3>(pixels, width, height, stride, radiusX, radiusY, band);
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
    alignas(64) std::uint32_t in[kLanes] = {};
    alignas(64) std::uint32_t out[kLanes];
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

}  // namespace engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace engine {

HWY_EXPORT(BoxBlurBandSimd);
HWY_EXPORT(CutsIntoBands);
HWY_EXPORT(WholeWindowFloatQuotients);
HWY_EXPORT(ChosenTarget);

void BoxBlur(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
             int radiusX, int radiusY) {
    BoxBlurBand(pixels, width, height, stride, bytesPerPixel, radiusX, radiusY,
                BandEdges{0, height});
}

void BoxBlurBand(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                 int radiusX, int radiusY, const BandEdges& band) {
    HWY_DYNAMIC_DISPATCH(BoxBlurBandSimd)
    (pixels, width, height, stride, bytesPerPixel, radiusX, radiusY, band);
}

void BoxBlur24(std::uint8_t* pixels, int width, int height, int stride, int radiusX, int radiusY) {
    BoxBlur(pixels, width, height, stride, 3, radiusX, radiusY);
}

void BoxBlur24Band(std::uint8_t* pixels, int width, int height, int stride, int radiusX,
                   int radiusY, const BandEdges& band) {
    BoxBlurBand(pixels, width, height, stride, 3, radiusX, radiusY, band);
}

bool BoxBlurCutsIntoBands() {
    return HWY_DYNAMIC_DISPATCH(CutsIntoBands)();
}

bool BoxBlur24CutsIntoBands() {
    return BoxBlurCutsIntoBands();
}

bool BoxBlur24WholeWindowFloatQuotients(std::uint32_t pixels, const std::uint32_t* sums,
                                        std::size_t count, std::uint8_t* quotients) {
    return HWY_DYNAMIC_DISPATCH(WholeWindowFloatQuotients)(pixels, sums, count, quotients);
}

std::int64_t BoxBlur24Target() {
    return HWY_DYNAMIC_DISPATCH(ChosenTarget)();
}

}  // namespace engine
#endif
