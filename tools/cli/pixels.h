// The pixels that the tool blurs: grey as grey, colour as colour, colour with alpha
// premultiplied, through the library's blur; and the image written from them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>

#include <cstdint>

namespace cli {

// A picture ready for the blur: Format_Grayscale8 (1 byte a pixel), Format_RGB888 (3) or
// Format_ARGB32_Premultiplied (4, blue, green, red, alpha in memory).
struct Working {
    QImage image;
    int bytesPerPixel = 3;
};

// A decoded picture as the blur takes it: grey when every pixel is grey and opaque, with alpha
// when some pixel is not opaque, else colour. A colour picture's bytes are those that the
// window's image buffer holds. The resolution goes along; the colour profile and the texts do
// not. An image that memory cannot hold throws std::bad_alloc.
Working Prepare(QImage decoded);

// Turns the picture as `orientation` says (mirrored, flipped, then turned a quarter clockwise),
// its resolution turned with it.
void Orient(Working& picture, QImageIOHandler::Transformations orientation);

// Blurs in place with radii clamped to the library's range (0 counts as 1), on up to `threads`
// threads (0: all that the processor runs); the radii come back as the blur took them, and the
// milliseconds the blur alone took are returned. Throws std::bad_alloc when memory or a thread
// is lacking.
double Blur(Working& picture, std::int32_t& radiusX, std::int32_t& radiusY, int threads);

// True for the image writer's formats that keep an alpha channel.
bool HoldsAlpha(const QByteArray& format);

// The image to write in `format`: the blurred picture as it is, or, where a picture with alpha
// goes into a format without it, its colour over black (the window's way with transparency).
QImage ForOutput(const Working& picture, const QByteArray& format);

}  // namespace cli
