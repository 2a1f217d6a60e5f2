// The program's window as the forms tests build it, on every port: the layout of its stored
// design, with a small picture of the test data (127 x 64 pixels) and an icon.
#pragma once

#include "forms/design.h"

namespace formstest {

using forms::ControlKind;

inline constexpr forms::ControlDesign kWindowControls[] = {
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
     .picture = QUORBLEND_TEST_DATA "/bmpsuite/g/rgb24.bmp"},
};

inline constexpr forms::FormDesign kWindowDesign = {
    .name = "FrmTest",
    .caption = "Quorblend",
    .clientWidth = 15480,
    .clientHeight = 9345,
    .startUpPosition = forms::kStartUpScreen,
    .icon = QUORBLEND_TEST_DATA "/pictures/transparent-two-frames.gif",
    .controls = kWindowControls};

}  // namespace formstest
