// The pictures the tool reads and the images it writes: files, or the standard streams for "-".
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

#include "platform/qt/picture_loader.h"

namespace cli {

// Reads any picture the window can open, with the window's picture loader. Throws
// cli::Failure (kInput).
platform::StdPicturePtr ReadPicture(const QString& path);

// Throws cli::Failure (kOutput) when `path` names what the output must not replace (a device,
// a FIFO or a socket, directly or through symbolic links) or cannot carry (a name that is not
// UTF-8). Asked before any work; WriteImage asks again.
void CheckOutput(const QString& path);

// Writes `image` with Qt's writer for `format` (with `quality` for JPEG). A file is written to
// a temporary beside it and renamed into place once complete, so it is never left half
// written. Throws cli::Failure (kOutput).
void WriteImage(const QImage& image, const QString& path, const QByteArray& format, int quality);

// What writes a file's bytes into the device it is handed; false when it cannot.
using Encoder = std::function<bool(QIODevice&)>;
// The same for the bytes that `encode` writes, to standard output for "-".
void WriteFile(const QString& path, const Encoder& encode);

}  // namespace cli
