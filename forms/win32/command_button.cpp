/*
 * Wraps a system BUTTON child window: the caption is the window's own text, and its BN_CLICKED
 * notification becomes the Click event.
 */
#include "forms/win32/command_button.h"

namespace forms::win32 {

CommandButton::CommandButton(HWND parent, RECT bounds) {
    Attach(CreateChild(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, parent, bounds));
}

void CommandButton::SetCaption(const String& Caption) {
    ::SetWindowTextW(hwnd_, Wide(Caption).c_str());
}

void CommandButton::OnCommand(WORD code) {
    if (code == BN_CLICKED) {
        Click.Raise();
    }
}

}  // namespace forms::win32
