// The screen and the application as the program sees them.
#pragma once

#include "platform/gdi.h"

namespace forms {

class Screen {
  public:
    // Twips (1/1440 inch) per screen pixel: 1440 / the screen's logical dots per inch.
    static float TwipsPerPixelX();
    static float TwipsPerPixelY();
    // Tests set their own screen.
    static void SetTwipsPerPixel(float x, float y);
    // Takes the values of the primary screen, when there is one; the Application does this at
    // start-up.
    static void ReadPrimaryScreen();

    // A length in twips as whole screen pixels, rounded to nearest.
    static int TwipsToPixelsX(double twips);
    static int TwipsToPixelsY(double twips);
};

class App {
  public:
    static platform::HANDLE hInstance();
};

}  // namespace forms
