// What Form does alike on every port, over the state its Impl keeps (common::FormState), and the
// one way from a stored design to the controls, which asks the port for each control.
#include "forms/form.h"

#include <string>
#include <vector>

#include "forms/common/shared.h"
#include "forms/port.h"
#include "forms/screen.h"
#include "platform/error.h"

namespace forms {
namespace common {
namespace {

// Names are the keys of state.controls, so a repeated one would replace the entry of an earlier
// control.
void CheckControlName(const ControlDesign& design, bool taken) {
    if (*design.name == '\0' || taken) {
        throw platform::Error(std::string("窗体设计中的控件名“") + design.name + "”为空或重复");
    }
}

// The picture box that `design.parent` names; null for the window.
PictureBox* ContainerOf(const ControlDesign& design, const FormState& state) {
    if (*design.parent == '\0') {
        return nullptr;
    }
    // Find knows only the controls made from earlier designs, so a container has to come before
    // what it holds. An unknown name gives null and a control of another kind fails the cast; both
    // end in the error below.
    auto* container = dynamic_cast<PictureBox*>(state.Find(design.parent));
    if (container == nullptr) {
        throw platform::Error(std::string("控件“") + design.name + "”的容器“" + design.parent +
                              "”不在它之前，或不是图片框");
    }
    return container;
}

port::PixelBounds BoundsOf(const ControlDesign& design) {
    return {Screen::TwipsToPixelsX(design.left), Screen::TwipsToPixelsY(design.top),
            Screen::TwipsToPixelsX(design.width), Screen::TwipsToPixelsY(design.height)};
}

// The casts are to references: a control whose type does not match design.kind throws
// std::bad_cast instead of being used as the wrong type.
void ApplyDesignOf(ControlBase& control, const ControlDesign& design, const PictureBox* container) {
    switch (design.kind) {
        case ControlKind::CommandButton:
            ApplyDesign(dynamic_cast<CommandButton&>(control), design);
            return;
        case ControlKind::Label:
            ApplyDesign(dynamic_cast<Label&>(control), design);
            return;
        case ControlKind::HScrollBar:
            ApplyDesign(dynamic_cast<HScrollBar&>(control), design);
            return;
        case ControlKind::PictureBox:
            ApplyPictureBoxDesign(dynamic_cast<PictureBox&>(control), design, container);
            return;
    }
}

}  // namespace

// Works in two passes, since the tab order can be set only once its controls exist. An error at
// one design leaves the controls made before it in state.
void CreateControls(Form::Impl& form, FormState& state, std::span<const ControlDesign> designs) {
    for (const ControlDesign& d : designs) {
        // Checked before the port is asked, so a refused name creates no control.
        CheckControlName(d, state.Find(d.name) != nullptr);
        PictureBox* container = ContainerOf(d, state);
        ControlBase* control = port::CreateControl(form, d.kind, d.name, container, BoundsOf(d));
        // Entered before the next design is read, which may name this control as its parent or
        // wrongly repeat its name.
        state.controls[d.name] = control;
        ApplyDesignOf(*control, d, container);
    }
    std::vector<ControlBase*> order;
    for (const ControlDesign* d : TabOrder(designs)) {
        // The loop above has entered every design's name, so at() finds each one.
        order.push_back(state.controls.at(d->name));
    }
    port::SetTabOrder(form, order);
}

}  // namespace common

platform::PicturePtr Form::Icon() const {
    return State().icon;
}

int Form::StartUpPosition() const {
    return State().startUpPosition;
}

ControlBase* Form::FindControl(const char* name) const {
    return State().Find(name);
}

}  // namespace forms
