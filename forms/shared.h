// For the ports of the forms run time, not for the program: the part of the run time that is
// the same on every port is written once, in plain C++ over the interfaces of this folder
// (error_report.cpp, msg_box.cpp, screen.cpp, application.cpp, persistent_image.cpp,
// picture_box_base.cpp, shared.cpp), and compiled into the implementation of the port being
// built. What only the port can do, that part asks of it through the functions of port.h.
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

namespace forms::shared {

// ---- What both ports use.

// What a form keeps alike on every port: its design's start-up position and icon, and its
// controls by name (which the port's windows or its Impl own). Form::Impl derives from it.
struct FormState {
    int startUpPosition = kStartUpDefault;
    platform::PicturePtr icon;
    std::map<std::string, ControlBase*, std::less<>> controls;

    // The control called `name`; null when there is none.
    ControlBase* Find(std::string_view name) const;
};

// A stored design's checks, each throwing platform::Error with the message the user sees: a
// control's name must be given and not be taken already; a `parent` must name a picture box
// that comes before the control; the kind must be known.
void CheckControlName(const ControlDesign& design, bool taken);
[[noreturn]] void ThrowNotAContainer(const ControlDesign& design);
[[noreturn]] void ThrowUnknownKind(const ControlDesign& design);

// The controls of a design in their keyboard focus order: by tab index, equal ones in the
// order of the table.
std::vector<const ControlDesign*> TabOrder(std::span<const ControlDesign> designs);

// Give a new command button, label or scroll bar, already at the design's place and size, the
// rest of its design: the caption; the caption and AutoSize; Min, Max and Value, in that order.
void ApplyDesign(CommandButton& button, const ControlDesign& design);
void ApplyDesign(Label& label, const ControlDesign& design);
void ApplyDesign(HScrollBar& bar, const ControlDesign& design);

// Gives a new picture box, already of the design's size, the rest of its design: border, scale
// mode, Left and Top (in the scale of `container`, the picture box it sits in, null on the
// window), AutoSize, picture and AutoRedraw, in that order.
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

}  // namespace forms::shared
