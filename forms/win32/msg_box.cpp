// MsgBox's message box on Win32: the platform's side of forms/msg_box.cpp.
#include "forms/form.h"
#include "forms/shared.h"
#include "forms/win32/form_window.h"

namespace forms::shared {

void ShowMessageBox(const Form* Owner, const String& Prompt, const String& Title) {
    const HWND owner = Owner != nullptr ? Owner->Implementation().hwnd : nullptr;
    ::MessageBoxW(owner, win32::Wide(Prompt).c_str(), win32::Wide(Title).c_str(),
                  MB_OK | MB_ICONWARNING | (owner == nullptr ? MB_TASKMODAL : 0));
}

}  // namespace forms::shared
