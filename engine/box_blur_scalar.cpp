// SPDX-License-Identifier: LGPL-2.1-or-later
#include <cstddef>
#include <vector>

#include "engine/box_blur.h"
#include "engine/row_window.h"

namespace engine {
namespace {

// Blurs a picture by replacing each byte with the truncated mean of its channel over a box clipped
// to the picture. Sums per column slide down a row at a time, and a second running sum slides
// along them, so the work per pixel does not grow with the radii. Rows leaving the window are read
// from src again after output has been written, so src and dst must not overlap.
template <int kChannels>
void ScalarBlur(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                int radiusX, int radiusY) {
    // Column sums over the rows of the current vertical window, a channel after another for each
    // column, with the rows they hold. The radiusX columns on either side stand for columns
    // outside the picture: they stay 0, so the horizontal window can run past both edges without
    // a range test.
    constexpr int channels = kChannels;
    const std::size_t columns = static_cast<std::size_t>(width) + 2 * radiusX;
    // Both vectors start zeroed. With width 5, radiusX 2 and 3 channels there are 9 columns and 27
    // sums, and picture column 0 sits at index 2.
    std::vector<std::int32_t> colSums(columns * channels), colRows(columns);
    const int pad = radiusX;
    auto col = [&](int x) {
        return colSums.data() + static_cast<std::ptrdiff_t>(pad + x) * channels;
    };

    // The sign also goes into colRows, so each column's row count stays in step with its sums.
    auto addRow = [&](int r, int sign) {
        const std::uint8_t* p = src + static_cast<std::ptrdiff_t>(r) * stride;
        for (int x = 0; x < width; ++x, p += channels) {
            colRows[pad + x] += sign;
            std::int32_t* sums = col(x);
            for (int c = 0; c < channels; ++c) {
                sums[c] += sign * p[c];
            }
        }
    };

    // Builds the window of row 0, cut short if the picture has fewer rows; later rows only adjust
    // it.
    for (int r = 0; r <= radiusY && r < height; ++r) {
        addRow(r, +1);
    }
    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            // A negative result means that no row leaves, as near the top edge.
            if (const int leaving = LeavingRow(y, radiusY); leaving >= 0) {
                addRow(leaving, -1);
            }
            if (const int entering = EnteringRow(y, radiusY, height); entering >= 0) {
                addRow(entering, +1);
            }
        }
        // Counts the picture's pixels in the window: at a corner with both radii 1, two columns of
        // two rows give 4.
        std::int32_t pixels = 0;
        std::int32_t sums[kChannels] = {};
        for (int i = 0; i <= radiusX; ++i) {
            pixels += colRows[pad + i];
            for (int c = 0; c < channels; ++c) {
                sums[c] += col(i)[c];
            }
        }
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, out += channels) {
            if (x > 0) {
                // With radiusX 2, the step to x = 3 adds column 5 and drops column 0.
                pixels += colRows[pad + x + radiusX] - colRows[pad + x - radiusX - 1];
                for (int c = 0; c < channels; ++c) {
                    sums[c] += col(x + radiusX)[c] - col(x - radiusX - 1)[c];
                }
            }
            for (int c = 0; c < channels; ++c) {
                out[c] = static_cast<std::uint8_t>(sums[c] / pixels);
            }
        }
    }
}

}  // namespace

void BoxBlurScalar(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                   int bytesPerPixel, int radiusX, int radiusY) {
    switch (bytesPerPixel) {
        case 1:
            return ScalarBlur<1>(src, dst, width, height, stride, radiusX, radiusY);
        case 4:
            return ScalarBlur<4>(src, dst, width, height, stride, radiusX, radiusY);
        // Sizes other than 1 and 4 are all handled as three bytes a pixel.
        default:
            return ScalarBlur<3>(src, dst, width, height, stride, radiusX, radiusY);
    }
}

void BoxBlur24Scalar(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                     int radiusX, int radiusY) {
    BoxBlurScalar(src, dst, width, height, stride, 3, radiusX, radiusY);
}

}  // namespace engine
