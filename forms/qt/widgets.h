// The Qt widgets behind the run time's windows and controls, for this platform's own code and
// for tests that drive real widgets. Code above the run time uses the interfaces alone.
#pragma once

#include <QWidget>

#include "forms/form.h"
#include "forms/qt/command_button.h"
#include "forms/qt/form_window.h"
#include "forms/qt/hscrollbar.h"
#include "forms/qt/label.h"
#include "forms/qt/picture_box.h"

namespace forms::qt {

inline QWidget* WidgetOf(const forms::Form& form) {
    return form.Implementation().window.get();
}

inline CommandButton* WidgetOf(forms::CommandButton* control) {
    return dynamic_cast<CommandButton*>(control);
}

inline Label* WidgetOf(forms::Label* control) {
    return dynamic_cast<Label*>(control);
}

inline HScrollBar* WidgetOf(forms::HScrollBar* control) {
    return dynamic_cast<HScrollBar*>(control);
}

inline PictureBox* WidgetOf(forms::PictureBox* control) {
    return dynamic_cast<PictureBox*>(control);
}

// Any control as the widget it is.
inline QWidget* WidgetOf(forms::ControlBase* control) {
    return dynamic_cast<QWidget*>(control);
}

}  // namespace forms::qt
