// A window built from its stored design (design.h): its controls are created and placed at
// twips / TwipsPerPixel, the tab order follows their tab indexes, and Show() puts the window
// where its StartUpPosition says and gives the focus to the first control that takes it.
// Closing the window raises Unload; a handler that sets Cancel keeps it open.
#pragma once

#include <memory>
#include <string>

#include "forms/control.h"
#include "forms/design.h"
#include "forms/event.h"
#include "forms/texts.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/picture.h"

namespace forms {

namespace common {
struct FormState;
}

class Form {
  public:
    // Throws platform::Error for a design it cannot build (an unknown parent, a picture that
    // does not load, a repeated name).
    explicit Form(const FormDesign& design);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    String Caption() const;
    void SetCaption(const String& Caption);
    platform::HWND hWnd() const;
    // The picture of the design's icon; null when the design names none.
    platform::PicturePtr Icon() const;
    int StartUpPosition() const;

    void Show();

    Event<bool&> Unload;

    // The control of the design called `name`; throws platform::Error when there is none of
    // that kind.
    template <class T>
    T* Control(const char* name) const {
        T* control = dynamic_cast<T*>(FindControl(name));
        if (control == nullptr) {
            throw platform::Error(std::string("窗体中没有名为 ") + name + " 的 " + T::kTypeName +
                                  " 控件");
        }
        return control;
    }

    // The platform's side of the window, which only the platform's own code knows.
    class Impl;
    Impl& Implementation() const { return *impl_; }

  private:
    ControlBase* FindControl(const char* name) const;
    // What every port keeps of a form alike (common/shared.h), in its Impl.
    const common::FormState& State() const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace forms
