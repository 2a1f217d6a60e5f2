// Window handles on Linux: the 32-bit numbers by which code below the forms layer (the open-file
// dialog, say) names a window. The forms run time registers each of its windows here, and the
// dialog finds its owner's widget again.
#pragma once

#include "platform/gdi.h"

class QWidget;

namespace platform::qt {

// A new nonzero handle for `window` (never null).
platform::HWND RegisterWindow(QWidget* window);
// Forgets the handle; unknown handles are ignored.
void UnregisterWindow(platform::HWND hwnd);
// The widget behind `hwnd`, or null when there is none.
QWidget* WindowObject(platform::HWND hwnd);

}  // namespace platform::qt
