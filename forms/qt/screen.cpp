// The primary screen's resolution on Qt; the rest of Screen is forms/screen.cpp.
#include "forms/screen.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/units.h"

namespace forms {

void Screen::ReadPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;  // no screen at all: keep 96 dots per inch
    }
    SetTwipsPerPixel(platform::TwipsPerPixelAt(screen->logicalDotsPerInchX()),
                     platform::TwipsPerPixelAt(screen->logicalDotsPerInchY()));
}

}  // namespace forms
