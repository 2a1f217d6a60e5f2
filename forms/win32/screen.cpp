#include "forms/screen.h"

#include <cmath>

#include "platform/instance.h"
#include "platform/screen_metrics.h"
#include "platform/win32/screen_dpi.h"

namespace forms {

float Screen::TwipsPerPixelX() {
    return platform::TwipsPerPixelX();
}

float Screen::TwipsPerPixelY() {
    return platform::TwipsPerPixelY();
}

void Screen::SetTwipsPerPixel(float x, float y) {
    platform::SetTwipsPerPixel(x, y);
}

void Screen::ReadPrimaryScreen() {
    const platform::win32::TwipsPerPixel twips = platform::win32::ScreenTwipsPerPixel();
    SetTwipsPerPixel(twips.x, twips.y);
}

int Screen::TwipsToPixelsX(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixelX()));
}

int Screen::TwipsToPixelsY(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixelY()));
}

platform::HANDLE App::hInstance() {
    return platform::InstanceHandle();
}

}  // namespace forms
