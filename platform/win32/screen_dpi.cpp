/*
 * Reads the screen's logical dots per inch through a device context held just for the two queries,
 * and converts each axis to twips per pixel.
 */
#include "platform/win32/screen_dpi.h"

#include "platform/units.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace platform::win32 {

TwipsPerPixel ScreenTwipsPerPixel() {
    const ::HDC screen = ::GetDC(nullptr);
    int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
    int dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // Each axis falls back by itself, so the conversion gets a positive number.
    if (dpiX <= 0) {
        dpiX = 96;
    }
    if (dpiY <= 0) {
        dpiY = 96;
    }
    return {platform::TwipsPerPixelAt(dpiX), platform::TwipsPerPixelAt(dpiY)};
}

}  // namespace platform::win32
