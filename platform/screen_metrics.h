// The screen's resolution as twips (1/1440 inch) per pixel along each axis. It starts at 15
// (96 dots per inch); the forms layer sets the real screen's value at start-up, and tests set
// their own. A value kept for the program, the same on every platform.
#pragma once

namespace platform {
namespace screen_metrics {

struct TwipsPerPixel {
    float x = 15.0f;
    float y = 15.0f;
};

inline TwipsPerPixel& TheTwipsPerPixel() {
    static TwipsPerPixel t;
    return t;
}

}  // namespace screen_metrics

inline float TwipsPerPixelX() {
    return screen_metrics::TheTwipsPerPixel().x;
}

inline float TwipsPerPixelY() {
    return screen_metrics::TheTwipsPerPixel().y;
}

inline void SetTwipsPerPixel(float x, float y) {
    screen_metrics::TheTwipsPerPixel() = {x, y};
}

}  // namespace platform
