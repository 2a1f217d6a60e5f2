// What a port of the forms run time supplies, the whole of it: forms/qt over Qt 6 Widgets,
// forms/win32 over Win32 (docs/PORTING.md tells how to write one). Everything else is written
// once: the interfaces of forms/ and forms/common/, plain C++ over them, compiled into the
// port's library, which calls the port through the functions declared here.
//
// A port defines, in its own folder and under the same file names in every port:
//
// - the controls (command_button, label, hscrollbar, picture_box): classes derived from
//   CommandButton, Label and HScrollBar (forms/*.h) and a picture box derived from
//   PictureBoxBase (forms/common/picture_box_base.h), which keeps the box's properties and asks
//   the port for the steps only a system can take (its protected functions);
// - the window of a form (form_window.h, form_window.cpp): the class Form::Impl, derived from
//   common::FormState, whose constructor makes the window and then the controls with
//   common::CreateControls (which calls CreateControl and SetTabOrder below); and the members of
//   Form that need the window (forms/form.h): its constructor and destructor, Caption,
//   SetCaption, hWnd, Show and State;
// - the application (application.cpp): the class Application::Impl, Application's constructor
//   (which calls Screen::ReadPrimaryScreen) and destructor, CheckDisplay (forms/application.h),
//   and the message loop below;
// - the screen (primary_screen.cpp) and the message boxes (message_boxes.cpp) below;
// - LoadPicture (forms/load_picture.h), over the port's picture loader, keeping the rules of
//   platform/common/picture_file.h;
// - the text conversions of forms/texts.h (texts.cpp): FromUtf8, ToUtf8, ToAnsi, FromAnsi;
// - widgets.h: the system's window or widget behind a form and a control, for the port's own
//   code and its tests.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "forms/control.h"
#include "forms/design.h"
#include "forms/form.h"
#include "forms/picture_box.h"
#include "forms/texts.h"

namespace forms::port {

// ---- The window of a form (form_window.cpp)

// A control's place and size in pixels, in the inner area of its container.
struct PixelBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A new control of `kind` called `name`, at `bounds` in `container` (a picture box of the same
// form; null: the window itself), owned by the form, as a control of that kind is before its
// design is applied. For a kind that is none of ControlKind's: common::ThrowUnknownKind(name).
ControlBase* CreateControl(Form::Impl& form, ControlKind kind, const char* name,
                           PictureBox* container, PixelBounds bounds);

// The keyboard focus order: `controls` holds every control of the form, in the order of their
// tab indexes. Tab and Shift+Tab walk those that take the focus (labels do not); the first of
// them gets the focus when the window is shown.
void SetTabOrder(Form::Impl& form, std::span<ControlBase* const> controls);

// ---- The application's message loop (application.cpp)

// Shows `form` (Form::Show) and runs the message loop until its window is closed, then
// destroys the form. Returns the loop's exit code.
int RunMessageLoop(std::unique_ptr<Form> form);
// Ends the message loop with `exitCode` once the current event is done.
void QuitMessageLoop(int exitCode);

// ---- The screen (primary_screen.cpp)

struct TwipsPerPixel {
    float x = 15.0f;
    float y = 15.0f;
};
// The primary screen's twips per pixel (1440 / its logical dots per inch); none when the
// system has no screen at all.
std::optional<TwipsPerPixel> PrimaryScreenTwipsPerPixel();

// ---- The message boxes (message_boxes.cpp)

// The title of the report of an uncaught error: the program's name.
String ErrorReportTitle();
// The system's message box for that report: an error sign and an OK button, modal to the
// whole program.
void ShowErrorReportBox(const String& title, const String& text);
// MsgBox's real message box: a warning sign and an OK button, modal to `owner` (null: to the
// whole program).
void ShowMessageBox(const Form* owner, const String& prompt, const String& title);

}  // namespace forms::port
