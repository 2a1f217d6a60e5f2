// A DIB section selected into a memory device context, given back when the surface goes, for
// tests that draw into a bitmap and read the result.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/gdi.h"

namespace testsupport {

class DibSurface {
  public:
    // Rows top-down, or bottom-up when `bottomUp`; every byte starts as `fill`.
    DibSurface(int width, int height, int bitsPerPixel, std::uint8_t fill = 0,
               bool bottomUp = false) {
        dc_ = platform::CreateCompatibleDC(0);
        platform::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(platform::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = bottomUp ? height : -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<std::uint16_t>(bitsPerPixel);
        info.bmiHeader.biCompression = platform::BI_RGB;
        void* bits = nullptr;
        bitmap_ = platform::CreateDIBSection(dc_, &info, platform::DIB_RGB_COLORS, &bits, 0, 0);
        old_ = platform::SelectObject(dc_, bitmap_);
        platform::SelectedBitmap(dc_, view_);
        std::memset(bits, fill, static_cast<std::size_t>(view_.stride) * height);
    }
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;
    ~DibSurface() {
        platform::SelectObject(dc_, old_);
        platform::DeleteDC(dc_);
        platform::DeleteObject(bitmap_);
    }

    platform::HDC Dc() const { return dc_; }
    // The bytes of pixel (x, y), y counted from the top.
    std::uint8_t* At(int x, int y) const { return view_.Row(y) + x * (view_.bitsPerPixel / 8); }

  private:
    platform::HDC dc_ = 0;
    platform::HBITMAP bitmap_ = 0;
    platform::HGDIOBJ old_ = 0;
    platform::BitmapView view_;
};

}  // namespace testsupport
