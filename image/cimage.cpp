#include "image/cimage.h"

#include <quorblend/quorblend.hpp>

#include <algorithm>
#include <limits>
#include <new>

Cimage::~Cimage() {
    DisposeResource();
}

bool Cimage::CreateNewImage(std::int32_t Width, std::int32_t Height) {
    if (Width <= 0 || Height <= 0) {
        return false;
    }
    // Sizes whose row length or pixel memory would not fit in 31 bits are refused like a
    // non-positive size: nothing changes.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    const std::int64_t rowBytes = platform::DibRowBytes(Width, 24);
    if (rowBytes > kLimit || rowBytes * Height > kLimit) {
        return false;
    }

    DisposeResource();
    stride_ = static_cast<std::int32_t>(rowBytes);

    const platform::BITMAPINFO info = platform::DibInfo(Width, Height, 24);

    const platform::HDC screen = platform::GetDC(0);
    hdc_ = platform::CreateCompatibleDC(screen);
    platform::ReleaseDC(0, screen);
    if (hdc_ == 0) {
        // Without a memory context no bitmap is made: one could be selected nowhere, and
        // DisposeResource, which starts from the context, would never give it back.
        return false;
    }

    void* bits = nullptr;
    handle_ = platform::CreateDIBSection(hdc_, &info, platform::DIB_RGB_COLORS, &bits, 0, 0);
    dibBits_ = static_cast<std::uint8_t*>(bits);
    if (handle_ == 0) {
        return false;
    }
    oldBitmap_ = platform::SelectObject(hdc_, handle_);
    height_ = Height;
    width_ = Width;
    return true;
}

bool Cimage::OutPut(platform::HDC OutDC, std::int32_t X, std::int32_t Y, std::int32_t Width,
                    std::int32_t Height, std::int32_t SrcX, std::int32_t SrcY,
                    std::uint32_t dwRop) {
    const std::int32_t w = Width == 0 ? width_ : Width;
    const std::int32_t h = Height == 0 ? height_ : Height;
    return platform::BitBlt(OutDC, X, Y, w, h, hdc_, SrcX, SrcY, dwRop);
}

void Cimage::DisposeResource() {
    if (hdc_ == 0) {
        return;
    }
    platform::SelectObject(hdc_, oldBitmap_);
    platform::DeleteDC(hdc_);
    platform::DeleteObject(handle_);
    width_ = 0;
    height_ = 0;
    handle_ = 0;
    oldBitmap_ = 0;
    dibBits_ = nullptr;
    hdc_ = 0;
}

bool Cimage::Quorblend(std::int32_t& RadiusX, std::int32_t& RadiusY) {
    RadiusX = std::clamp(RadiusX, quorblend::kMinRadius, quorblend::kMaxRadius);
    RadiusY = std::clamp(RadiusY, quorblend::kMinRadius, quorblend::kMaxRadius);
    if (handle_ == 0) {
        return false;  // no picture to blur
    }
    // Every window reads the picture as it was when the call began (see quorblend/quorblend.h).
    // The buffer and the radii always pass the library's checks; only memory can be lacking,
    // which is reported as everywhere else in the program.
    const quorblend::ImageView view{dibBits_, width_, height_, stride_, 3};
    if (quorblend::BoxBlur(view, RadiusX, RadiusY) != quorblend::Status::kOk) {
        throw std::bad_alloc();
    }
    return false;
}

bool Cimage::Quorblend(std::int32_t& RadiusX) {
    std::int32_t radiusY = kOmittedRadius;
    return Quorblend(RadiusX, radiusY);
}

bool Cimage::Quorblend() {
    std::int32_t radiusX = kOmittedRadius;
    std::int32_t radiusY = kOmittedRadius;
    return Quorblend(radiusX, radiusY);
}
