// What the Win32 tests of the forms and of the window share: the system window behind a
// control, and the messages waiting for this thread handled as the program's loop would.
//
// It brings in <windows.h>: include it after the project's headers.
#pragma once

#include "forms/control.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "forms/win32/widgets.h"

namespace testsupport {

inline HWND WindowOf(forms::ControlBase* control) {
    return dynamic_cast<forms::win32::Win32Control*>(control)->Window();
}

inline void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace testsupport
