// Where a control lives: on the window itself, or in the inner area of a picture box.
#pragma once

class QWidget;

namespace forms::qt {

// The widget that a control with the given parent goes into: a picture box's inner area for a
// picture box, the parent itself otherwise.
QWidget* ContainerArea(QWidget* parent);

}  // namespace forms::qt
