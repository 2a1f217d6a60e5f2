// What the Win32 forms run time shares between its files: the window classes, the link from a
// window to the object behind it, text conversions for the wide functions, and the control
// base that receives its notifications.
//
// It brings in <windows.h> (platform/win32/win32_api.h): include it after the project's headers.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "forms/control.h"
#include "forms/error_report.h"
#include "forms/texts.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace forms::win32 {

// forms::String is UTF-16, as the wide functions' texts are.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
inline std::wstring Wide(const String& text) {
    return std::wstring(text.begin(), text.end());
}
inline String FromWide(const wchar_t* text, std::size_t length) {
    return String(reinterpret_cast<const char16_t*>(text), length);
}
// The text of a window (its caption).
String WindowText(HWND hwnd);

HINSTANCE Instance();
// A visible child window of the system's class `windowClass` in `bounds`, in the control font.
// Throws platform::Error when the system refuses.
HWND CreateChild(const wchar_t* windowClass, DWORD style, HWND parent, RECT bounds);
// The font of every control: the system's default for user-interface texts (a stock object,
// never deleted).
HFONT ControlFont();

// A control made of a window: the window it is, and what it does with the notifications its
// parent receives for it (WM_COMMAND, WM_HSCROLL). The window's GWLP_USERDATA points here.
class Win32Control {
  public:
    virtual ~Win32Control() = default;
    HWND Window() const { return hwnd_; }
    virtual void OnCommand(WORD /*code*/) {}
    // `position`: the 16-bit thumb position that comes with SB_THUMBTRACK and SB_THUMBPOSITION.
    virtual void OnHScroll(WORD /*request*/, short /*position*/) {}
    // Whether the control takes the keyboard focus (labels do not).
    virtual bool TakesFocus() const { return true; }

    static Win32Control* Of(HWND hwnd);

  protected:
    void Attach(HWND hwnd);
    HWND hwnd_ = nullptr;
};

// What the form's and the picture boxes' window procedures do alike for their children:
// notifications to the control they come from, the background of labels. True when `message`
// was one of them; *result is then the answer.
bool HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Runs `body`, which may raise events, inside a window procedure: an error that escapes it is
// reported (error_report.h) and never reaches the system's code.
template <class Body>
LRESULT Guarded(Body&& body) {
    try {
        return body();
    } catch (...) {
        ReportUncaughtError(std::current_exception());
        return 0;
    }
}

// What the message loop does with a message before it is dispatched, for the keyboard: Enter
// on a focused command button clicks it, Tab moves between the controls of `form`. True when
// the message has been handled.
bool HandleBeforeDispatch(HWND form, MSG& msg);

// The names of the run time's window classes, registered on first use.
const wchar_t* FormClass();
const wchar_t* PictureBoxClass();

}  // namespace forms::win32
