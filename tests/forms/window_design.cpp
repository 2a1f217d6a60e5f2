// Kept apart from the cases: the window's header declares the program's image buffer, some of
// whose names (SRCCOPY) the system's headers, which some cases include, define as macros.
#include "tests/forms/window_design.h"

#include <string_view>
#include <vector>

#include "window/main_window.h"

namespace formstest {

const forms::FormDesign& WindowDesign() {
    static const std::vector<forms::ControlDesign> controls = [] {
        const auto stored = FrmTest::Design().controls;
        std::vector<forms::ControlDesign> copied(stored.begin(), stored.end());
        for (forms::ControlDesign& control : copied) {
            if (!std::string_view(control.picture).empty()) {
                control.picture = QUORBLEND_TEST_DATA "/bmpsuite/g/rgb24.bmp";
            }
        }
        return copied;
    }();
    static const forms::FormDesign design = [] {
        forms::FormDesign copied = FrmTest::Design();
        copied.icon = QUORBLEND_TEST_DATA "/pictures/transparent-two-frames.gif";
        copied.controls = controls;
        return copied;
    }();
    return design;
}

}  // namespace formstest
