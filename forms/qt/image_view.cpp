/*
 * Lends a persistent image's pixels to Qt without copying them, and fills in their fourth bytes.
 */
#include "forms/qt/image_view.h"

#include "platform/common/bitmap_view.h"

namespace forms::qt {

void MakeOpaque(const PersistentImage& image, QRect area) {
    const platform::BitmapView& view = image.Pixels();
    const QRect clipped = area.intersected(QRect(0, 0, view.width, view.height));
    // QRect's bottom() is the last row inside it, hence <=; an empty intersection has bottom above
    // top and skips the loop.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        std::uint8_t* pixel = view.Row(y) + 4 * clipped.left();
        for (int x = 0; x < clipped.width(); ++x, pixel += 4) {
            pixel[3] = 0xFF;
        }
    }
}

QImage ViewOf(const PersistentImage& image) {
    if (image.IsEmpty()) {
        return QImage();
    }
    const platform::BitmapView& view = image.Pixels();
    return QImage(view.bits, view.width, view.height, view.stride, QImage::Format_RGB32);
}

}  // namespace forms::qt
