// The box blur computed the obvious way: for each pixel, sum the clipped rectangle directly.
// Slow and plainly right; the blur under test must match it byte for byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testsupport {

inline std::vector<std::uint8_t> ReferenceBlur(const std::vector<std::uint8_t>& src, int width,
                                               int height, int stride, int radiusX, int radiusY,
                                               int bytesPerPixel = 3) {
    std::vector<std::uint8_t> out = src;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int x0 = std::max(0, x - radiusX), x1 = std::min(width - 1, x + radiusX);
            const int y0 = std::max(0, y - radiusY), y1 = std::min(height - 1, y + radiusY);
            const long long n = static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1);
            for (int c = 0; c < bytesPerPixel; ++c) {
                long long sum = 0;
                for (int j = y0; j <= y1; ++j) {
                    for (int i = x0; i <= x1; ++i) {
                        sum += src[static_cast<std::size_t>(j) * stride + bytesPerPixel * i + c];
                    }
                }
                out[static_cast<std::size_t>(y) * stride + bytesPerPixel * x + c] =
                    static_cast<std::uint8_t>(sum / n);
            }
        }
    }
    return out;
}

}  // namespace testsupport
