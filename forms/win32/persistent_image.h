// The persistent image of a picture box: a 32-bit, top-down DIB section kept selected into a
// memory device context of its own, both made through the platform layer (and so counted with
// its live objects). Anything may draw into it through Hdc(); the box copies it to the screen.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

namespace forms::win32 {

class PersistentImage {
  public:
    PersistentImage() = default;
    PersistentImage(const PersistentImage&) = delete;
    PersistentImage& operator=(const PersistentImage&) = delete;
    ~PersistentImage() { Release(); }

    // A new image of the given size (at least 1 x 1), every pixel `background` (0x00RRGGBB).
    // Throws platform::Error when the bitmap cannot be had.
    void Begin(int width, int height, std::uint32_t background);
    // A new size that keeps the pixels the two sizes share; new pixels are `background`.
    void Resize(int width, int height, std::uint32_t background);
    // Gives the device context and the bitmap back. Harmless when there are none.
    void Release();

    bool IsEmpty() const { return bitmap_ == 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    platform::HDC Hdc() const { return dc_; }

  private:
    platform::HDC dc_ = 0;
    platform::HBITMAP bitmap_ = 0;
    platform::HGDIOBJ stock_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace forms::win32
