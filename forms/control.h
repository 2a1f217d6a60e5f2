// What every control of a form is: the form finds its controls by name as ControlBase and hands
// them out as their own kind (Form::Control<T>).
#pragma once

namespace forms {

class ControlBase {
  public:
    ControlBase(const ControlBase&) = delete;
    ControlBase& operator=(const ControlBase&) = delete;
    virtual ~ControlBase() = default;

  protected:
    ControlBase() = default;
};

}  // namespace forms
