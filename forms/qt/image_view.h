// The persistent image of a picture box (forms/common/persistent_image.h) as Qt paints it: straight
// from the bitmap's own bytes.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdint>

#include "forms/common/persistent_image.h"

namespace forms::qt {

// A colour of the palette as the image's pixel: Qt's Format_RGB32 takes the fourth byte to be
// 0xFF.
inline std::uint32_t Opaque(QRgb colour) {
    return colour | 0xFF000000u;
}

// The image's own bytes as a QImage (Format_RGB32), valid until the image changes size or is
// released; null without an image. Before painting from it, MakeOpaque() the part to be
// painted.
QImage ViewOf(const PersistentImage& image);

// GDI drawing leaves the fourth byte of a 32-bit pixel 0, but Qt takes that byte of a
// Format_RGB32 pixel to be 0xFF and copies it as it stands onto surfaces with alpha. This sets
// it in `area` (clipped to the image).
void MakeOpaque(const PersistentImage& image, QRect area);

}  // namespace forms::qt
