// What a port of the forms run time supplies (forms/qt over Qt 6 Widgets, forms/win32 over
// Win32; docs/PORTING.md tells the whole of it). A port's folder holds, under the same file
// names in every port:
//
// - the controls, each derived from its interface: command_button, label, hscrollbar, and
//   picture_box, derived from PictureBoxBase (picture_box_base.h), which keeps the state and
//   the order of the steps both ports share;
// - form.cpp and form_window.h: Form and Form::Impl, the window of a form with its controls
//   made from the stored design (shared.h checks the design and orders the tab stops);
// - application.cpp: the port's part of Application and the message loop (RunMessageLoop
//   below);
// - load_picture.cpp: LoadPicture over the port's picture loader; screen.cpp: Screen's
//   ReadPrimaryScreen; texts.cpp: the conversions of texts.h (UTF-8, the system's code page);
//   msg_box.cpp and error_report.cpp: the functions below;
// - widgets.h: the system's window or widget behind a form and a control, for the port's own
//   code and its tests.
//
// Everything else in forms/ is written once, over the interfaces, and compiled into the port.
#pragma once

#include <memory>

#include "forms/form.h"
#include "forms/texts.h"

namespace forms::shared {

// The title of the report of an uncaught error: the program's name.
String ErrorReportTitle();
// The system's message box for that report: an error sign and an OK button, modal to the
// whole program.
void ShowErrorReportBox(const String& title, const String& text);
// Ends the message loop with `exitCode` once the current event is done.
void QuitMessageLoop(int exitCode);

// MsgBox's real message box: a warning sign and an OK button, modal to `owner` (null: to the
// whole program).
void ShowMessageBox(const Form* owner, const String& prompt, const String& title);

// Shows `form` (Form::Show) and runs the message loop until its window is closed, then
// destroys the form. Returns the loop's exit code.
int RunMessageLoop(std::unique_ptr<Form> form);

}  // namespace forms::shared
