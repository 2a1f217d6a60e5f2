// Rows of pixels converted between the picture object's layout and the bitmaps', with the SIMD
// instructions the processor has (Google Highway, chosen once at run time). Each gives the bytes
// of the plain loop it stands for, on every processor.
#pragma once

#include <cstdint>

namespace platform {

// One channel of a source pixel of `alpha` (0 transparent, 255 opaque, not premultiplied) drawn
// over the destination's: (s * alpha + d * (255 - alpha) + 127) / 255, which is the source where
// alpha is 255 and the destination where it is 0.
inline std::uint8_t BlendChannel(unsigned source, unsigned destination, unsigned alpha) {
    return static_cast<std::uint8_t>((source * alpha + destination * (255 - alpha) + 127) / 255);
}

// Draws `pixels` pixels of blue, green, red and alpha over a row of 3 or 4 (`dstBytes`) bytes a
// pixel, each channel as BlendChannel blends it. The fourth byte of a 4-byte destination is left
// alone.
void DrawBgraRow(const std::uint8_t* bgra, std::uint8_t* dst, int pixels, int dstBytes);

// Copies `pixels` pixels of 3 bytes into pixels of 4, the fourth byte 0, and back.
void CopyRow24To32(const std::uint8_t* src, std::uint8_t* dst, int pixels);
void CopyRow32To24(const std::uint8_t* src, std::uint8_t* dst, int pixels);

// The Highway target (HWY_AVX2, HWY_SSE4, ...) these run on now, for tests that run them on each
// target in turn.
std::int64_t PixelRowsTarget();

}  // namespace platform
