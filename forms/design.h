// A window's stored design: the window's own properties and a table of its controls.
#pragma once

#include <cstdint>
#include <span>

#include "forms/constants.h"

namespace forms {

enum class ControlKind { CommandButton, Label, HScrollBar, PictureBox };

// One control. Positions and sizes are in twips, relative to the inner area of the parent (the
// window, or a picture box named by `parent`); a parent comes before its children in the
// table. Texts are UTF-8. A property that does not belong to the control's kind is ignored.
struct ControlDesign {
    ControlKind kind;
    const char* name;
    const char* parent = "";  // "" is the window
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int tabIndex = 0;  // the place in the keyboard focus order

    const char* caption = "";  // command button, label
    bool autoSize = false;     // label, picture box
    std::int16_t min = 0;      // scroll bar
    std::int16_t max = 32767;
    std::int16_t value = 0;
    int scaleMode = kTwips;                // picture box
    bool autoRedraw = false;               // picture box
    int borderStyle = kBorderFixedSingle;  // picture box
    const char* picture = "";              // picture box: the picture file (a resource path serves)
};

struct FormDesign {
    const char* name;
    const char* caption = "";
    int left = 0;  // twips; used with kStartUpManual only
    int top = 0;
    int clientWidth = 0;  // twips: the size of the window's inner area
    int clientHeight = 0;
    int startUpPosition = kStartUpDefault;
    const char* icon = "";  // an image file (a resource path serves); "" keeps the default
    std::span<const ControlDesign> controls;
};

}  // namespace forms
