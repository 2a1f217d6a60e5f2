// Window handles: the 32-bit numbers by which code below the forms layer (the open-file dialog
// function, say) names a window. The forms layer registers each of its windows here; this
// layer only keeps the number and an opaque pointer to the toolkit's window object.
#pragma once

#include "platform/gdi.h"

namespace platform {

// A new nonzero handle for `window` (never null).
HWND RegisterWindow(void* window);
// Forgets the handle; unknown handles are ignored.
void UnregisterWindow(HWND hwnd);
// The window object behind `hwnd`, or null when there is none.
void* WindowObject(HWND hwnd);

// The program's instance handle, as the application object reports it.
HANDLE InstanceHandle();

}  // namespace platform
