#include "forms/error_report.h"

#include <string>
#include <utility>

#include "forms/win32/win32_forms.h"

namespace forms {
namespace {

struct Report {
    ErrorBox box;
    bool ending = false;
};

Report& TheReport() {
    static Report r;
    return r;
}

String Reason(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return FromUtf8(e.what());
    } catch (...) {
        return u"未知错误";
    }
}

// The program's name, as its executable file is called.
String ProgramName() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    if (const std::size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos) {
        name.resize(dot);
    }
    return win32::FromWide(name.data(), name.size());
}

void ShowMessageBox(const String& title, const String& text) {
    ::MessageBoxW(::GetActiveWindow(), win32::Wide(text).c_str(), win32::Wide(title).c_str(),
                  MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace

void SetErrorBox(ErrorBox box) {
    TheReport().box = std::move(box);
}

void ReportUncaughtError(std::exception_ptr error) {
    Report& r = TheReport();
    if (r.ending) {
        return;
    }
    r.ending = true;
    // The program ends even when the report cannot be shown (no memory left for its text,
    // say); nothing of it escapes into the window procedure that called this.
    try {
        const String text = u"运行时错误：\n\n" + Reason(std::move(error)) + u"\n\n程序将结束。";
        (r.box ? r.box : ShowMessageBox)(ProgramName(), text);
    } catch (...) {
    }
    ::PostQuitMessage(1);
}

bool Ending() {
    return TheReport().ending;
}

void ClearEnding() {
    TheReport().ending = false;
}

}  // namespace forms
