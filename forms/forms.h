// The forms run time: windows built from a stored design, their controls and events, the
// screen and the application. Interfaces only: each port implements them, forms/qt over Qt 6
// Widgets and forms/win32 over Win32 (forms/port.h says what a port supplies).
//
// A window is a Form built from its design: the window's properties and a table of controls
// with positions in twips. It finds its controls by name and connects its handlers:
//
//     constexpr forms::ControlDesign kControls[] = {
//         {.kind = forms::ControlKind::CommandButton, .name = "CmdHello",
//          .left = 240, .top = 240, .width = 1335, .height = 375, .tabIndex = 0,
//          .caption = "你好"},
//     };
//     constexpr forms::FormDesign kDesign = {.name = "FrmHello", .caption = "问候",
//         .clientWidth = 4800, .clientHeight = 3600,
//         .startUpPosition = forms::kStartUpScreen, .controls = kControls};
//
//     class FrmHello : public forms::Form {
//       public:
//         FrmHello() : Form(kDesign), CmdHello(Control<forms::CommandButton>("CmdHello")) {
//             CmdHello->Click.Connect(this, &FrmHello::CmdHello_Click);
//             Unload.Connect(this, &FrmHello::Form_Unload);
//         }
//       private:
//         void CmdHello_Click() { SetCaption(u"你好！"); }
//         void Form_Unload(bool& Cancel) { Cancel = false; }
//         forms::CommandButton* CmdHello;
//     };
//
//     int main(int argc, char* argv[]) {
//         forms::Application app(argc, argv);
//         return forms::Run<FrmHello>();
//     }
//
// Handlers run one at a time on the one thread. An error (an exception) that escapes a handler
// is shown in the run time's message box, and the program ends.
#pragma once

#include "forms/application.h"
#include "forms/command_button.h"
#include "forms/constants.h"
#include "forms/design.h"
#include "forms/error_report.h"
#include "forms/event.h"
#include "forms/form.h"
#include "forms/hscrollbar.h"
#include "forms/label.h"
#include "forms/load_picture.h"
#include "forms/msg_box.h"
#include "forms/picture_box.h"
#include "forms/screen.h"
#include "forms/texts.h"
