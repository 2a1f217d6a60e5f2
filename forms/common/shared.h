// What the forms run time does alike on every port, for the ports, not for the program: plain
// C++ over the interfaces of forms/, compiled into the port's library. What only a port can do
// it asks of the port through forms/port.h.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/command_button.h"
#include "forms/constants.h"
#include "forms/design.h"
#include "forms/form.h"
#include "forms/hscrollbar.h"
#include "forms/label.h"
#include "forms/picture_box.h"
#include "forms/port.h"
#include "forms/texts.h"
#include "platform/picture.h"

namespace forms::common {

// What a form keeps alike on every port: its design's start-up position and icon, and its
// controls by name (which the port's windows or its Impl own). Form::Impl derives from it.
struct FormState {
    int startUpPosition = kStartUpDefault;
    platform::PicturePtr icon;
    std::map<std::string, ControlBase*, std::less<>> controls;

    // The control called `name`; null when there is none.
    ControlBase* Find(std::string_view name) const;
};

// The controls of a stored design, made for the form whose Impl is `form` and whose state
// (the same object) is `state`, in the order of the table: each checked, made by the port at
// its place and size (port::CreateControl), named in `state`, and given the rest of its design;
// then the keyboard focus order (port::SetTabOrder). Throws platform::Error, with the message
// the user sees, for a name that is empty or taken, a `parent` that is not a picture box before
// the control, a kind that is not known, and what a control's design cannot be given (a
// picture that does not load).
void CreateControls(Form::Impl& form, FormState& state, std::span<const ControlDesign> designs);

// For the port's CreateControl, when `kind` is none of ControlKind's.
[[noreturn]] void ThrowUnknownKind(const char* name);

// The controls of a design in their keyboard focus order: by tab index, equal ones in the
// order of the table.
std::vector<const ControlDesign*> TabOrder(std::span<const ControlDesign> designs);

// Give a new command button, label or scroll bar, already at the design's place and size, the
// rest of its design: the caption; the caption and AutoSize; Min, Max and Value, in that order.
void ApplyDesign(CommandButton& button, const ControlDesign& design);
void ApplyDesign(Label& label, const ControlDesign& design);
void ApplyDesign(HScrollBar& bar, const ControlDesign& design);

// Gives a new picture box, already at the design's place and size, the rest of its design:
// border, scale mode, Left and Top (in the scale of `container`, the picture box it sits in,
// null on the window), AutoSize, picture and AutoRedraw, in that order.
void ApplyPictureBoxDesign(PictureBox& box, const ControlDesign& design,
                           const PictureBox* container);

// A picture box's properties: the values it takes (others throw platform::Error), and its
// units per screen pixel in a scale mode.
void CheckBorderStyle(int borderStyle);
void CheckScaleMode(int scaleMode);
float UnitsPerPixelX(int scaleMode);
float UnitsPerPixelY(int scaleMode);
// A length in the units of `container` (null: the window, in twips) per screen pixel.
float ContainerUnitsPerPixelX(const PictureBox* container);
float ContainerUnitsPerPixelY(const PictureBox* container);
// A position in units as the nearest whole pixel, halves upwards.
int ToPixel(float value, float unitsPerPixel);

}  // namespace forms::common
