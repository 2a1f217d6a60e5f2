// The label over the system's STATIC control.
#pragma once

#include "forms/label.h"
#include "forms/win32/widgets.h"

namespace forms::win32 {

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

}  // namespace forms::win32
