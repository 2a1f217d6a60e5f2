// The program's window as the forms tests build it, on every port: the window's own stored
// design, with a small picture of the test data (127 x 64 pixels) in place of the photograph and
// an icon of the test data, so that the cases hold whatever the program's resources are.
#pragma once

#include "forms/design.h"

namespace formstest {

const forms::FormDesign& WindowDesign();

}  // namespace formstest
