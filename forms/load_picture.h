// LoadPicture: a picture file as a picture object of the platform.
#pragma once

#include "forms/texts.h"
#include "platform/picture.h"

namespace forms {

// Reads a BMP, JPEG or GIF file (of a GIF its first frame), with transparency where the file
// has it; a resource path of the program (":/...") serves as well. Its HIMETRIC size is the one
// that converts back to its own pixel size on this screen. Throws platform::Error, naming the
// file, when the file does not exist, is not a regular file, cannot be read, holds no picture
// that can be decoded, or holds one too large to load.
platform::PicturePtr LoadPicture(const String& FileName);

}  // namespace forms
