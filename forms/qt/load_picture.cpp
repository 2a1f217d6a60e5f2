/*
 * Turns the file name into a Qt string and leaves the loading to the platform's picture loader.
 */
#include "forms/load_picture.h"

#include "forms/qt/strings.h"
#include "platform/qt/picture_loader.h"

namespace forms {

platform::PicturePtr LoadPicture(const String& FileName) {
    return picture_loader::LoadPicture(qt::ToQString(FileName));
}

}  // namespace forms
