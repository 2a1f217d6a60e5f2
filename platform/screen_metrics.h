// The screen's resolution as twips (1/1440 inch) per pixel along each axis. It starts at 15
// (96 dots per inch); the forms layer sets the real screen's value at start-up, and tests set
// their own.
#pragma once

namespace platform {

float TwipsPerPixelX();
float TwipsPerPixelY();
void SetTwipsPerPixel(float x, float y);

}  // namespace platform
