// The screen's values, kept by the platform layer (ReadPrimaryScreen, which asks the system,
// is each platform's own).
#include "forms/screen.h"

#include <cmath>

#include "platform/instance.h"
#include "platform/screen_metrics.h"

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
