// The running-sum box blur on 24-bit pixels (blue, green, red; rows `stride` bytes apart).
//
// Every output byte is floor(S / N): N is the number of picture pixels in the rectangle of
// 2 * radiusX + 1 columns by 2 * radiusY + 1 rows centred on the pixel, cut to the picture, and
// S the sum of that channel over them, taken from the picture as it was before the blur. Only
// the first 3 * width bytes of each row are written; the fill bytes are left alone. The radii
// must be 1..100 and width and height at least 1, which keeps every sum within 32 bits.
#pragma once

#include <cstdint>

namespace image {

inline constexpr int kMinRadius = 1;
inline constexpr int kMaxRadius = 100;

// The fastest form this processor runs, in place: SIMD chosen once at run time (Highway),
// output byte for byte that of BoxBlur24Scalar. Besides its column sums it keeps a copy of the
// radiusY + 1 source rows last overwritten, which have yet to leave a window. A processor
// without SIMD of the kinds built in (on x86, SSSE3 and up) runs BoxBlur24Scalar from a copy
// of the picture.
void BoxBlur24(std::uint8_t* pixels, int width, int height, int stride, int radiusX, int radiusY);

// The straightforward scalar form: column sums carried down the picture, the window sum built
// anew at the start of every row, from `src` into `dst`, which must not overlap. Kept as the
// reference the fast form is measured against.
void BoxBlur24Scalar(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                     int radiusX, int radiusY);

// The Highway target (HWY_AVX2, HWY_SSE4, ...) that BoxBlur24 runs on now, for tests that run
// it on each target in turn.
std::int64_t BoxBlur24Target();

}  // namespace image
