// SPDX-License-Identifier: LGPL-2.1-or-later
// The running-sum box blur on pixels of 1, 3 or 4 bytes, each byte a channel of its own (alpha
// included), rows `stride` bytes apart.
//
// Every output byte is floor(S / N): N is the number of picture pixels in the rectangle of
// 2 * radiusX + 1 columns by 2 * radiusY + 1 rows centred on the pixel, cut to the picture, and
// S the sum of that channel over them, taken from the picture as it was before the blur. Only
// the first bytesPerPixel * width bytes of each row are written; the fill bytes are left alone.
// The radii must be 1..100, width and height at least 1 and stride at least
// bytesPerPixel * width, which keeps every sum within 32 bits.
#pragma once

#include <quorblend/quorblend.hpp>

#include <cstddef>
#include <cstdint>

namespace engine {

// The radii the blur takes, as the library's public header gives them.
using quorblend::kMaxRadius;
using quorblend::kMinRadius;

// The fastest form this processor runs, in place: SIMD chosen once at run time (Highway),
// output byte for byte that of BoxBlurScalar. Besides its column sums it keeps a copy of the
// radiusY + 1 source rows last overwritten, which have yet to leave a window. A processor
// without SIMD of the kinds built in (on x86, SSSE3 and up) runs BoxBlurScalar from a copy of
// the picture.
void BoxBlur(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
             int radiusX, int radiusY);

// The straightforward scalar form: column sums carried down the picture, the window sum built
// anew at the start of every row, from `src` into `dst`, which must not overlap. Kept as the
// reference the fast form is measured against.
void BoxBlurScalar(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                   int bytesPerPixel, int radiusX, int radiusY);

// One band of rows of the fast form, for blurs that cut a picture into bands and blur them at
// the same time: rows first..last - 1 of the picture come out as BoxBlur gives them, and no
// other row of `pixels` is read or written. The source rows the band's windows reach beyond it
// are read from copies taken before any band began: `above` holds rows
// max(0, first - radiusY)..first - 1 and `below` rows last..min(height, last + radiusY) - 1,
// bytesPerPixel * width bytes a row, without fill. A band of all rows needs neither.
struct BandEdges {
    int first = 0;
    int last = 0;
    const std::uint8_t* above = nullptr;
    const std::uint8_t* below = nullptr;
};
void BoxBlurBand(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                 int radiusX, int radiusY, const BandEdges& band);

// BoxBlurBand in working memory of the caller's: `scratch` holds BoxBlurBandScratchBytes bytes
// for the band, aligned to 64 bytes, and nothing else is allocated where the blur cuts into
// bands (BoxBlurCutsIntoBands), so that the bands of one picture can all have their memory before
// any of them writes. Elsewhere the scratch size is 0 and the scalar form takes memory of its
// own, before it writes.
std::size_t BoxBlurBandScratchBytes(int width, int height, int bytesPerPixel, int radiusX,
                                    int radiusY, const BandEdges& band);
void BoxBlurBandIn(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                   int radiusX, int radiusY, const BandEdges& band, std::uint8_t* scratch);

// False on a processor where the fast form falls back to the scalar one, which blurs the whole
// picture at once whatever band it is given.
bool BoxBlurCutsIntoBands();

// The same on 24-bit pixels (blue, green, red), as the image buffer holds them.
void BoxBlur24(std::uint8_t* pixels, int width, int height, int stride, int radiusX, int radiusY);
bool BoxBlur24CutsIntoBands();
void BoxBlur24Scalar(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                     int radiusX, int radiusY);

}  // namespace engine
