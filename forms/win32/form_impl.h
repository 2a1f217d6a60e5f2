// The Win32 side of a form: its top-level window and its controls.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "forms/design.h"
#include "forms/form.h"
#include "forms/win32/win32_forms.h"

namespace forms {

class Form::Impl {
  public:
    Impl(Form& form, const FormDesign& design);
    ~Impl();

    Form& form;
    HWND hwnd = nullptr;
    std::map<std::string, std::unique_ptr<ControlBase>, std::less<>> controls;
    platform::PicturePtr icon;
    int startUpPosition = kStartUpDefault;
    POINT designPosition{};
    // The first control in the tab order that takes the focus, and the one that had it when
    // the window was last deactivated.
    HWND firstFocus = nullptr;
    HWND lastFocus = nullptr;
    // Called when the window is gone (WM_DESTROY); Run() ends the message loop there.
    std::function<void()> closed;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    void CreateControls(std::span<const ControlDesign> designs);
    ControlBase* CreateControl(const ControlDesign& design);
    void SetTabOrder(std::span<const ControlDesign> designs);
};

namespace win32 {

LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win32
}  // namespace forms
