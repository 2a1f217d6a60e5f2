// Lengths in the units the program meets, and the one place that converts between them: twips
// (1/1440 inch: the window's design, Screen's TwipsPerPixel), HIMETRIC (1/100 mm, 2540 to the
// inch: a picture's size) and screen pixels, at the screen's twips per pixel. Every port and
// the image buffer convert through these.
#pragma once

#include <cmath>
#include <cstdint>

namespace platform {

inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kHimetricPerInch = 2540.0;

// The twips per pixel of a screen of `dotsPerInch` logical dots per inch.
inline float TwipsPerPixelAt(double dotsPerInch) {
    return static_cast<float>(kTwipsPerInch / dotsPerInch);
}

// A HIMETRIC length as screen pixels at `twipsPerPixel`, unrounded: HIMETRIC -> twips ->
// pixels. Exact in its first step for every 32-bit length.
inline double HimetricToPixels(double himetric, float twipsPerPixel) {
    return himetric * kTwipsPerInch / kHimetricPerInch / twipsPerPixel;
}

// The HIMETRIC length of `pixels` screen pixels at `twipsPerPixel`, rounded to nearest: the
// length that converts back to the same number of pixels. In 64 bits; the caller decides
// whether it fits a picture's 32-bit size.
inline std::int64_t PixelsToHimetric(std::int64_t pixels, float twipsPerPixel) {
    // pixels * 2540 / dots per inch, where dots per inch = 1440 / twips per pixel.
    return std::llround(static_cast<double>(pixels) * kHimetricPerInch * twipsPerPixel /
                        kTwipsPerInch);
}

}  // namespace platform
