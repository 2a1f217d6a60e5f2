// Named values of the run time's properties and event arguments.
#pragma once

#include <cstdint>

namespace forms {

// ScaleMode: the unit of a picture box's inner coordinates, and of its children's positions.
inline constexpr int vbTwips = 1;
inline constexpr int vbPixels = 3;

// BorderStyle of a picture box.
inline constexpr int vbBSNone = 0;
inline constexpr int vbFixedSingle = 1;  // the sunken 3-D border, 2 pixels each side

// StartUpPosition of a window.
inline constexpr int vbStartUpManual = 0;  // at the position its design gives
inline constexpr int vbStartUpOwner = 1;   // centred; a start-up window has no owner
inline constexpr int vbStartUpScreen = 2;  // centred on the screen
inline constexpr int vbStartUpWindowsDefault = 3;

// The Button bit set of the mouse events.
inline constexpr std::int16_t vbLeftButton = 1;
inline constexpr std::int16_t vbRightButton = 2;
inline constexpr std::int16_t vbMiddleButton = 4;

// The Shift bit set of the mouse events.
inline constexpr std::int16_t vbShiftMask = 1;
inline constexpr std::int16_t vbCtrlMask = 2;
inline constexpr std::int16_t vbAltMask = 4;

}  // namespace forms
