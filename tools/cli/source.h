// A picture as the tool reads it: its decoded image, and what the file says around the pixels.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QString>

namespace cli {

struct Source {
    QImage image;  // as decoded, the orientation not applied
    // The file's bytes from its start, for its metadata: the whole file up to kSourceBytes.
    QByteArray bytes;
    QByteArray format;  // the reader's name of the file's format: "jpeg", "png", …
    // How the pixels must be turned to look as they should (the EXIF orientation).
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;
    bool incomplete = false;  // a JPEG whose data ends before the picture does
};

// How much of a file is kept for its metadata: the EXIF block and colour profile of a JPEG lie
// at its start.
inline constexpr qint64 kSourceBytes = qint64{64} << 20;

// Reads a file, or standard input for "-", with the window's picture loader. Throws
// cli::Failure (kInput).
Source ReadSource(const QString& path);

// The pixels' width and height from the file's header, without decoding; an empty size when the
// header does not say.
QSize AnnouncedSize(const QString& path);

// True when the JPEG in `bytes` ends before its end-of-picture marker: the decoder then fills
// the rest of the picture itself.
bool JpegCutShort(const QByteArray& bytes);

}  // namespace cli
