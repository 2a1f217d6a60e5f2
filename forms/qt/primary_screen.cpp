// The primary screen's resolution on Qt; the rest of Screen is forms/common/screen.cpp.
#include <QGuiApplication>
#include <QScreen>

#include "forms/port.h"
#include "platform/units.h"

namespace forms::port {

std::optional<TwipsPerPixel> PrimaryScreenTwipsPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return std::nullopt;  // no screen at all
    }
    return TwipsPerPixel{platform::TwipsPerPixelAt(screen->logicalDotsPerInchX()),
                         platform::TwipsPerPixelAt(screen->logicalDotsPerInchY())};
}

}  // namespace forms::port
