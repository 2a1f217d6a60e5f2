// SPDX-License-Identifier: LGPL-2.1-or-later
// The library's interface (include/quorblend/quorblend.h) over the blur of engine/box_blur.h:
// every argument checked before a pixel is touched, and no exception let through.
#include <quorblend/quorblend.h>

#include <cstdint>
#include <new>
#include <system_error>

#include "engine/box_blur.h"
#include "engine/box_blur_threads.h"

namespace {

int Check(const quorblend_image& image, int radiusX, int radiusY) {
    if (image.pixels == nullptr) {
        return QUORBLEND_ERROR_NULL_PIXELS;
    }
    if (image.width < 0 || image.height < 0) {
        return QUORBLEND_ERROR_NEGATIVE_SIZE;
    }
    const int bpp = image.bytes_per_pixel;
    if (bpp != 1 && bpp != 3 && bpp != 4) {
        return QUORBLEND_ERROR_BYTES_PER_PIXEL;
    }
    // In 64 bits: width * 4 may not fit in an int, and then no stride is large enough.
    if (image.stride < std::int64_t{image.width} * bpp) {
        return QUORBLEND_ERROR_STRIDE_TOO_SMALL;
    }
    if (radiusX < QUORBLEND_MIN_RADIUS || radiusX > QUORBLEND_MAX_RADIUS ||
        radiusY < QUORBLEND_MIN_RADIUS || radiusY > QUORBLEND_MAX_RADIUS) {
        return QUORBLEND_ERROR_RADIUS_OUT_OF_RANGE;
    }
    return QUORBLEND_OK;
}

// Runs `blur` once the arguments have passed; the blur takes its memory (and its threads)
// before it writes a pixel, so a failure to get them leaves the picture as it was.
template <typename Blur>
int Run(const quorblend_image& image, int radiusX, int radiusY, Blur&& blur) {
    if (const int status = Check(image, radiusX, radiusY); status != QUORBLEND_OK) {
        return status;
    }
    if (image.width == 0 || image.height == 0) {
        return QUORBLEND_OK;
    }
    try {
        blur();
    } catch (const std::bad_alloc&) {
        return QUORBLEND_ERROR_NO_RESOURCES;
    } catch (const std::system_error&) {
        return QUORBLEND_ERROR_NO_RESOURCES;  // a thread could not be started
    } catch (...) {
        // The blur throws nothing else; should it ever, no exception crosses the C interface.
        return QUORBLEND_ERROR_NO_RESOURCES;
    }
    return QUORBLEND_OK;
}

}  // namespace

extern "C" {

int quorblend_box_blur(quorblend_image image, int radius_x, int radius_y) {
    return Run(image, radius_x, radius_y, [&] {
        engine::BoxBlur(image.pixels, image.width, image.height, image.stride,
                        image.bytes_per_pixel, radius_x, radius_y);
    });
}

int quorblend_box_blur_on_threads(quorblend_image image, int radius_x, int radius_y, int threads) {
    if (threads < 0) {  // the picture's own errors come first
        const int status = Check(image, radius_x, radius_y);
        return status != QUORBLEND_OK ? status : QUORBLEND_ERROR_NEGATIVE_THREADS;
    }
    return Run(image, radius_x, radius_y, [&] {
        engine::BoxBlurOnThreads(image.pixels, image.width, image.height, image.stride,
                                 image.bytes_per_pixel, radius_x, radius_y, threads);
    });
}

const char* quorblend_status_text(int status) {
    switch (status) {
        case QUORBLEND_OK:
            return "success";
        case QUORBLEND_ERROR_NULL_PIXELS:
            return "the pixels are a null pointer";
        case QUORBLEND_ERROR_NEGATIVE_SIZE:
            return "the width or the height is negative";
        case QUORBLEND_ERROR_BYTES_PER_PIXEL:
            return "a pixel must have 1, 3 or 4 bytes";
        case QUORBLEND_ERROR_STRIDE_TOO_SMALL:
            return "the stride is smaller than a row of pixels";
        case QUORBLEND_ERROR_RADIUS_OUT_OF_RANGE:
            return "a radius is outside 1 to 100";
        case QUORBLEND_ERROR_NEGATIVE_THREADS:
            return "the number of threads is negative";
        case QUORBLEND_ERROR_NO_RESOURCES:
            return "memory or a thread could not be had";
        default:
            return "unknown status";
    }
}

int quorblend_version(void) {
    return QUORBLEND_VERSION_NUMBER;
}

const char* quorblend_version_string(void) {
    return QUORBLEND_VERSION_STRING;
}

}  // extern "C"
