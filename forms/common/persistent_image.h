// The persistent image of a picture box, on every port: a 32-bit, top-down DIB section kept
// selected into a memory device context of its own (platform::MemoryBitmap), both made through
// the platform layer and so counted with its live objects. Anything may draw into it through
// Hdc(); the box copies it to the screen.
#pragma once

#include <cstdint>

#include "platform/common/bitmap_view.h"
#include "platform/common/memory_bitmap.h"
#include "platform/gdi.h"

namespace forms {

class PersistentImage {
  public:
    PersistentImage() = default;
    PersistentImage(const PersistentImage&) = delete;
    PersistentImage& operator=(const PersistentImage&) = delete;

    // A new image of the given size (at least 1 x 1), every pixel the 32 bits `pixel`. Throws
    // platform::Error when the bitmap cannot be had.
    void Begin(int width, int height, std::uint32_t pixel);
    // A new size that keeps the pixels the two sizes share; new pixels are `pixel`. Nothing
    // without an image.
    void Resize(int width, int height, std::uint32_t pixel);
    // Gives the device context and the bitmap back. Harmless when there are none.
    void Release();

    bool IsEmpty() const { return !bitmap_.Created(); }
    int Width() const { return bitmap_.View().width; }
    int Height() const { return bitmap_.View().height; }
    platform::HDC Hdc() const { return bitmap_.Dc(); }
    // The image's memory and layout; all zero without an image.
    const platform::BitmapView& Pixels() const { return bitmap_.View(); }

  private:
    platform::MemoryBitmap bitmap_;
};

}  // namespace forms
