/*
 * Blurs a picture of three-byte pixels with a box mean, replacing each pixel by the average of the
 * window around it that lies inside the picture. Running column sums slide down by row, and a
 * second running sum slides across them, so the work per pixel does not grow with the radii. The
 * source must not overlap the destination, because rows leaving the window are read again after
 * output rows above the current one are written.
 */
#include <cstddef>
#include <vector>

#include "image/box_blur.h"

namespace image {

void BoxBlur24Scalar(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                     int radiusX, int radiusY) {
    // Column sums over the rows of the current vertical window. The radiusX entries on either
    // side stand for columns outside the picture: they stay 0, so the horizontal window can run
    // past both edges without a range test.
    const std::size_t columns = static_cast<std::size_t>(width) + 2 * radiusX;
    // colRows counts the window's rows per picture column, so summing it gives the divisor,
    // already cut at the edges.
    std::vector<std::int32_t> colBlue(columns), colGreen(columns), colRed(columns),
        colRows(columns);
    const int pad = radiusX;

    auto addRow = [&](int r, int sign) {
        const std::uint8_t* p = src + static_cast<std::ptrdiff_t>(r) * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            colRows[pad + x] += sign;
            colBlue[pad + x] += sign * p[0];
            colGreen[pad + x] += sign * p[1];
            colRed[pad + x] += sign * p[2];
        }
    };

    for (int r = 0; r <= radiusY && r < height; ++r) {
        addRow(r, +1);
    }
    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            // With radiusY 2, moving to y = 3 drops row 0 and adds row 5, leaving rows 1..5.
            const int leaving = y - radiusY - 1;
            const int entering = y + radiusY;
            if (leaving >= 0) {
                addRow(leaving, -1);
            }
            if (entering < height) {
                addRow(entering, +1);
            }
        }
        std::int32_t pixels = 0, blue = 0, green = 0, red = 0;
        // Window for x = 0; its left half is padding, so only columns from pad onwards count.
        for (int i = 0; i <= radiusX; ++i) {
            pixels += colRows[pad + i];
            blue += colBlue[pad + i];
            green += colGreen[pad + i];
            red += colRed[pad + i];
        }
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, out += 3) {
            if (x > 0) {
                const int in = pad + x + radiusX;
                const int gone = pad + x - radiusX - 1;
                pixels += colRows[in] - colRows[gone];
                blue += colBlue[in] - colBlue[gone];
                green += colGreen[in] - colGreen[gone];
                red += colRed[in] - colRed[gone];
            }
            // The window includes the pixel itself, so the divisor is at least 1; the quotient is
            // truncated, e.g. 11 / 4 gives 2.
            out[0] = static_cast<std::uint8_t>(blue / pixels);
            out[1] = static_cast<std::uint8_t>(green / pixels);
            out[2] = static_cast<std::uint8_t>(red / pixels);
        }
    }
}

}  // namespace image
