// The primary screen's resolution on Win32; the rest of Screen is forms/screen.cpp.
#include "forms/screen.h"

#include "platform/win32/screen_dpi.h"

namespace forms {

void Screen::ReadPrimaryScreen() {
    const platform::win32::TwipsPerPixel twips = platform::win32::ScreenTwipsPerPixel();
    SetTwipsPerPixel(twips.x, twips.y);
}

}  // namespace forms
