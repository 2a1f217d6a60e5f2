#include "forms/win32/hscrollbar.h"

#include <algorithm>

namespace forms::win32 {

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
