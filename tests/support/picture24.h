// A picture in the image buffer's layout, for comparing what the program shows with what it
// should show.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/box_blur.h"
#include "platform/soft/std_picture.h"

namespace testsupport {

// A 24-bit picture in the image buffer's layout: rows of Stride bytes, blue, green, red.
struct Picture24 {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bytes;

    std::uint8_t At(int x, int y, int c) const {
        return bytes[static_cast<std::size_t>(y) * stride + 3 * x + c];
    }
};

// A picture object's pixels laid out as the image buffer holds them once imported.
inline Picture24 AsBuffer(const platform::StdPicture& picture) {
    Picture24 p;
    p.width = picture.PixelWidth();
    p.height = picture.PixelHeight();
    p.stride = static_cast<int>(platform::DibRowBytes(p.width, 24));
    p.bytes.assign(static_cast<std::size_t>(p.stride) * p.height, 0);
    const auto bgra = picture.Bgra();
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* s = bgra.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
            std::memcpy(&p.bytes[static_cast<std::size_t>(y) * p.stride + 3 * x], s, 3);
        }
    }
    return p;
}

// The blur of a picture with both radii `radius`, by the straightforward scalar form (itself
// checked against the direct mean elsewhere).
inline Picture24 Blurred(const Picture24& p, int radius) {
    Picture24 out = p;
    engine::BoxBlur24Scalar(p.bytes.data(), out.bytes.data(), p.width, p.height, p.stride, radius,
                            radius);
    return out;
}

}  // namespace testsupport
