// LoadPicture on Windows: the loader of the Windows port, platform/win32/picture_loader.
#include "forms/load_picture.h"

#include "platform/win32/picture_loader.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "forms/win32/widgets.h"

namespace forms {

platform::PicturePtr LoadPicture(const String& FileName) {
    return platform::win32::LoadPicture(win32::Wide(FileName));
}

}  // namespace forms
