// The primary screen's resolution on Qt; the rest of Screen is forms/screen.cpp.
#include "forms/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace forms {

void Screen::ReadPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;  // no screen at all: keep 96 dots per inch
    }
    SetTwipsPerPixel(static_cast<float>(1440.0 / screen->logicalDotsPerInchX()),
                     static_cast<float>(1440.0 / screen->logicalDotsPerInchY()));
}

}  // namespace forms
