// A command button. Click comes from the left mouse button, and from Space or Enter (without
// Shift or Ctrl; a key held down clicks once) while it has the focus.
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
