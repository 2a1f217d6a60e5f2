#include "forms/win32/label.h"

#include <algorithm>
#include <string>

#include "platform/gdi.h"

namespace forms::win32 {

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

}  // namespace forms::win32
