// A label: one line of plain text, which takes no focus. With AutoSize its size follows the
// text while its left and top edges stay.
#pragma once

#include "forms/control.h"
#include "forms/texts.h"

namespace forms {

class Label : public ControlBase {
  public:
    static constexpr const char* kTypeName = "forms::Label";

    virtual String Caption() const = 0;
    virtual void SetCaption(const String& Caption) = 0;
    virtual bool AutoSize() const = 0;
    virtual void SetAutoSize(bool AutoSize) = 0;
};

}  // namespace forms
