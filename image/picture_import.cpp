// Copying a picture object into the buffer at the picture's size in screen pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "image/cimage.h"
#include "platform/screen_metrics.h"
#include "platform/units.h"

namespace {

// Rounds to the nearest whole number, an exact half to the even neighbour, whatever the
// floating-point environment's rounding mode.
double RoundHalfToEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) {
        return below + 1.0;
    }
    return below;
}

// -value as a 32-bit integer, wrapping like the machine does for the one value whose negation
// does not fit.
std::int32_t Negated(std::int32_t value) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
}

}  // namespace

bool Cimage::LoadPictureFromStdPicture(const platform::IPictureDisp* StdPic) {
    if (StdPic == nullptr) {
        return false;
    }
    const std::int32_t w = HimetricToPixels(StdPic->Width(), true);
    const std::int32_t h = HimetricToPixels(StdPic->Height(), false);
    if (!CreateNewImage(w, h)) {
        return false;
    }
    // The picture's size is read afresh for the call, in this order.
    const std::int32_t ySrc = StdPic->Height();
    const std::int32_t cxSrc = StdPic->Width();
    const std::int32_t cySrc = Negated(StdPic->Height());
    // From the top edge downwards over the whole picture: drawn upright over the whole buffer.
    StdPic->Render(hdc_, 0, 0, w, h, 0, ySrc, cxSrc, cySrc, nullptr);
    return false;
}

std::int32_t Cimage::HimetricToPixels(std::int32_t Himetric, bool Horizontal) {
    const float twipsPerPixel =
        Horizontal ? platform::TwipsPerPixelX() : platform::TwipsPerPixelY();
    // In double, whose product with 1440 is exact for every 32-bit length: none overflows.
    const double pixels = RoundHalfToEven(platform::HimetricToPixels(Himetric, twipsPerPixel));
    if (std::isnan(pixels)) {
        return 0;
    }
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(pixels, kMin, kMax));
}
