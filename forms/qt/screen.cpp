#include "forms/screen.h"

#include <QGuiApplication>
#include <QScreen>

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

void Screen::ReadPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;  // no screen at all: keep 96 dots per inch
    }
    SetTwipsPerPixel(static_cast<float>(1440.0 / screen->logicalDotsPerInchX()),
                     static_cast<float>(1440.0 / screen->logicalDotsPerInchY()));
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
