// A horizontal scroll bar with a 16-bit Value in Min..Max and small and large change 1: an
// arrow click, a click in the trough (with the left or the middle button, never a jump to the
// pointer) and an arrow or page key each move it by one (Left, Up and Page Up towards Min),
// Home and End to its ends. Change is raised after every change of Value, and for a dragged
// thumb once, when it is released; while the thumb is being dragged Value keeps its old value.
#pragma once

#include <cstdint>

#include "forms/control.h"
#include "forms/event.h"

namespace forms {

class HScrollBar : public ControlBase {
  public:
    static constexpr const char* kTypeName = "forms::HScrollBar";

    virtual std::int16_t Min() const = 0;
    virtual void SetMin(std::int16_t Min) = 0;
    virtual std::int16_t Max() const = 0;
    virtual void SetMax(std::int16_t Max) = 0;
    virtual std::int16_t Value() const = 0;
    // A value outside Min..Max is brought into it.
    virtual void SetValue(std::int16_t Value) = 0;

    Event<> Change;
};

}  // namespace forms
