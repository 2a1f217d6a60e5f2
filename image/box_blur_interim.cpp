// SPDX-License-Identifier: LGPL-2.1-or-later
// The entry points generic in the pixel size: 3-byte pixels go to the 24-bit blur, 1- and
// 4-byte ones to a straightforward scalar form of the same running sums, from a copy.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "image/box_blur.h"
#include "image/box_blur_threads.h"

namespace image {

// Runs a sliding-window mean for 1- and 4-byte pixels, handing 3-byte pixels to the 24-bit
// functions. Column sums slide down the picture a row at a time, and for each row a second running
// sum slides across them, once per channel, so the work per pixel does not grow with the radii.
// Source and destination must be separate here, because a row leaving the window is subtracted
// after its output has been written. The in-place entry point therefore copies the picture first,
// and the threaded one falls back to it.
void BoxBlurScalar(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                   int bytesPerPixel, int radiusX, int radiusY) {
    if (bytesPerPixel == 3) {
        BoxBlur24Scalar(src, dst, width, height, stride, radiusX, radiusY);
        return;
    }
    const int bpp = bytesPerPixel;
    const std::size_t lanes = static_cast<std::size_t>(width) * bpp;
    auto row = [&](const std::uint8_t* base, int r) {
        return base + static_cast<std::ptrdiff_t>(r) * stride;
    };
    // Column sums over the rows of the current window: at most 255 * 201 each, and a window
    // sum at most 255 * 201 * 201.
    std::vector<std::uint32_t> columns(lanes, 0);
    auto addRow = [&](int r, bool add) {
        const std::uint8_t* in = row(src, r);
        for (std::size_t i = 0; i < lanes; ++i) {
            columns[i] = add ? columns[i] + in[i] : columns[i] - in[i];
        }
    };
    // Primes the window of row 0, which has no rows above it; the cap at height - 1 covers radii
    // taller than the picture.
    for (int r = 0; r <= std::min(radiusY, height - 1); ++r) {
        addRow(r, true);
    }
    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            if (y + radiusY < height) {
                addRow(y + radiusY, true);
            }
            // Rows above the picture were never added, so nothing leaves until the window's top
            // has passed row 0.
            if (y - radiusY - 1 >= 0) {
                addRow(y - radiusY - 1, false);
            }
        }
        // Rows actually inside the picture: with height 5 and radiusY 2, row 0 counts 2 - 0 + 1 =
        // 3 and row 2 counts 5.
        const auto rows = static_cast<std::uint32_t>(std::min(height - 1, y + radiusY) -
                                                     std::max(0, y - radiusY) + 1);
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * stride;
        for (int c = 0; c < bpp; ++c) {
            auto column = [&](int x) { return columns[static_cast<std::size_t>(x) * bpp + c]; };
            std::uint32_t sum = 0;
            for (int x = 0; x <= std::min(radiusX, width - 1); ++x) {
                sum += column(x);
            }
            for (int x = 0; x < width; ++x) {
                if (x > 0) {
                    if (x + radiusX < width) {
                        sum += column(x + radiusX);
                    }
                    if (x - radiusX - 1 >= 0) {
                        sum -= column(x - radiusX - 1);
                    }
                }
                const auto cols = static_cast<std::uint32_t>(std::min(width - 1, x + radiusX) -
                                                             std::max(0, x - radiusX) + 1);
                // Dividing by the clipped count rounds down and keeps edges from darkening: a
                // corner with 3 columns and 3 rows divides by 9.
                out[static_cast<std::size_t>(x) * bpp + c] =
                    static_cast<std::uint8_t>(sum / (cols * rows));
            }
        }
    }
}

void BoxBlur(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
             int radiusX, int radiusY) {
    if (bytesPerPixel == 3) {
        BoxBlur24(pixels, width, height, stride, radiusX, radiusY);
        return;
    }
    // The picture's bytes up to the end of its last row's pixels, fill bytes between included.
    const std::size_t bytes = static_cast<std::size_t>(stride) * (height - 1) +
                              static_cast<std::size_t>(width) * bytesPerPixel;
    // Left uninitialised because the memcpy fills all of it.
    const auto source = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    std::memcpy(source.get(), pixels, bytes);
    // Only pixel bytes are written back, so fill bytes between rows keep their values.
    BoxBlurScalar(source.get(), pixels, width, height, stride, bytesPerPixel, radiusX, radiusY);
}

void BoxBlurOnThreads(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                      int radiusX, int radiusY, int threads) {
    if (bytesPerPixel == 3) {
        BoxBlur24OnThreads(pixels, width, height, stride, radiusX, radiusY, threads);
        return;
    }
    // The thread count has no effect for these pixel sizes.
    BoxBlur(pixels, width, height, stride, bytesPerPixel, radiusX, radiusY);
}

}  // namespace image
