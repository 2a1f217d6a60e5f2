// The message boxes on Win32: the report of an uncaught error (forms/common/error_report.cpp)
// and MsgBox's box (forms/common/msg_box.cpp).
#include <string>

#include "forms/port.h"
#include "forms/win32/form_window.h"
#include "forms/win32/widgets.h"

namespace forms::port {

// The program's name, as its executable file is called.
String ErrorReportTitle() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    if (const std::size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos) {
        name.resize(dot);
    }
    return win32::FromWide(name.data(), name.size());
}

void ShowErrorReportBox(const String& title, const String& text) {
    ::MessageBoxW(::GetActiveWindow(), win32::Wide(text).c_str(), win32::Wide(title).c_str(),
                  MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void ShowMessageBox(const Form* Owner, const String& Prompt, const String& Title) {
    const HWND owner = Owner != nullptr ? Owner->Implementation().hwnd : nullptr;
    ::MessageBoxW(owner, win32::Wide(Prompt).c_str(), win32::Wide(Title).c_str(),
                  MB_OK | MB_ICONWARNING | (owner == nullptr ? MB_TASKMODAL : 0));
}

}  // namespace forms::port
