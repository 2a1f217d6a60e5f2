// The running-sum box blur on 24-bit pixels (blue, green, red; rows `stride` bytes apart).
//
// Every output byte is floor(S / N): N is the number of picture pixels in the rectangle of
// 2 * radiusX + 1 columns by 2 * radiusY + 1 rows centred on the pixel, cut to the picture, and
// S the sum of that channel over them. Only the first 3 * width bytes of each row of `dst` are
// written; its fill bytes are left alone. `src` and `dst` must not overlap. The radii must be
// 1..100 and width and height at least 1, which keeps every sum within 32 bits.
#pragma once

#include <cstdint>

namespace image {

inline constexpr int kMinRadius = 1;
inline constexpr int kMaxRadius = 100;

// The fastest form this processor runs.
void BoxBlur24(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
               int radiusX, int radiusY);

// The straightforward scalar form: column sums carried down the picture, the window sum built
// anew at the start of every row. Kept as the reference the fast form is measured against.
void BoxBlur24Scalar(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                     int radiusX, int radiusY);

}  // namespace image
