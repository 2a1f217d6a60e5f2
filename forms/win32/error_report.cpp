// The report of an uncaught error on Win32: the platform's side of forms/error_report.cpp.
#include <string>

#include "forms/shared.h"
#include "forms/win32/widgets.h"

namespace forms::shared {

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

void QuitMessageLoop(int exitCode) {
    ::PostQuitMessage(exitCode);
}

}  // namespace forms::shared
