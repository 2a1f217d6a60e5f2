// The screen's twips per pixel: kept for the program (platform/screen_metrics.h), starting at 96
// dots per inch until the forms layer sets what the system reports (screen_dpi.h).
#include "platform/screen_metrics.h"
#include "platform/win32/screen_dpi.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace platform {
namespace {

win32::TwipsPerPixel& twipsPerPixel() {
    static win32::TwipsPerPixel t{15.0f, 15.0f};
    return t;
}

}  // namespace

float TwipsPerPixelX() {
    return twipsPerPixel().x;
}

float TwipsPerPixelY() {
    return twipsPerPixel().y;
}

void SetTwipsPerPixel(float x, float y) {
    twipsPerPixel() = {x, y};
}

namespace win32 {

TwipsPerPixel ScreenTwipsPerPixel() {
    const ::HDC screen = ::GetDC(nullptr);
    int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
    int dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    if (dpiX <= 0) {
        dpiX = 96;
    }
    if (dpiY <= 0) {
        dpiY = 96;
    }
    return {1440.0f / static_cast<float>(dpiX), 1440.0f / static_cast<float>(dpiY)};
}

}  // namespace win32
}  // namespace platform
