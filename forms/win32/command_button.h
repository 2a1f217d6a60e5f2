// The command button over the system's BUTTON control.
#pragma once

#include "forms/command_button.h"
#include "forms/win32/widgets.h"

namespace forms::win32 {

// Click from the mouse, and from Space (the control's own) or Enter (the message loop's, see
// application.cpp) while it has the focus.
class CommandButton final : public forms::CommandButton, public Win32Control {
  public:
    CommandButton(HWND parent, RECT bounds);

    String Caption() const override { return WindowText(hwnd_); }
    void SetCaption(const String& Caption) override;

    void OnCommand(WORD code) override;
};

}  // namespace forms::win32
