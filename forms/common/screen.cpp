// The screen's values, kept by the platform layer; the primary screen's are the port's to read
// (port::PrimaryScreenTwipsPerPixel).
#include "forms/screen.h"

#include <cmath>

#include "forms/port.h"
#include "platform/instance.h"
#include "platform/screen_metrics.h"

namespace forms {

void Screen::ReadPrimaryScreen() {
    if (const std::optional<port::TwipsPerPixel> twips = port::PrimaryScreenTwipsPerPixel()) {
        SetTwipsPerPixel(twips->x, twips->y);
    }
}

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
