/*
 * Ties windows to the objects behind them and passes on what a parent window is told about its
 * children. Attach stores the object in the window, Of reads it back, and HandleChildMessage uses
 * Of to find the control that a notification names. The window classes are registered when their
 * names are first asked for, so windows must take the name from FormClass or PictureBoxClass.
 */
#include "forms/win32/widgets.h"

#include <string>

#include "forms/win32/form_window.h"
#include "forms/win32/picture_box.h"
#include "platform/error.h"

namespace forms::win32 {

String WindowText(HWND hwnd) {
    const int length = ::GetWindowTextLengthW(hwnd);
    // One more for the terminator. The reported length can exceed the real one, so the count
    // actually copied decides the result.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(hwnd, text.data(), length + 1);
    return FromWide(text.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

HWND CreateChild(const wchar_t* windowClass, DWORD style, HWND parent, RECT bounds) {
    const HWND hwnd =
        ::CreateWindowExW(0, windowClass, L"", WS_CHILD | WS_VISIBLE | style, bounds.left,
                          bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                          parent, nullptr, Instance(), nullptr);
    if (hwnd == nullptr) {
        throw platform::Error("无法创建控件窗口（错误 " + std::to_string(::GetLastError()) + "）");
    }
    ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont()), FALSE);
    return hwnd;
}

HINSTANCE Instance() {
    return ::GetModuleHandleW(nullptr);
}

HFONT ControlFont() {
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

Win32Control* Win32Control::Of(HWND hwnd) {
    return reinterpret_cast<Win32Control*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// `this` is a Win32Control pointer here, the very type Of casts back to. A derived object with
// several bases may start at another address, so its own pointer must not be stored instead.
void Win32Control::Attach(HWND hwnd) {
    hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

bool HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_COMMAND:
            // lParam 0: a menu or an accelerator (IsDialogMessage's IDOK, IDCANCEL), no control.
            if (lParam != 0) {
                // A child without an object behind it is skipped, but its notification still
                // counts as handled.
                if (Win32Control* control = Win32Control::Of(reinterpret_cast<HWND>(lParam))) {
                    control->OnCommand(HIWORD(wParam));
                }
                *result = 0;
                return true;
            }
            return false;
        case WM_HSCROLL:
            if (lParam != 0) {
                if (Win32Control* control = Win32Control::Of(reinterpret_cast<HWND>(lParam))) {
                    // The low word is the request and the high word the position: 0x012C0004 is
                    // SB_THUMBPOSITION at 300.
                    control->OnHScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
                }
                *result = 0;
                return true;
            }
            return false;
        case WM_CTLCOLORSTATIC: {
            // Labels on the face colour of the window or box they are in.
            const HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
            ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
            *result = reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
            // The brush in *result fills the label's background, while the colours set above apply
            // to its text. It belongs to the system and must not be deleted.
            return true;
        }
        default:
            return false;
    }
}

namespace {

ATOM Register(const wchar_t* name, WNDPROC procedure, HICON icon) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof(c);
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = procedure;
    c.hInstance = Instance();
    c.hIcon = icon;
    c.hIconSm = icon;
    c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour may stand in for a brush handle when 1 is added, which keeps colour 0 apart
    // from "no brush".
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszClassName = name;
    const ATOM atom = ::RegisterClassExW(&c);
    if (atom == 0) {
        throw platform::Error("无法注册窗口类（错误 " + std::to_string(::GetLastError()) + "）");
    }
    return atom;
}

}  // namespace

// The static is initialised once. If Register throws, it stays uninitialised and the next call
// tries again.
const wchar_t* FormClass() {
    // The program's icon: group 1 of its resources.
    static const ATOM atom =
        Register(L"QuorblendForm", FormWindowProc, ::LoadIconW(Instance(), MAKEINTRESOURCEW(1)));
    (void)atom;
    return L"QuorblendForm";
}

const wchar_t* PictureBoxClass() {
    static const ATOM atom = Register(L"QuorblendPictureBox", PictureBox::WindowProc, nullptr);
    (void)atom;
    return L"QuorblendPictureBox";
}

}  // namespace forms::win32
