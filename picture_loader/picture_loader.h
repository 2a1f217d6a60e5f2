// The picture loader: reads a picture file into a picture object of the Linux platform, through
// Qt's image readers. Needs Qt Gui alone.
#pragma once

#include <QString>

#include <cstdint>

#include "platform/linux/std_picture.h"

class QIODevice;

namespace picture_loader {

// The largest picture that is loaded: 64 Mi pixels of 4 bytes. It keeps every bitmap made from
// a picture (the picture box's persistent image, the image buffer) well within the 2^31 - 1
// bytes of a DIB section.
inline constexpr std::int64_t kMaxPictureBytes = std::int64_t{256} * 1024 * 1024;

// Reads a BMP, JPEG or GIF file (of a GIF its first frame), or any other that Qt's image
// readers take, whatever its name says, with transparency where the file has it. A Qt resource
// path (":/...") serves as well. Its HIMETRIC size is the one that converts back to its own
// pixel size on this screen. Throws platform::Error, naming the file, when the file does not
// exist, cannot be read, holds no picture that can be decoded, or holds one too large to load;
// the last is found from the file's header, before any pixel memory is taken.
platform::StdPicturePtr LoadPicture(const QString& fileName);

// Decodes the picture that `device` (open for reading) holds, as LoadPicture does a file's,
// with the same checks and the same errors; `name` stands for the source in their texts.
// Needs Qt Gui alone, no application object: the command-line tool reads standard input
// through it.
platform::StdPicturePtr ReadPicture(QIODevice& device, const QString& name);

}  // namespace picture_loader
