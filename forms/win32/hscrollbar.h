// The horizontal scroll bar over the system's SCROLLBAR control.
#pragma once

#include <cstdint>

#include "forms/hscrollbar.h"
#include "forms/win32/widgets.h"

namespace forms::win32 {

// A horizontal SCROLLBAR control with small and large change 1. The value is the run time's:
// the control's position follows it. Change after every change of Value; a dragged thumb
// (SB_THUMBTRACK) changes nothing until it is released (SB_THUMBPOSITION).
class HScrollBar final : public forms::HScrollBar, public Win32Control {
  public:
    HScrollBar(HWND parent, RECT bounds);

    std::int16_t Min() const override { return min_; }
    void SetMin(std::int16_t Min) override;
    std::int16_t Max() const override { return max_; }
    void SetMax(std::int16_t Max) override;
    std::int16_t Value() const override { return value_; }
    void SetValue(std::int16_t Value) override;

    void OnHScroll(WORD request, short position) override;

  private:
    // Brings `value` into Min..Max, shows it, and raises Change when Value changed.
    void Assign(int value);
    void ShowRange();

    std::int16_t min_ = 0;
    std::int16_t max_ = 32767;
    std::int16_t value_ = 0;
};

}  // namespace forms::win32
