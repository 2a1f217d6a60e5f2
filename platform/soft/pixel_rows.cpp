// The row conversions of platform/pixel_rows.h: 16 pixels at a time as four 128-bit blocks of
// 4-byte pixels or three of 3-byte ones, each made from two of the other by two byte shuffles;
// pixels that are not all opaque through Highway's interleaved loads and stores and the blend in 16
// bits; the last few pixels of a row by the plain loop.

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
// Byte shuffles (0x80 makes a zero) between the four blocks of 16 pixels of 4 bytes and the three
// blocks of the same pixels of 3 bytes, each block of either side made from two blocks of the
// other at most, one shuffle a block it takes bytes from and an OR: NarrowFrom(o, k) the bytes
// of block o of 3-byte pixels that block k of 4-byte pixels holds, WideFrom(k, o) the converse,
// with the fourth byte 0. No load or store of a chunk then reaches past its 48 and 64 bytes.
struct Shuffle {
    alignas(16) std::uint8_t bytes[16];
};

constexpr Shuffle NarrowFrom(int o, int k) {
    Shuffle s{};
    for (int j = 0; j < 16; ++j) {
        const int pixel = (16 * o + j) / 3;
        const int channel = (16 * o + j) % 3;
        s.bytes[j] = static_cast<std::uint8_t>(
            pixel / kBlockPixels == k ? 4 * (pixel % kBlockPixels) + channel : 0x80);
    }
    return s;
}

constexpr Shuffle WideFrom(int k, int o) {
    Shuffle s{};
    for (int j = 0; j < 16; ++j) {
        const int pixel = kBlockPixels * k + j / 4;
        const int channel = j % 4;
        const int from = 3 * pixel + channel;
        s.bytes[j] = static_cast<std::uint8_t>(channel < 3 && from / 16 == o ? from % 16 : 0x80);
    }
    return s;
}

// The blocks of 3-byte pixels (o) that each block of 4-byte pixels (k) reaches, and back: blocks
// 0 and 3 of 4-byte pixels take bytes from one block only, and their second shuffle is not used.
constexpr int kNarrowBlocks = 3;
constexpr Shuffle kNarrow[kNarrowBlocks][2] = {{NarrowFrom(0, 0), NarrowFrom(0, 1)},
                                               {NarrowFrom(1, 1), NarrowFrom(1, 2)},
                                               {NarrowFrom(2, 2), NarrowFrom(2, 3)}};
constexpr Shuffle kWide[kUnroll][2] = {{WideFrom(0, 0), WideFrom(0, 0)},
                                       {WideFrom(1, 0), WideFrom(1, 1)},
                                       {WideFrom(2, 1), WideFrom(2, 2)},
                                       {WideFrom(3, 2), WideFrom(3, 2)}};

// Four blocks of 4-byte pixels as the three blocks of their 3-byte pixels, stored at `to`.
HWY_INLINE void StoreNarrow(const V8 (&blocks)[kUnroll], std::uint8_t* to) {
    const D8 d8;
    for (int o = 0; o < kNarrowBlocks; ++o) {
        const V8 low = hn::TableLookupBytesOr0(blocks[o], hn::Load(d8, kNarrow[o][0].bytes));
        const V8 high = hn::TableLookupBytesOr0(blocks[o + 1], hn::Load(d8, kNarrow[o][1].bytes));
        hn::StoreU(hn::Or(low, high), d8, to + 16 * o);
    }
}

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
    std::ptrdiff_t i = 0;
    for (; i + kChunkPixels <= pixels; i += kChunkPixels) {
        const std::uint8_t* from = bgra + 4 * i;
        std::uint8_t* to = dst + kDstBytes * i;
        V8 blocks[kUnroll];
        for (std::ptrdiff_t k = 0; k < kUnroll; ++k) {
            blocks[k] = hn::LoadU(d8, from + 16 * k);
        }
        if (kDstBytes == 3 && AllOpaque(blocks)) {
            StoreNarrow(blocks, to);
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

void Copy24To32(const std::uint8_t* src, std::uint8_t* dst, std::ptrdiff_t pixels) {
    const D8 d8;
    std::ptrdiff_t i = 0;
    for (; i + kChunkPixels <= pixels; i += kChunkPixels) {
        V8 narrow[kNarrowBlocks];
        for (int o = 0; o < kNarrowBlocks; ++o) {
            narrow[o] = hn::LoadU(d8, src + 3 * i + 16 * o);
        }
        for (int k = 0; k < kUnroll; ++k) {
            // Blocks 0 and 3 take bytes from one block only.
            const int o = (3 * kBlockPixels * k) / 16;
            V8 wide = hn::TableLookupBytesOr0(narrow[o], hn::Load(d8, kWide[k][0].bytes));
            if (k == 1 || k == 2) {
                wide = hn::Or(
                    wide, hn::TableLookupBytesOr0(narrow[o + 1], hn::Load(d8, kWide[k][1].bytes)));
            }
            hn::StoreU(wide, d8, dst + 4 * i + 16 * k);
        }
    }
    Copy24To32Plain(src + 3 * i, dst + 4 * i, pixels - i);
}

void Copy32To24(const std::uint8_t* src, std::uint8_t* dst, std::ptrdiff_t pixels) {
    const D8 d8;
    std::ptrdiff_t i = 0;
    for (; i + kChunkPixels <= pixels; i += kChunkPixels) {
        V8 blocks[kUnroll];
        for (std::ptrdiff_t k = 0; k < kUnroll; ++k) {
            blocks[k] = hn::LoadU(d8, src + 4 * i + 16 * k);
        }
        StoreNarrow(blocks, dst + 3 * i);
    }
    Copy32To24Plain(src + 4 * i, dst + 3 * i, pixels - i);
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
