// What Form does alike on every port, over the state its Impl keeps (shared::FormState).
#include "forms/form.h"

#include "forms/shared.h"

namespace forms {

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
