#include "image/box_blur.h"

namespace image {

void BoxBlur24(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
               int radiusX, int radiusY) {
    BoxBlur24Scalar(src, dst, width, height, stride, radiusX, radiusY);
}

}  // namespace image
