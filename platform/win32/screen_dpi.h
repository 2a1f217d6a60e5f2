// The screen's resolution as the system reports it.
#pragma once

namespace platform::win32 {

// Twips (1/1440 inch) per pixel along each axis, from the screen's logical dots per inch
// (LOGPIXELSX, LOGPIXELSY): 15 at 96 dots per inch.
struct TwipsPerPixel {
    float x;
    float y;
};
TwipsPerPixel ScreenTwipsPerPixel();

}  // namespace platform::win32
