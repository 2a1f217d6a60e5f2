// The primary screen's resolution on Win32; the rest of Screen is forms/common/screen.cpp.
#include "forms/port.h"
#include "platform/win32/screen_dpi.h"

namespace forms::port {

std::optional<TwipsPerPixel> PrimaryScreenTwipsPerPixel() {
    const platform::win32::TwipsPerPixel twips = platform::win32::ScreenTwipsPerPixel();
    return TwipsPerPixel{twips.x, twips.y};
}

}  // namespace forms::port
