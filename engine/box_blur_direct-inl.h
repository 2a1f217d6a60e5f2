// SPDX-License-Identifier: LGPL-2.1-or-later
// The horizontal pass of the box blur for small radiusX, for each SIMD target: a row's window
// sums added up directly from its 2 radiusX + 1 column sums, whole vectors of 16-bit lanes at
// a time, with neither a running sum nor a carry between vectors, and divided in 16 bits.
//
// It serves rows whose every window, whole or cut at the left or right, has a pixel count with
// a 16-bit reciprocal (engine/exact_division.h): each window's sum is then at most 255 * 257 and
// fits its lane. The windows away from the edges share one reciprocal; those of the vectors
// that reach an edge take a reciprocal per lane from a table made once per count of rows.
#if defined(ENGINE_BOX_BLUR_DIRECT_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ENGINE_BOX_BLUR_DIRECT_INL_H_
#undef ENGINE_BOX_BLUR_DIRECT_INL_H_
#else
#define ENGINE_BOX_BLUR_DIRECT_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/box_blur_common-inl.h"
#include "engine/exact_division.h"

HWY_BEFORE_NAMESPACE();
namespace engine::HWY_NAMESPACE {
#if ENGINE_BLUR_HAS_VECTORS()

using DDirect = hn::ScalableTag<std::uint16_t>;

// The largest radiusX summed directly: beyond it the running sums of engine/box_blur_rows-inl.h
// take fewer instructions. On 128-bit x86 (SSE4, SSSE3) up to 4 as on wider vectors, from
// radius 2 on from sums of three column sums (TripleSums below); on NEON, where it was not
// measured, none is.
#if HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
constexpr int kMostDirectRadius = 4;
#else
constexpr int kMostDirectRadius = hn::MaxLanes(DDirect()) >= 16 ? 4 : 0;
#endif

// The reciprocals of a row's windows near its edges, for one count of rows: lane l of the
// table belongs to lane l of the row, for the lanes of every vector that reaches an edge.
class EdgeReciprocals {
  public:
    // `storage`: 2 * bytes * width values, the table's.
    EdgeReciprocals(std::ptrdiff_t width, int bytes, int radiusX, std::uint16_t* storage)
        : width_(width),
          bytes_(bytes),
          radiusX_(radiusX),
          lanes_(bytes * width),
          multipliers_(storage),
          powers_(storage + lanes_) {}

    // False when some window of a row of `rows` rows has no 16-bit reciprocal, or the row is
    // narrower than a vector.
    bool For(std::uint32_t rows) {
        if (rows == rows_) {
            return usable_;
        }
        rows_ = rows;
        usable_ = Fill(rows);
        return usable_;
    }

    const std::uint16_t* Multipliers() const { return multipliers_; }
    const std::uint16_t* Powers() const { return powers_; }
    Reciprocal16 Whole() const { return whole_; }
    std::ptrdiff_t Edge() const { return std::ptrdiff_t{bytes_} * radiusX_; }

  private:
    bool Fill(std::uint32_t rows) {
        const auto n = static_cast<std::ptrdiff_t>(hn::Lanes(DDirect()));
        if (radiusX_ > kMostDirectRadius || lanes_ < n) {
            return false;
        }
        const auto columns =
            static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(2 * radiusX_ + 1, width_));
        whole_ = Reciprocal16Of(rows * columns);
        if (whole_.multiplier == 0) {
            return false;
        }
        const std::ptrdiff_t margin = Edge() + n;
        for (std::ptrdiff_t l = 0; l < lanes_; ++l) {
            if (l >= margin && l < lanes_ - margin) {
                l = lanes_ - margin - 1;
                continue;
            }
            const std::ptrdiff_t x = l / bytes_;
            const std::ptrdiff_t cut = std::min<std::ptrdiff_t>(x + radiusX_, width_ - 1) -
                                       std::max<std::ptrdiff_t>(x - radiusX_, 0) + 1;
            const Reciprocal16 r = Reciprocal16Of(rows * static_cast<std::uint32_t>(cut));
            if (r.multiplier == 0) {
                return false;
            }
            multipliers_[static_cast<std::size_t>(l)] = r.multiplier;
            powers_[static_cast<std::size_t>(l)] = r.power;
        }
        return true;
    }

    const std::ptrdiff_t width_;
    const int bytes_;
    const int radiusX_;
    const std::ptrdiff_t lanes_;
    std::uint16_t* const multipliers_;
    std::uint16_t* const powers_;
    std::uint32_t rows_ = 0;
    bool usable_ = false;
    Reciprocal16 whole_{};
};

// The window sums of the vector at lane `at`: 2 kRadius + 1 column sums kBytes lanes apart.
template <int kBytes, int kRadius>
HWY_INLINE hn::Vec<DDirect> DirectSums(const std::uint16_t* col, std::ptrdiff_t at) {
    const DDirect d;
    auto sums = hn::LoadU(d, col + at);
    for (int k = 1; k <= kRadius; ++k) {
        sums = hn::Add(sums, hn::Add(hn::LoadU(d, col + at - kBytes * k),
                                     hn::LoadU(d, col + at + kBytes * k)));
    }
    return sums;
}

// The window sums of a row's vectors, whole vectors from lane 0 on in order (At, then MoveOn),
// each column sum loaded where it lies.
template <int kBytes, int kRadius>
struct LoadedSums {
    const std::uint16_t* col;

    HWY_INLINE hn::Vec<DDirect> At(std::ptrdiff_t at) const {
        return DirectSums<kBytes, kRadius>(col, at);
    }
    HWY_INLINE void MoveOn(std::ptrdiff_t /*at*/) {}
};

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
// On AVX-512 a vector of column sums kBytes lanes from a whole vector straddles two cache lines,
// and the 2 radiusX such loads of a window cost more than moving lanes within registers: the
// column sums at an even number of lanes from a vector are taken from the aligned vectors around
// it, with one move of whole 32-bit lanes each, and those at an odd number from one more stream
// of vectors loaded kBytes lanes on (at radius 3, 20 % faster).

// The vectors of a stream before, at and after a lane, and lanes `kShift` on from the one at,
// an even count from -32 to 32.
struct Around {
    hn::Vec<DDirect> before, here, after;

    template <int kShift>
    HWY_INLINE hn::Vec<DDirect> At() const {
        static_assert(kShift % 2 == 0 && kShift > -32 && kShift < 32);
        if constexpr (kShift == 0) {
            return here;
        } else if constexpr (kShift > 0) {
            return hn::Vec<DDirect>{_mm512_alignr_epi32(after.raw, here.raw, kShift / 2)};
        } else {
            return hn::Vec<DDirect>{_mm512_alignr_epi32(here.raw, before.raw, 16 + kShift / 2)};
        }
    }

    HWY_INLINE void MoveOn(hn::Vec<DDirect> next) {
        before = here;
        here = after;
        after = next;
    }
};

// The window sums at the vector of `aligned`: column sums k kBytes lanes away for |k| <= kRadius,
// from `aligned` where k kBytes is even and from `odd`, kOdd lanes on, where it is odd.
template <int kBytes, int kRadius, int kOdd>
HWY_INLINE hn::Vec<DDirect> StreamSums(const Around& aligned, const Around& odd) {
    auto sums = aligned.here;
    ForEachIndex<2 * kRadius + 1>([&](auto index) HWY_ATTR {
        constexpr int kApart = kBytes * (decltype(index)::value - kRadius);
        if constexpr (kApart != 0) {
            if constexpr (kApart % 2 == 0) {
                sums = hn::Add(sums, aligned.At<kApart>());
            } else {
                sums = hn::Add(sums, odd.At<kApart - kOdd>());
            }
        }
    });
    return sums;
}

// The same from the streams of StreamSums: `col` is aligned, with at least a vector of zeros
// before the row and two vectors and kBytes lanes after it.
template <int kBytes, int kRadius>
class StreamedSums {
  public:
    HWY_INLINE explicit StreamedSums(const std::uint16_t* col)
        : col_(col),
          aligned_{hn::Load(DDirect(), col - kN), hn::Load(DDirect(), col),
                   hn::Load(DDirect(), col + kN)},
          odd_{hn::LoadU(DDirect(), col + kOdd - kN), hn::LoadU(DDirect(), col + kOdd),
               hn::LoadU(DDirect(), col + kOdd + kN)} {}

    HWY_INLINE hn::Vec<DDirect> At(std::ptrdiff_t /*at*/) const {
        return StreamSums<kBytes, kRadius, kOdd>(aligned_, odd_);
    }
    HWY_INLINE void MoveOn(std::ptrdiff_t at) {
        aligned_.MoveOn(hn::Load(DDirect(), col_ + at + 2 * kN));
        if constexpr (kOdd != 0) {
            odd_.MoveOn(hn::LoadU(DDirect(), col_ + at + kOdd + 2 * kN));
        }
    }

  private:
    static constexpr std::ptrdiff_t kN = hn::MaxLanes(DDirect());
    static constexpr int kOdd = kBytes % 2 == 1 ? kBytes : 0;
    const std::uint16_t* col_;
    Around aligned_;
    Around odd_;
};
#endif

// The quotients of two vectors of window sums, below 256, as bytes at `out`: on AVX2 in one
// store of a whole vector (the packing of two vectors costs what that of one does).
HWY_INLINE void StoreMeansOfTwo(hn::Vec<DDirect> first, hn::Vec<DDirect> second,
                                std::uint8_t* out) {
    const DDirect d;
    const hn::Rebind<std::uint8_t, DDirect> d8;
#if HWY_TARGET == HWY_AVX2
    (void)d;
    (void)d8;
    const __m256i packed = _mm256_packus_epi16(first.raw, second.raw);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
#elif HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    (void)d;
    (void)d8;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first.raw, second.raw));
#else
    const hn::RebindToSigned<DDirect> di;
    const auto n = static_cast<std::ptrdiff_t>(hn::Lanes(d));
    hn::StoreU(hn::DemoteTo(d8, hn::BitCast(di, first)), d8, out);
    hn::StoreU(hn::DemoteTo(d8, hn::BitCast(di, second)), d8, out + n);
#endif
}

#if HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
// On 128-bit x86 the 2 radiusX loads of a window's other column sums cost more, from radius 2
// on, than the running sums' shifts and carry. There a window is put together from sums of
// three column sums kBytes lanes apart, t[l] = c[l - kBytes] + c[l] + c[l + kBytes], each from
// an aligned load and two loads, and from the aligned vectors of t or c around, moved by one
// alignment (`palignr`) each, none where they lie a whole vector away:
//   radius 2: t[l] + c[l - 2 kBytes] + c[l + 2 kBytes],
//   radius 3: c[l] + t[l - 2 kBytes] + t[l + 2 kBytes],
//   radius 4: t[l] + t[l - 3 kBytes] + t[l + 3 kBytes],
// four additions a vector instead of 2 radiusX.

// Lanes kShift.. of the vectors lo and hi after it, 0 <= kShift <= the lanes of a vector.
template <int kShift>
HWY_INLINE hn::Vec<DDirect> LanesOfTwo(hn::Vec<DDirect> lo, hn::Vec<DDirect> hi) {
    constexpr int kN = static_cast<int>(hn::MaxLanes(DDirect()));
    static_assert(kShift >= 0 && kShift <= kN);
    if constexpr (kShift == 0) {
        return lo;
    } else if constexpr (kShift == kN) {
        return hi;
    } else {
        return hn::Vec<DDirect>{_mm_alignr_epi8(hi.raw, lo.raw, 2 * kShift)};
    }
}

// The lanes kApart lanes from those of w[2], of five vectors one after the other.
template <int kApart>
HWY_INLINE hn::Vec<DDirect> LanesApart(const hn::Vec<DDirect> (&w)[5]) {
    constexpr int kN = static_cast<int>(hn::MaxLanes(DDirect()));
    constexpr int kFrom = 2 * kN + kApart;
    static_assert(kFrom >= 0 && kFrom <= 4 * kN);
    if constexpr (kFrom % kN == 0) {
        return w[kFrom / kN];
    } else {
        return LanesOfTwo<kFrom % kN>(w[kFrom / kN], w[kFrom / kN + 1]);
    }
}

// The window sums of a row's vectors so: w[2] of `triples_` and `columns_` belongs to the
// vector at hand, the others to the vectors around it. `col` is aligned, with zeros for
// kBytes (radiusX + 1) lanes before the row and two vectors and kBytes lanes after it.
template <int kBytes, int kRadius>
class TripleSums {
    using V = hn::Vec<DDirect>;
    static constexpr int kN = static_cast<int>(hn::MaxLanes(DDirect()));
    // How far the triples added lie from the lane, and the vectors of triples made ahead.
    static constexpr int kReach = kRadius == 3 ? 2 * kBytes : kRadius == 4 ? 3 * kBytes : 0;
    static constexpr int kAhead = (kReach + kN - 1) / kN;
    static_assert(kRadius >= 2 && kRadius <= 4 && kAhead <= 2);

  public:
    // The column sums before lane 0 are zeros: of the triples before it, those of the vector
    // just before hold only the column sums from lane 0 on, and the others none.
    HWY_INLINE explicit TripleSums(const std::uint16_t* col) : col_(col) {
        const DDirect d;
        const V zero = hn::Zero(d);
        for (int k = 0; k < 5; ++k) {
            columns_[k] = triples_[k] = zero;
        }
        columns_[2] = hn::Load(d, col);
        triples_[1] = LanesOfTwo<kBytes>(zero, columns_[2]);
        for (int k = 0; k < kAhead; ++k) {
            triples_[2 + k] = TripleAt(k * kN, hn::Load(d, col + k * kN));
        }
    }

    HWY_INLINE V At(std::ptrdiff_t at) {
        const DDirect d;
        if constexpr (kRadius == 2) {
            columns_[3] = hn::Load(d, col_ + at + kN);
            return hn::Add(TripleAt(at, columns_[2]), hn::Add(LanesApart<-2 * kBytes>(columns_),
                                                              LanesApart<2 * kBytes>(columns_)));
        } else {
            const std::ptrdiff_t ahead = at + kAhead * kN;
            triples_[2 + kAhead] = TripleAt(ahead, hn::Load(d, col_ + ahead));
            const V middle = kRadius == 3 ? hn::Load(d, col_ + at) : triples_[2];
            return hn::Add(middle,
                           hn::Add(LanesApart<-kReach>(triples_), LanesApart<kReach>(triples_)));
        }
    }

    HWY_INLINE void MoveOn(std::ptrdiff_t /*at*/) {
        for (int k = 0; k < 4; ++k) {
            columns_[k] = columns_[k + 1];
            triples_[k] = triples_[k + 1];
        }
    }

  private:
    // The triples of the vector at lane `at`, whose column sums are `here`.
    HWY_INLINE V TripleAt(std::ptrdiff_t at, V here) const {
        const DDirect d;
        return hn::Add(here,
                       hn::Add(hn::LoadU(d, col_ + at - kBytes), hn::LoadU(d, col_ + at + kBytes)));
    }

    const std::uint16_t* col_;
    V columns_[5];
    V triples_[5];
};
#endif

#if HWY_TARGET == HWY_AVX2
// On AVX2 a vector of column sums kBytes lanes from a whole vector straddles two cache lines
// when it reaches past the line of that vector, which costs about a load more: of a pair of
// vectors that fill a cache line, those taps of the first that reach back and those of the
// second that reach on are taken from the aligned vectors around, moved within registers (a
// swap of halves for each pair, one alignment a tap), and the others, within the line, loaded.

// Bytes kShift..kShift + 31 of the 64 bytes lo, hi; `middle` is bytes 16..47.
template <int kShift>
HWY_INLINE hn::Vec<DDirect> BytesOfTwo(hn::Vec<DDirect> lo, hn::Vec<DDirect> middle,
                                       hn::Vec<DDirect> hi) {
    static_assert(kShift >= 0 && kShift <= 32 && kShift % 2 == 0);
    if constexpr (kShift == 0) {
        return lo;
    } else if constexpr (kShift < 16) {
        return hn::Vec<DDirect>{_mm256_alignr_epi8(middle.raw, lo.raw, kShift)};
    } else if constexpr (kShift == 16) {
        return middle;
    } else if constexpr (kShift < 32) {
        return hn::Vec<DDirect>{_mm256_alignr_epi8(hi.raw, middle.raw, kShift - 16)};
    } else {
        return hi;
    }
}

HWY_INLINE hn::Vec<DDirect> MiddleOfTwo(hn::Vec<DDirect> lo, hn::Vec<DDirect> hi) {
    return hn::Vec<DDirect>{_mm256_permute2x128_si256(lo.raw, hi.raw, 0x21)};
}

// The window sums of the vectors `first` (at lane `at` of `col`, on a whole cache line) and
// `second` (after it), with `before` and `after` the vectors around them.
template <int kBytes, int kRadius>
HWY_INLINE void SumsOfLine(const std::uint16_t* col, std::ptrdiff_t at, hn::Vec<DDirect> before,
                           hn::Vec<DDirect> first, hn::Vec<DDirect> second, hn::Vec<DDirect> after,
                           hn::Vec<DDirect>& firstSums, hn::Vec<DDirect>& secondSums) {
    static_assert(2 * kBytes * kRadius <= 32, "taps within the vectors around");
    const DDirect d;
    constexpr std::ptrdiff_t kN = hn::MaxLanes(DDirect());
    const auto back = MiddleOfTwo(before, first);
    const auto on = MiddleOfTwo(second, after);
    firstSums = first;
    secondSums = second;
    ForEachIndex<kRadius>([&](auto index) HWY_ATTR {
        constexpr int kApart = kBytes * (decltype(index)::value + 1);
        firstSums = hn::Add(firstSums, BytesOfTwo<32 - 2 * kApart>(before, back, first));
        firstSums = hn::Add(firstSums, hn::LoadU(d, col + at + kApart));
        secondSums = hn::Add(secondSums, hn::LoadU(d, col + at + kN - kApart));
        secondSums = hn::Add(secondSums, BytesOfTwo<2 * kApart>(second, on, after));
    });
}
#endif

// One row's whole vectors from lane 0 on, their window sums from `sums`, then one vector that
// ends at the row's end: the vectors that reach an edge take their reciprocals from the table,
// those between share the whole window's, two vectors at a time.
template <int kBytes, int kRadius, class Sums>
HWY_INLINE void BlurRowDirectWith(Sums sums, const std::uint16_t* col, std::uint8_t* out,
                                  std::ptrdiff_t lanes, const EdgeReciprocals& edges) {
    const DDirect d;
    const hn::Rebind<std::uint8_t, DDirect> d8;
    using V = hn::Vec<DDirect>;
    const auto n = static_cast<std::ptrdiff_t>(hn::Lanes(d));
    auto store = [&](std::ptrdiff_t at, V windows, V multiplier, V power) HWY_ATTR {
        // Quotients below 256 are the same as signed 16-bit lanes, which demote to bytes.
        const V means = hn::MulHigh(hn::MulHigh(windows, multiplier), power);
        hn::StoreU(hn::DemoteTo(d8, hn::BitCast(hn::RebindToSigned<DDirect>(), means)), d8,
                   out + at);
    };
    auto nearEdge = [&](std::ptrdiff_t at, V windows) HWY_ATTR {
        store(at, windows, hn::LoadU(d, edges.Multipliers() + at),
              hn::LoadU(d, edges.Powers() + at));
    };
    const V wholeMultiplier = hn::Set(d, edges.Whole().multiplier);
    const V wholePower = hn::Set(d, edges.Whole().power);
    auto whole = [&](V windows) HWY_ATTR {
        return hn::MulHigh(hn::MulHigh(windows, wholeMultiplier), wholePower);
    };
    const std::ptrdiff_t edge = edges.Edge();
    std::ptrdiff_t at = 0;
    for (; at < edge && at + n <= lanes; at += n) {
        nearEdge(at, sums.At(at));
        sums.MoveOn(at);
    }
#if HWY_TARGET == HWY_AVX2
    // At radiusX = 1 the loads cost less than the moves (10 % at radius 1).
    constexpr bool kFromLines = kRadius >= 2;
    // A vector first where `at` is not on a whole cache line (arrays start on whole vectors).
    if (kFromLines && at + 3 * n <= lanes - edge &&
        reinterpret_cast<std::uintptr_t>(col + at) % 64 != 0) {
        store(at, sums.At(at), wholeMultiplier, wholePower);
        at += n;
    }
    if (kFromLines && at + 2 * n <= lanes - edge) {
        // The arrays reach a vector before lane 0 and two vectors after the row.
        V before = hn::Load(d, col + at - n);
        V first = hn::Load(d, col + at);
        for (; at + 2 * n <= lanes - edge; at += 2 * n) {
            const V second = hn::Load(d, col + at + n);
            const V after = hn::Load(d, col + at + 2 * n);
            V firstSums, secondSums;
            SumsOfLine<kBytes, kRadius>(col, at, before, first, second, after, firstSums,
                                        secondSums);
            StoreMeansOfTwo(whole(firstSums), whole(secondSums), out + at);
            before = second;
            first = after;
        }
    }
#endif
    for (; at + 2 * n <= lanes - edge; at += 2 * n) {
        const V first = whole(sums.At(at));
        sums.MoveOn(at);
        const V second = whole(sums.At(at + n));
        sums.MoveOn(at + n);
        StoreMeansOfTwo(first, second, out + at);
    }
    for (; at + n <= lanes - edge; at += n) {
        store(at, sums.At(at), wholeMultiplier, wholePower);
        sums.MoveOn(at);
    }
    for (; at + n <= lanes; at += n) {
        nearEdge(at, sums.At(at));
        sums.MoveOn(at);
    }
    if (at < lanes) {
        nearEdge(lanes - n, DirectSums<kBytes, kRadius>(col, lanes - n));
    }
}

// BlurRowDirect for radiusX = kRadius.
template <int kBytes, int kRadius>
void BlurRowDirectOf(const std::uint16_t* col, std::uint8_t* out, std::ptrdiff_t lanes,
                     const EdgeReciprocals& edges) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    // At radiusX = 1 the two loads kBytes lanes away cost no more than the moves.
    if constexpr (kRadius >= 2) {
        return BlurRowDirectWith<kBytes, kRadius>(StreamedSums<kBytes, kRadius>(col), col, out,
                                                  lanes, edges);
    }
#endif
#if HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    if constexpr (kRadius >= 2) {
        return BlurRowDirectWith<kBytes, kRadius>(TripleSums<kBytes, kRadius>(col), col, out, lanes,
                                                  edges);
    }
#endif
    BlurRowDirectWith<kBytes, kRadius>(LoadedSums<kBytes, kRadius>{col}, col, out, lanes, edges);
}

// One row: its column sums `col` (aligned, with zeros for kBytes (radiusX + 1) lanes, and at
// least a vector, before it, and kBytes radiusX + 7 lanes, and at least two vectors and kBytes
// lanes, after it) into its bytes `out`, with the reciprocals `edges` has made for
// its count of rows. The last vector ends at the row's end and may go over bytes the one before
// it wrote, with the same values.
template <int kBytes>
void BlurRowDirect(const std::uint16_t* col, std::uint8_t* out, std::ptrdiff_t lanes, int radiusX,
                   const EdgeReciprocals& edges) {
    if constexpr (kMostDirectRadius == 1) {
        return BlurRowDirectOf<kBytes, 1>(col, out, lanes, edges);
    } else if constexpr (kMostDirectRadius == 4) {
        switch (radiusX) {
            case 1:
                return BlurRowDirectOf<kBytes, 1>(col, out, lanes, edges);
            case 2:
                return BlurRowDirectOf<kBytes, 2>(col, out, lanes, edges);
            case 3:
                return BlurRowDirectOf<kBytes, 3>(col, out, lanes, edges);
            default:
                return BlurRowDirectOf<kBytes, 4>(col, out, lanes, edges);
        }
    }
}

#endif  // ENGINE_BLUR_HAS_VECTORS
}  // namespace engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard
