#include "forms/application.h"

#include <string>

#include "forms/port.h"
#include "forms/screen.h"
#include "forms/win32/form_window.h"
#include "platform/gdi.h"
#include "platform/win32/ole_picture.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"
// After <windows.h>.
#include <commctrl.h>

namespace forms {
namespace {

// Enter (without Shift or Ctrl) on a command button with the focus clicks it, as Space does;
// the dialog manager would send it to the window as IDOK instead.
bool ClickFocusedButton(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN || ::GetKeyState(VK_SHIFT) < 0 ||
        ::GetKeyState(VK_CONTROL) < 0) {
        return false;
    }
    wchar_t name[16] = {};
    ::GetClassNameW(msg.hwnd, name, 16);
    if (::lstrcmpiW(name, L"Button") != 0 || win32::Win32Control::Of(msg.hwnd) == nullptr) {
        return false;
    }
    if ((msg.lParam & (1 << 30)) == 0) {  // not a repeat of a key held down
        ::SendMessageW(msg.hwnd, BM_CLICK, 0, 0);
    }
    return true;
}

// Tab and Shift+Tab (without Ctrl or Alt) move the focus along the form's tab order.
bool MoveFocusOnTab(HWND form, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || (::GetKeyState(VK_CONTROL) < 0) ||
        (::GetKeyState(VK_MENU) < 0)) {
        return false;
    }
    auto* impl = reinterpret_cast<Form::Impl*>(::GetWindowLongPtrW(form, GWLP_USERDATA));
    if (impl == nullptr || (msg.hwnd != form && !::IsChild(form, msg.hwnd))) {
        return false;
    }
    if (const HWND next = impl->NextInTabOrder(::GetFocus(), ::GetKeyState(VK_SHIFT) < 0)) {
        ::SetFocus(next);
    }
    return true;
}

}  // namespace

namespace win32 {

bool HandleBeforeDispatch(HWND form, MSG& msg) {
    if (ClickFocusedButton(msg) || (::IsWindow(form) && MoveFocusOnTab(form, msg))) {
        return true;
    }
    // The arrow keys to the focused control, and the rest of the dialog manager's keys.
    return ::IsWindow(form) && ::IsDialogMessageW(form, &msg);
}

}  // namespace win32

class Application::Impl {
  public:
    Impl() {
        // The manifest asks for the version 6 common controls; this loads them.
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&controls);
        // The picture object decodes through COM.
        platform::win32::EnsureComOnThisThread();
    }
};

Application::Application(int& /*argc*/, char** /*argv*/) : impl_(std::make_unique<Impl>()) {
    Screen::ReadPrimaryScreen();
}

Application::~Application() = default;

// A Windows program always runs on a desktop, which the system gives it.
bool CheckDisplay(int /*argc*/, char** /*argv*/) {
    return true;
}

namespace port {

int RunMessageLoop(std::unique_ptr<Form> form) {
    // A quit asked for while no loop ran (an error reported before an earlier Run's loop began)
    // is not this loop's: it would end it at once.
    MSG stale{};
    ::PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    // Closing the window ends the message loop; the form object goes after it.
    form->Implementation().closed = [] { ::PostQuitMessage(0); };
    form->Show();
    const HWND window = form->Implementation().hwnd;
    MSG msg{};
    int exitCode = 0;
    for (;;) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            exitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (got == -1) {
            exitCode = 1;
            break;
        }
        if (win32::HandleBeforeDispatch(window, msg)) {
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    form.reset();
    // For a debugger, and for the tests, which read it under Wine (which shows the debug output
    // of OutputDebugStringA, not of the W function): what this program's own GDI
    // calls left alive (every device context and bitmap it makes goes through the platform
    // layer, which counts them).
    const std::string note =
        "Quorblend: " + std::to_string(platform::LiveGdiObjects()) + " GDI objects alive at exit\n";
    ::OutputDebugStringA(note.c_str());
    return exitCode;
}

void QuitMessageLoop(int exitCode) {
    ::PostQuitMessage(exitCode);
}

}  // namespace port

}  // namespace forms
