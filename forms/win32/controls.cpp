#include "forms/win32/controls.h"

#include <algorithm>
#include <string>

#include "platform/error.h"
#include "platform/gdi.h"

namespace forms::win32 {
namespace {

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

}  // namespace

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

Label::Label(HWND parent, RECT bounds) {
    Attach(CreateChild(L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, parent, bounds));
}

void Label::SetCaption(const String& Caption) {
    ::SetWindowTextW(hwnd_, Wide(Caption).c_str());
    FitText();
}

void Label::SetAutoSize(bool AutoSize) {
    autoSize_ = AutoSize;
    FitText();
}

void Label::FitText() {
    if (!autoSize_) {
        return;
    }
    const std::wstring text = Wide(Caption());
    // Through the platform layer, which counts the device context until it is given back.
    const platform::HWND window = platform::win32::FromSystem(hwnd_);
    const platform::HDC handle = platform::GetDC(window);
    const HDC dc = platform::win32::ToSystem<HDC>(handle);
    const HGDIOBJ oldFont = ::SelectObject(dc, ControlFont());
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, oldFont);
    platform::ReleaseDC(window, handle);
    // An empty label keeps the height of a line.
    ::SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, std::max<LONG>(size.cy, metrics.tmHeight),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HScrollBar::HScrollBar(HWND parent, RECT bounds) {
    Attach(CreateChild(L"SCROLLBAR", SBS_HORZ | WS_TABSTOP, parent, bounds));
    ShowRange();
}

void HScrollBar::SetMin(std::int16_t Min) {
    min_ = Min;
    ShowRange();
    Assign(value_);
}

void HScrollBar::SetMax(std::int16_t Max) {
    max_ = Max;
    ShowRange();
    Assign(value_);
}

void HScrollBar::SetValue(std::int16_t Value) {
    Assign(Value);
}

void HScrollBar::ShowRange() {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    info.nMin = std::min(min_, max_);
    info.nMax = std::max(min_, max_);
    info.nPage = 0;
    info.nPos = value_;
    ::SetScrollInfo(hwnd_, SB_CTL, &info, TRUE);
}

void HScrollBar::Assign(int value) {
    const int low = std::min(min_, max_);
    const int high = std::max(min_, max_);
    const auto clamped = static_cast<std::int16_t>(std::clamp(value, low, high));
    const bool changed = clamped != value_;
    value_ = clamped;
    // Shown even when Value stays: the control may have moved its thumb on its own.
    ::SetScrollPos(hwnd_, SB_CTL, value_, TRUE);
    if (changed) {
        Change.Raise();
    }
}

void HScrollBar::OnHScroll(WORD request, short position) {
    switch (request) {
        case SB_LINELEFT:
        case SB_PAGELEFT:
            Assign(value_ - 1);
            break;
        case SB_LINERIGHT:
        case SB_PAGERIGHT:
            Assign(value_ + 1);
            break;
        case SB_LEFT:
            Assign(min_);
            break;
        case SB_RIGHT:
            Assign(max_);
            break;
        case SB_THUMBPOSITION:
            // Where the thumb was released, as the message says: the range is 16-bit, so its
            // 16 bits are the whole position. (The track position of GetScrollInfo is only
            // documented while SB_THUMBTRACK is handled.)
            Assign(position);
            break;
        default:
            break;  // SB_THUMBTRACK: the value stays until the thumb is released
    }
}

}  // namespace forms::win32
