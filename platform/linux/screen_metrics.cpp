/*
 * Holds one process-wide pair of twips-per-pixel factors, 15 each way until SetTwipsPerPixel
 * replaces both, for the two getters to return.
 */
#include "platform/screen_metrics.h"

namespace platform {
namespace {

struct TwipsPerPixel {
    float x = 15.0f;
    float y = 15.0f;
};

TwipsPerPixel& TheTwipsPerPixel() {
    static TwipsPerPixel t;
    return t;
}

}  // namespace

float TwipsPerPixelX() {
    return TheTwipsPerPixel().x;
}

float TwipsPerPixelY() {
    return TheTwipsPerPixel().y;
}

void SetTwipsPerPixel(float x, float y) {
    TheTwipsPerPixel() = {x, y};
}

}  // namespace platform
