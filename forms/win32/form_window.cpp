/*
 * Backs a form with a Win32 top-level window. The constructor creates the window, ties it to the
 * object through GWLP_USERDATA and then has the design's controls built through the port functions
 * here, which add to the form's owned controls and its tab order. From then on FormWindowProc
 * finds the object again by that user data and hands each message to Handle. The window's life and
 * the object's can end in either order: closing the window leaves the object alive, and destroying
 * the object takes a remaining window with it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "forms/common/shared.h"
#include "forms/error_report.h"
#include "forms/load_picture.h"
#include "forms/port.h"
#include "forms/screen.h"
#include "forms/win32/command_button.h"
#include "forms/win32/form_window.h"
#include "forms/win32/hscrollbar.h"
#include "forms/win32/label.h"
#include "forms/win32/picture_box.h"
#include "platform/error.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace forms {
namespace {

// Both the size calculation and the window creation use these styles; if they differed, the client
// area would not come out at the design's size.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = 0;

// Centred on the screen's work area by the window's outer rectangle.
void CentreOnScreen(HWND hwnd) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT outer{};
    ::GetWindowRect(hwnd, &outer);
    // In a work area from 0 to 1920, a window 800 wide gets its left edge at (1920 - 800) / 2 =
    // 560.
    const LONG width = outer.right - outer.left;
    const LONG height = outer.bottom - outer.top;
    ::SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - width) / 2,
                   work.top + (work.bottom - work.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Form::Impl::Impl(Form& owner, const FormDesign& design) : form(owner) {
    if (*design.icon != '\0') {
        // The window shows the program's own icon (group 1); the design's picture is kept.
        icon = LoadPicture(FromUtf8(design.icon));
    }
    startUpPosition = design.startUpPosition;
    // Only kept here; Show applies it. At 96 dots per inch a pixel is 15 twips, so 1440 twips
    // become 96 pixels.
    designPosition = {Screen::TwipsToPixelsX(design.left), Screen::TwipsToPixelsY(design.top)};
    // The design gives the client area. AdjustWindowRectEx grows the rectangle outwards, which can
    // make left and top negative, so the window's size is taken from the differences.
    RECT outer{0, 0, Screen::TwipsToPixelsX(design.clientWidth),
               Screen::TwipsToPixelsY(design.clientHeight)};
    ::AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
    hwnd = ::CreateWindowExW(
        kFormExStyle, win32::FormClass(), win32::Wide(FromUtf8(design.caption)).c_str(), kFormStyle,
        CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
        nullptr, win32::Instance(), nullptr);
    if (hwnd == nullptr) {
        throw platform::Error("无法创建窗体窗口（错误 " + std::to_string(::GetLastError()) + "）");
    }
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // A constructor that throws gets no destructor call, so the window must be destroyed here
    // before the error goes on.
    try {
        common::CreateControls(*this, *this, design.controls);
    } catch (...) {
        ::DestroyWindow(hwnd);
        throw;
    }
}

// The callback is dropped and the user data cleared before DestroyWindow, because that sends
// WM_DESTROY at once: the dying object must not handle it, nor report a closed window.
Form::Impl::~Impl() {
    closed = nullptr;
    if (::IsWindow(hwnd)) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd);
    }
}

namespace port {

// The form owns the new control; the pointer returned is only a view of it. Without a container
// the control sits directly on the form's window.
ControlBase* CreateControl(Form::Impl& form, ControlKind kind, const char* name,
                           PictureBox* container, PixelBounds bounds) {
    auto* box = dynamic_cast<win32::PictureBox*>(container);
    const HWND parent = box != nullptr ? box->Window() : form.hwnd;
    const RECT r{bounds.left, bounds.top, bounds.left + bounds.width, bounds.top + bounds.height};
    std::unique_ptr<ControlBase> control;
    switch (kind) {
        case ControlKind::CommandButton:
            control = std::make_unique<win32::CommandButton>(parent, r);
            break;
        case ControlKind::Label:
            control = std::make_unique<win32::Label>(parent, r);
            break;
        case ControlKind::HScrollBar:
            control = std::make_unique<win32::HScrollBar>(parent, r);
            break;
        case ControlKind::PictureBox:
            control = std::make_unique<win32::PictureBox>(parent, box, r);
            break;
    }
    // A kind that matches no case above leaves the pointer null.
    if (control == nullptr) {
        common::ThrowUnknownKind(name);
    }
    form.owned.push_back(std::move(control));
    return form.owned.back().get();
}

// The z-order of sibling windows follows the tab indexes, for the dialog manager's arrow keys
// and anything else that walks the windows in order: each control goes after the one before it.
// Tab itself walks tabOrder, into the picture boxes that hold controls, where the dialog manager
// does not go: it either stops at such a box and never enters it, or (WS_EX_CONTROLPARENT)
// enters it and never stops at the box itself.
void SetTabOrder(Form::Impl& form, std::span<ControlBase* const> controls) {
    // Z-order exists only among siblings, so each parent has its own chain. For A, a box, C inside
    // the box and then D, A and C go to the top of their parents, the box after A, and D after the
    // box, not after C.
    std::map<HWND, HWND> previousIn;  // by parent window
    for (ControlBase* c : controls) {
        auto* control = dynamic_cast<win32::Win32Control*>(c);
        const HWND window = control->Window();
        const HWND parent = ::GetParent(window);
        const auto previous = previousIn.find(parent);
        ::SetWindowPos(window, previous == previousIn.end() ? HWND_TOP : previous->second, 0, 0, 0,
                       0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previousIn[parent] = window;
        // Controls such as labels take part in the z-order but are no Tab stops. The list is
        // appended to, so a second call would enter the controls twice.
        if (control->TakesFocus()) {
            form.tabOrder.push_back(window);
        }
    }
    if (!form.tabOrder.empty()) {
        form.firstFocus = form.tabOrder.front();
    }
}

}  // namespace port

// Returns the next visible, enabled control, wrapping round at the ends, or null when there is
// none. The last step comes back to `from` itself, so a lone usable control keeps the focus.
HWND Form::Impl::NextInTabOrder(HWND from, bool backwards) const {
    const auto count = static_cast<std::ptrdiff_t>(tabOrder.size());
    const auto at = std::find(tabOrder.begin(), tabOrder.end(), from);
    // From none of them: the walk starts just before the first (or after the last).
    std::ptrdiff_t index = at == tabOrder.end() ? (backwards ? 0 : -1) : at - tabOrder.begin();
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        // Going back adds count - 1 rather than subtracting 1, since % of a negative number is
        // negative in C++. With three controls, backwards from 0 gives (0 + 2) % 3 = 2, and
        // forwards from -1 gives 0.
        index = (index + (backwards ? count - 1 : 1)) % count;
        const HWND candidate = tabOrder[static_cast<std::size_t>(index)];
        if (::IsWindowVisible(candidate) && ::IsWindowEnabled(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

LRESULT Form::Impl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (win32::HandleChildMessage(message, wParam, lParam, &result)) {
        return result;
    }
    switch (message) {
        // An Unload handler that sets `cancel` keeps the window open. The message must not reach
        // DefWindowProcW, which would destroy the window regardless.
        case WM_CLOSE: {
            bool cancel = false;
            form.Unload.Raise(cancel);
            if (!cancel && !Ending()) {
                ::DestroyWindow(hwnd);
            }
            return 0;
        }
        case WM_DESTROY:
            if (closed) {
                closed();
            }
            return 0;
        // The focus is noted while it is still on the control. The message then goes on to
        // DefWindowProcW, which on activation gives the form's window the focus and so leads to
        // WM_SETFOCUS below.
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                lastFocus = ::GetFocus();
            }
            break;
        case WM_SETFOCUS: {
            // Back to the control that had the focus (after a message box, say).
            const HWND target =
                lastFocus != nullptr && ::IsChild(hwnd, lastFocus) ? lastFocus : firstFocus;
            // With no control to take it, the focus stays on the form's window.
            if (target != nullptr) {
                ::SetFocus(target);
            }
            return 0;
        }
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

namespace win32 {

LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Form::Impl* impl = reinterpret_cast<Form::Impl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages sent during CreateWindowExW arrive before the constructor has stored the pointer,
    // and those of the destructor's DestroyWindow after it was cleared.
    if (impl == nullptr) {
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return Guarded([&] { return impl->Handle(message, wParam, lParam); });
}

}  // namespace win32

// impl_ is still empty while Impl's constructor runs, so nothing called from there may use the
// form's own methods.
Form::Form(const FormDesign& design) : impl_(std::make_unique<Impl>(*this, design)) {}

// Defined here, where Impl is a complete type, as the unique_ptr needs to delete it.
Form::~Form() = default;

String Form::Caption() const {
    return win32::WindowText(impl_->hwnd);
}

void Form::SetCaption(const String& Caption) {
    ::SetWindowTextW(impl_->hwnd, win32::Wide(Caption).c_str());
}

platform::HWND Form::hWnd() const {
    return platform::win32::FromSystem(impl_->hwnd);
}

const common::FormState& Form::State() const {
    return *impl_;
}

void Form::Show() {
    const HWND hwnd = impl_->hwnd;
    const int position = impl_->startUpPosition;
    // The window is created without an owner, so both settings centre it on the screen. The
    // default setting matches neither branch and keeps the place the system chose.
    if (position == kStartUpOwner || position == kStartUpScreen) {
        CentreOnScreen(hwnd);
    } else if (position == kStartUpManual) {
        ::SetWindowPos(hwnd, nullptr, impl_->designPosition.x, impl_->designPosition.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    ::UpdateWindow(hwnd);
    ::SetForegroundWindow(hwnd);
    if (impl_->firstFocus != nullptr) {
        ::SetFocus(impl_->firstFocus);
    }
}

}  // namespace forms
