// The Win32 side of a form: its top-level window and its controls.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "forms/common/shared.h"
#include "forms/design.h"
#include "forms/form.h"
#include "forms/win32/widgets.h"

namespace forms {

class Form::Impl : public common::FormState {
  public:
    Impl(Form& form, const FormDesign& design);
    ~Impl();

    Form& form;
    HWND hwnd = nullptr;
    // The controls, which FormState names.
    std::vector<std::unique_ptr<ControlBase>> owned;
    POINT designPosition{};
    // The first control in the tab order that takes the focus, and the one that had it when
    // the window was last deactivated.
    HWND firstFocus = nullptr;
    HWND lastFocus = nullptr;
    // The controls that take the focus, in the order of their tab indexes, whatever window
    // holds them: Tab and Shift+Tab walk this list (a picture box's children included).
    std::vector<HWND> tabOrder;
    // Called when the window is gone (WM_DESTROY); Run() ends the message loop there.
    std::function<void()> closed;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // The control after `from` in the tab order (before it when `backwards`) that is visible
    // and enabled, going round at the ends; the first such control when `from` is none of them.
    // Null when no control can take the focus.
    HWND NextInTabOrder(HWND from, bool backwards) const;
};

namespace win32 {

LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win32
}  // namespace forms
