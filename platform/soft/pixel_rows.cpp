// The row conversions of platform/pixel_rows.h: 16 pixels at a time as four 128-bit blocks, one
// byte shuffle each between 4-byte and 3-byte pixels; pixels that are not all opaque through
// Highway's interleaved loads and stores and the blend in 16 bits; the last few pixels of a row
// by the plain loop.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/soft/pixel_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// Must come after foreach_target.h.
#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>

#include "platform/soft/pixel_rows.h"

#ifndef QUORBLEND_PLATFORM_PIXEL_ROWS_ONCE
#define QUORBLEND_PLATFORM_PIXEL_ROWS_ONCE

namespace platform::pixel_rows {

inline constexpr unsigned kOpaque = 255;

template <int kDstBytes>
void DrawPlain(const std::uint8_t* bgra, std::uint8_t* dst, std::ptrdiff_t pixels) {
    for (std::ptrdiff_t i = 0; i < pixels; ++i, bgra += 4, dst += kDstBytes) {
        const unsigned alpha = bgra[3];
        for (int c = 0; c < 3; ++c) {
            dst[c] = BlendChannel(bgra[c], dst[c], alpha);
        }
    }
}

inline void Copy24To32Plain(const std::uint8_t* src, std::uint8_t* dst, std::ptrdiff_t pixels) {
    for (std::ptrdiff_t i = 0; i < pixels; ++i, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 0;
    }
}

inline void Copy32To24Plain(const std::uint8_t* src, std::uint8_t* dst, std::ptrdiff_t pixels) {
    for (std::ptrdiff_t i = 0; i < pixels; ++i, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

}  // namespace platform::pixel_rows
#endif

HWY_BEFORE_NAMESPACE();
namespace platform::HWY_NAMESPACE {

using namespace pixel_rows;  // NOLINT(google-build-using-namespace)

#if HWY_TARGET == HWY_SCALAR || HWY_HAVE_SCALABLE

// One lane is no vector, and the halves below need vectors of a known length: the plain loops.
void DrawRow(const std::uint8_t* bgra, std::uint8_t* dst, std::ptrdiff_t pixels, int dstBytes) {
    if (dstBytes == 3) {
        DrawPlain<3>(bgra, dst, pixels);
    } else {
        DrawPlain<4>(bgra, dst, pixels);
    }
}

void Copy24To32(const std::uint8_t* src, std::uint8_t* dst, std::ptrdiff_t pixels) {
    Copy24To32Plain(src, dst, pixels);
}

void Copy32To24(const std::uint8_t* src, std::uint8_t* dst, std::ptrdiff_t pixels) {
    Copy32To24Plain(src, dst, pixels);
}

#else

namespace hn = hwy::HWY_NAMESPACE;

// 128-bit blocks: a block holds four 4-byte pixels, or four 3-byte pixels and four bytes of the
// next, and the byte shuffles between the two layouts stay inside it on every target.
using D8 = hn::FixedTag<std::uint8_t, 16>;
using V8 = hn::Vec<D8>;
using D32 = hn::Repartition<std::uint32_t, D8>;
constexpr std::ptrdiff_t kBlockPixels = 4;
// Blocks taken at a time, so that a quarter of a cache line of each is in flight.
constexpr std::ptrdiff_t kUnroll = 4;
constexpr std::ptrdiff_t kChunkPixels = kUnroll * kBlockPixels;
// A 16-byte load or store of 3-byte pixels at pixel i reaches byte 3i + 16: it stays in a row of
// `pixels` pixels while i + kNarrowReach <= pixels.
constexpr std::ptrdiff_t kNarrowReach = 6;

// Byte shuffles (0x80 makes a zero): four 4-byte pixels into the first 12 bytes as 3-byte ones,
// and back with the fourth byte 0.
alignas(16) constexpr std::uint8_t kDropFourth[16] = {0,  1,  2,  4,  5,    6,    8,    9,
                                                      10, 12, 13, 14, 0x80, 0x80, 0x80, 0x80};
alignas(16) constexpr std::uint8_t kAddFourth[16] = {0, 1, 2, 0x80, 3, 4,  5,  0x80,
                                                     6, 7, 8, 0x80, 9, 10, 11, 0x80};

// (s * alpha + d * (255 - alpha) + 127) / 255 for eight bytes: at most 255 * 255 + 127, and
// floor(x / 255) == (x * 0x8081) >> 23 for every x below 2^16.
using DHalf8 = hn::Half<D8>;
using VHalf8 = hn::Vec<DHalf8>;
using D16 = hn::Repartition<std::uint16_t, D8>;
using V16 = hn::Vec<D16>;

HWY_INLINE VHalf8 BlendHalf(VHalf8 source, VHalf8 destination, V16 alpha) {
    const D16 d16;
    const DHalf8 dHalf;
    const V16 opaque = hn::Set(d16, kOpaque);
    const V16 sum =
        hn::Add(hn::Add(hn::Mul(hn::PromoteTo(d16, source), alpha),
                        hn::Mul(hn::PromoteTo(d16, destination), hn::Sub(opaque, alpha))),
                hn::Set(d16, 127));
    const V16 quotient = hn::ShiftRight<7>(hn::MulHigh(sum, hn::Set(d16, 0x8081)));
    // At most 255, so the signed demotion keeps it.
    return hn::DemoteTo(dHalf, hn::BitCast(hn::RebindToSigned<D16>(), quotient));
}

// Eight pixels over their destination, whatever their alpha.
template <int kDstBytes>
HWY_INLINE void BlendPixels(VHalf8 b, VHalf8 g, VHalf8 r, VHalf8 a, std::uint8_t* dst) {
    const DHalf8 dHalf;
    const D16 d16;
    const V16 alpha = hn::PromoteTo(d16, a);
    VHalf8 db, dg, dr;
    if constexpr (kDstBytes == 3) {
        hn::LoadInterleaved3(dHalf, dst, db, dg, dr);
        hn::StoreInterleaved3(BlendHalf(b, db, alpha), BlendHalf(g, dg, alpha),
                              BlendHalf(r, dr, alpha), dHalf, dst);
    } else {
        VHalf8 fourth;
        hn::LoadInterleaved4(dHalf, dst, db, dg, dr, fourth);
        hn::StoreInterleaved4(BlendHalf(b, db, alpha), BlendHalf(g, dg, alpha),
                              BlendHalf(r, dr, alpha), fourth, dHalf, dst);
    }
}

// kChunkPixels pixels of any alpha over their destination.
template <int kDstBytes>
HWY_INLINE void BlendChunk(const std::uint8_t* bgra, std::uint8_t* dst) {
    const D8 d8;
    const DHalf8 dHalf;
    constexpr std::ptrdiff_t kHalf = kChunkPixels / 2;
    V8 b, g, r, a;
    hn::LoadInterleaved4(d8, bgra, b, g, r, a);
    BlendPixels<kDstBytes>(hn::LowerHalf(dHalf, b), hn::LowerHalf(dHalf, g),
                           hn::LowerHalf(dHalf, r), hn::LowerHalf(dHalf, a), dst);
    BlendPixels<kDstBytes>(hn::UpperHalf(dHalf, b), hn::UpperHalf(dHalf, g),
                           hn::UpperHalf(dHalf, r), hn::UpperHalf(dHalf, a),
                           dst + kDstBytes * kHalf);
}
static_assert(kChunkPixels == 16, "a chunk is one interleaved load of 16 pixels");

// True when all pixels of the blocks are opaque.
HWY_INLINE bool AllOpaque(const V8 (&blocks)[kUnroll]) {
    const D32 d32;
    auto alphas = hn::BitCast(d32, blocks[0]);
    for (std::ptrdiff_t k = 1; k < kUnroll; ++k) {
        alphas = hn::And(alphas, hn::BitCast(d32, blocks[k]));
    }
    const auto alphaBits = hn::Set(d32, 0xFF000000u);
    return hn::AllTrue(d32, hn::Eq(hn::And(alphas, alphaBits), alphaBits));
}

template <int kDstBytes>
void DrawRowTo(const std::uint8_t* bgra, std::uint8_t* dst, std::ptrdiff_t pixels) {
    const D8 d8;
    const V8 dropFourth = hn::Load(d8, kDropFourth);
    // The last block's store of 3-byte pixels must stay in the row.
    const std::ptrdiff_t reach =
        kDstBytes == 3 ? kChunkPixels - kBlockPixels + kNarrowReach : kChunkPixels;
    std::ptrdiff_t i = 0;
    for (; i + reach <= pixels; i += kChunkPixels) {
        const std::uint8_t* from = bgra + 4 * i;
        std::uint8_t* to = dst + kDstBytes * i;
        V8 blocks[kUnroll];
        for (std::ptrdiff_t k = 0; k < kUnroll; ++k) {
            blocks[k] = hn::LoadU(d8, from + 16 * k);
        }
        if (kDstBytes == 3 && AllOpaque(blocks)) {
            for (std::ptrdiff_t k = 0; k < kUnroll; ++k) {
                hn::StoreU(hn::TableLookupBytesOr0(blocks[k], dropFourth), d8,
                           to + 3 * kBlockPixels * k);
            }
        } else {
            BlendChunk<kDstBytes>(from, to);
        }
    }
    DrawPlain<kDstBytes>(bgra + 4 * i, dst + kDstBytes * i, pixels - i);
}

void DrawRow(const std::uint8_t* bgra, std::uint8_t* dst, std::ptrdiff_t pixels, int dstBytes) {
    if (dstBytes == 3) {
        DrawRowTo<3>(bgra, dst, pixels);
    } else {
        DrawRowTo<4>(bgra, dst, pixels);
    }
}

// Rows of kSrcBytes-byte pixels into kDstBytes-byte ones with one byte shuffle a block; the
// last pixels, where a 16-byte load or store of 3-byte pixels would leave the row, by `plain`.
template <int kSrcBytes, int kDstBytes>
void CopyRow(const std::uint8_t* src, std::uint8_t* dst, std::ptrdiff_t pixels,
             const std::uint8_t (&shuffle)[16],
             void (*plain)(const std::uint8_t*, std::uint8_t*, std::ptrdiff_t)) {
    const D8 d8;
    const V8 table = hn::Load(d8, shuffle);
    std::ptrdiff_t i = 0;
    for (; i + kChunkPixels - kBlockPixels + kNarrowReach <= pixels; i += kChunkPixels) {
        for (std::ptrdiff_t k = 0; k < kUnroll; ++k) {
            const V8 block = hn::LoadU(d8, src + kSrcBytes * (i + kBlockPixels * k));
            hn::StoreU(hn::TableLookupBytesOr0(block, table), d8,
                       dst + kDstBytes * (i + kBlockPixels * k));
        }
    }
    plain(src + kSrcBytes * i, dst + kDstBytes * i, pixels - i);
}

void Copy24To32(const std::uint8_t* src, std::uint8_t* dst, std::ptrdiff_t pixels) {
    CopyRow<3, 4>(src, dst, pixels, kAddFourth, Copy24To32Plain);
}

void Copy32To24(const std::uint8_t* src, std::uint8_t* dst, std::ptrdiff_t pixels) {
    CopyRow<4, 3>(src, dst, pixels, kDropFourth, Copy32To24Plain);
}

#endif  // HWY_TARGET == HWY_SCALAR || HWY_HAVE_SCALABLE

std::int64_t ChosenTarget() {
    return HWY_TARGET;
}

}  // namespace platform::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace platform {

HWY_EXPORT(DrawRow);
HWY_EXPORT(Copy24To32);
HWY_EXPORT(Copy32To24);
HWY_EXPORT(ChosenTarget);

void DrawBgraRow(const std::uint8_t* bgra, std::uint8_t* dst, int pixels, int dstBytes) {
    HWY_DYNAMIC_DISPATCH(DrawRow)(bgra, dst, pixels, dstBytes);
}

void CopyRow24To32(const std::uint8_t* src, std::uint8_t* dst, int pixels) {
    HWY_DYNAMIC_DISPATCH(Copy24To32)(src, dst, pixels);
}

void CopyRow32To24(const std::uint8_t* src, std::uint8_t* dst, int pixels) {
    HWY_DYNAMIC_DISPATCH(Copy32To24)(src, dst, pixels);
}

std::int64_t PixelRowsTarget() {
    return HWY_DYNAMIC_DISPATCH(ChosenTarget)();
}

}  // namespace platform
#endif
