// The persistent image of a picture box: a 32-bit, top-down DIB section of our GDI layer kept
// selected into a memory device context of its own. Anything may draw into it through Hdc();
// Qt paints it straight from the same bytes.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QSize>

#include "platform/common/memory_bitmap.h"
#include "platform/gdi.h"

namespace forms::qt {

class PersistentImage {
  public:
    PersistentImage() = default;
    PersistentImage(const PersistentImage&) = delete;
    PersistentImage& operator=(const PersistentImage&) = delete;

    // A new image of the given size (at least 1 x 1), every pixel `background`. Throws
    // platform::Error when the bitmap cannot be had.
    void Begin(QSize size, QRgb background);
    // A new size that keeps the pixels the two sizes share; new pixels are `background`.
    void Resize(QSize size, QRgb background);
    // Gives the device context and the bitmap back. Harmless when there are none.
    void Release();

    bool IsEmpty() const { return !bitmap_.Created(); }
    QSize Size() const { return {bitmap_.View().width, bitmap_.View().height}; }
    platform::HDC Hdc() const { return bitmap_.Dc(); }
    // The image's own bytes as a QImage (Format_RGB32), valid until the image changes size or
    // is released. Before painting from it, MakeOpaque() the part to be painted.
    QImage View() const;
    // GDI drawing leaves the fourth byte of a 32-bit pixel 0, but Qt takes that byte of a
    // Format_RGB32 pixel to be 0xFF and copies it as it stands onto surfaces with alpha. This
    // sets it in `area` (clipped to the image).
    void MakeOpaque(QRect area);

  private:
    platform::MemoryBitmap bitmap_;
};

}  // namespace forms::qt
