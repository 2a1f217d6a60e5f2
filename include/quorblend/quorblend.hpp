// SPDX-License-Identifier: LGPL-2.1-or-later
// quorblend in C++ (C++17 and later): the functions of <quorblend/quorblend.h>, whose comments
// state the exactness contract, the memory a picture occupies and the order of the checks, in
// namespace quorblend. Each function checks its arguments before it touches a pixel and reports
// a bad one as a Status; none throws.
//
//     std::vector<std::uint8_t> rgba(4 * width * height);
//     ...
//     const quorblend::ImageView view{rgba.data(), width, height, 4 * width, 4};
//     if (quorblend::Status s = quorblend::BoxBlur(view, 5, 5); s != quorblend::Status::kOk) {
//         std::cerr << quorblend::StatusText(s) << '\n';
//     }
#pragma once

#include <quorblend/quorblend.h>

#include <cstdint>

namespace quorblend {

// The radii the blur takes, in pixels, each direction on its own.
inline constexpr int kMinRadius = QUORBLEND_MIN_RADIUS;
inline constexpr int kMaxRadius = QUORBLEND_MAX_RADIUS;

enum class Status : int {
    kOk = QUORBLEND_OK,
    kNullPixels = QUORBLEND_ERROR_NULL_PIXELS,
    kNegativeSize = QUORBLEND_ERROR_NEGATIVE_SIZE,
    kBadBytesPerPixel = QUORBLEND_ERROR_BYTES_PER_PIXEL,
    kStrideTooSmall = QUORBLEND_ERROR_STRIDE_TOO_SMALL,
    kRadiusOutOfRange = QUORBLEND_ERROR_RADIUS_OUT_OF_RANGE,
    kNegativeThreads = QUORBLEND_ERROR_NEGATIVE_THREADS,
    kNoResources = QUORBLEND_ERROR_NO_RESOURCES,
};

// The caller's pixels: `stride` bytes from one row's start to the next, 1, 3 or 4 bytes a
// pixel. The view owns nothing.
struct ImageView {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bytesPerPixel = 0;
};

namespace detail {
inline quorblend_image ToC(const ImageView& image) noexcept {
    return quorblend_image{image.pixels, image.width, image.height, image.stride,
                           image.bytesPerPixel};
}
}  // namespace detail

// In place, on the calling thread; radii 1..100.
[[nodiscard]] inline Status BoxBlur(const ImageView& image, int radiusX, int radiusY) noexcept {
    return static_cast<Status>(quorblend_box_blur(detail::ToC(image), radiusX, radiusY));
}

// The same bytes, the picture cut into bands of rows on up to `threads` threads (0: as many as
// the processor runs).
[[nodiscard]] inline Status BoxBlurOnThreads(const ImageView& image, int radiusX, int radiusY,
                                             int threads = 0) noexcept {
    return static_cast<Status>(
        quorblend_box_blur_on_threads(detail::ToC(image), radiusX, radiusY, threads));
}

// A sentence in English for `status`.
inline const char* StatusText(Status status) noexcept {
    return quorblend_status_text(static_cast<int>(status));
}

// The version of the library that runs, major * 10000 + minor * 100 + patch and as text;
// kHeaderVersion is that of these headers.
inline int Version() noexcept {
    return quorblend_version();
}
inline const char* VersionString() noexcept {
    return quorblend_version_string();
}
inline constexpr int kHeaderVersion = QUORBLEND_VERSION_NUMBER;

}  // namespace quorblend
