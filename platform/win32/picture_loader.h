// The picture loader on Windows: a picture file as the system's picture object.
#pragma once

#include <string>

#include "platform/picture.h"

namespace platform::win32 {

// Reads a BMP, JPEG or GIF file (of a GIF its first frame), with transparency where the file
// has it; a resource path of the program (":/...", RCDATA named as the rest) serves as well. The
// file is shared for reading, writing and deletion while it is read. Its HIMETRIC size is the one
// that converts back to its own pixel size on this screen. Throws platform::Error, naming the
// file, when the file does not exist, is not a regular file, cannot be read, holds no picture
// that can be decoded, holds one too large to load, or has a structure that the picture-file
// checks refuse (platform::StructureRefusal), as the Linux loader does.
platform::PicturePtr LoadPicture(const std::wstring& fileName);

}  // namespace platform::win32
