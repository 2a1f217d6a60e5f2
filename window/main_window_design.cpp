// The stored design of the program's window: its properties and its controls.
#include "window/main_window.h"

namespace {

using forms::ControlKind;

// Positions and sizes in twips; 15 twips make a pixel at 96 dots per inch.
constexpr forms::ControlDesign kControls[] = {
    {.kind = ControlKind::CommandButton,
     .name = "CmdOpen",
     .left = 240,
     .top = 8880,
     .width = 1335,
     .height = 375,
     .tabIndex = 6,
     .caption = "选择图像"},
    {.kind = ControlKind::CommandButton,
     .name = "CmdBlur",
     .left = 1920,
     .top = 8880,
     .width = 1335,
     .height = 375,
     .tabIndex = 0,
     .caption = "Quorblend"},
    {.kind = ControlKind::Label,
     .name = "Label1",
     .left = 3600,
     .top = 8970,
     .width = 855,
     .height = 375,
     .tabIndex = 1,
     .caption = "模糊半径"},
    {.kind = ControlKind::HScrollBar,
     .name = "Radius",
     .left = 4560,
     .top = 8970,
     .width = 9855,
     .height = 255,
     .tabIndex = 2,
     .min = 1,
     .max = 500,
     .value = 20},
    {.kind = ControlKind::Label,
     .name = "LblRadius",
     .left = 14640,
     .top = 8970,
     .width = 180,
     .height = 180,
     .tabIndex = 3,
     .caption = "20",
     .autoSize = true},
    {.kind = ControlKind::PictureBox,
     .name = "Container",
     .left = 120,
     .top = 120,
     .width = 15105,
     .height = 8535,
     .tabIndex = 4,
     .scaleMode = forms::kPixels},
    // The picture is placed 16 pixels left of and 8 above the frame's inner corner, so the
    // window opens showing the photo from its pixel (16, 8) on.
    {.kind = ControlKind::PictureBox,
     .name = "Pic",
     .parent = "Container",
     .left = -240,
     .top = -120,
     .width = 15360,
     .height = 11520,
     .tabIndex = 5,
     .autoSize = true,
     .scaleMode = forms::kPixels,
     .autoRedraw = true,
     .borderStyle = forms::kBorderNone,
     .picture = ":/builtin-photo.jpg"},
};

constexpr forms::FormDesign kDesign = {
    .name = "FrmTest",
    .caption = "Quorblend",
    .clientWidth = 15480,
    .clientHeight = 9345,
    .startUpPosition = forms::kStartUpScreen,
    .icon = ":/quorblend.ico",
    .controls = kControls,
};

}  // namespace

const forms::FormDesign& FrmTest::Design() {
    return kDesign;
}
