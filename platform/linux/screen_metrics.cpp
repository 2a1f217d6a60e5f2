#include "platform/screen_metrics.h"

namespace platform {
namespace {

struct TwipsPerPixel {
    float x = 15.0f;
    float y = 15.0f;
};

TwipsPerPixel& twipsPerPixel() {
    static TwipsPerPixel t;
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

}  // namespace platform
