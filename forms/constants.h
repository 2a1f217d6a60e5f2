// Named values of the run time's properties and event arguments.
#pragma once

#include <cstdint>

namespace forms {

// ScaleMode: the unit of a picture box's inner coordinates, and of its children's positions.
inline constexpr int kTwips = 1;
inline constexpr int kPixels = 3;

// BorderStyle of a picture box.
inline constexpr int kBorderNone = 0;
inline constexpr int kBorderFixedSingle = 1;  // the sunken 3-D border, 2 pixels each side

// StartUpPosition of a window.
inline constexpr int kStartUpManual = 0;   // at the position its design gives
inline constexpr int kStartUpOwner = 1;    // centred; a start-up window has no owner
inline constexpr int kStartUpScreen = 2;   // centred on the screen
inline constexpr int kStartUpDefault = 3;  // where the window system puts it

// The Button bit set of the mouse events.
inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;

// The Shift bit set of the mouse events.
inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

}  // namespace forms
