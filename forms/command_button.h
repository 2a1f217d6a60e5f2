// A command button. Click comes from the mouse, and from Space or Enter while it has the focus.
#pragma once

#include "forms/control.h"
#include "forms/event.h"
#include "forms/texts.h"

namespace forms {

class CommandButton : public ControlBase {
  public:
    static constexpr const char* kTypeName = "forms::CommandButton";

    virtual String Caption() const = 0;
    virtual void SetCaption(const String& Caption) = 0;

    Event<> Click;
};

}  // namespace forms
