// The command button, the label and the scroll bar over the system's BUTTON, STATIC and
// SCROLLBAR controls.
#pragma once

#include <cstdint>

#include "forms/command_button.h"
#include "forms/hscrollbar.h"
#include "forms/label.h"
#include "forms/win32/win32_forms.h"

namespace forms::win32 {

// Click from the mouse, and from Space (the control's own) or Enter (the message loop's, see
// application.cpp) while it has the focus.
class CommandButton final : public forms::CommandButton, public Win32Control {
  public:
    CommandButton(HWND parent, RECT bounds);

    String Caption() const override { return WindowText(hwnd_); }
    void SetCaption(const String& Caption) override;

    void OnCommand(WORD code) override;
};

// One line of plain text (SS_LEFTNOWORDWRAP, no & prefix), no focus; with AutoSize its size is
// that of its text in its font, its left and top edges kept.
class Label final : public forms::Label, public Win32Control {
  public:
    Label(HWND parent, RECT bounds);

    String Caption() const override { return WindowText(hwnd_); }
    void SetCaption(const String& Caption) override;
    bool AutoSize() const override { return autoSize_; }
    void SetAutoSize(bool AutoSize) override;
    bool TakesFocus() const override { return false; }

  private:
    void FitText();
    bool autoSize_ = false;
};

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
