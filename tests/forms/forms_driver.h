// The tests of the forms run time that hold for every port: each control's behaviour, written
// once against the interfaces of forms/ and run on each port through a small driver of its own
// (tests/forms/<port>/driver.cpp), which does to the real controls what the user does (the
// mouse, the keyboard, the window's close box) and reads back what the interfaces do not give
// (where a control stands, which one has the focus).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "forms/command_button.h"
#include "forms/error_report.h"
#include "forms/form.h"
#include "forms/hscrollbar.h"
#include "forms/label.h"
#include "forms/picture_box.h"
#include "forms/screen.h"
#include "platform/soft/std_picture.h"

namespace formstest {

enum class Key {
    Space,
    Enter,
    KeypadEnter,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Tab,
    A
};

// A rectangle in pixels: a control's place in the inner area of its container, or a window's
// client area on the screen.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ") " << r.width << " x " << r.height;
}

struct Point {
    int x = 0;
    int y = 0;
};

// What a port's driver does. Buttons and modifiers are the bits of the mouse events
// (forms::kLeftButton..., forms::kShiftMask...).
class Driver {
  public:
    virtual ~Driver() = default;

    // Shows the window (Form::Show) and waits until it takes input.
    virtual void Show(forms::Form& form) = 0;
    // Closes the window as its close box does.
    virtual void Close(forms::Form& form) = 0;
    // Whether the window of `form` still exists, asked after the form may be gone.
    virtual std::function<bool()> WindowExists(forms::Form& form) = 0;
    // The size of the window's client area, and its outer frame and the screen's work area.
    virtual Rect ClientArea(forms::Form& form) = 0;
    virtual Rect Frame(forms::Form& form) = 0;
    virtual Rect WorkArea() = 0;
    // Runs `later` from the message loop after about `milliseconds`.
    virtual void Later(int milliseconds, std::function<void()> later) = 0;

    // A key pressed and released, with the modifiers held, as the keyboard sends it to the
    // control with the focus through the program's message loop; Repeat is the key-down that
    // a key held down repeats.
    virtual void Press(Key key, std::int16_t modifiers = 0) = 0;
    virtual void Repeat(Key key) = 0;
    virtual void Focus(forms::ControlBase* control) = 0;
    virtual bool HasFocus(forms::ControlBase* control) = 0;
    virtual void Hide(forms::ControlBase* control) = 0;
    // The control's place and size in its container's inner area.
    virtual Rect Geometry(forms::ControlBase* control) = 0;

    // A click of `button` in the middle of the command button.
    virtual void Click(forms::CommandButton* button, std::int16_t mouseButton) = 0;

    // A click on the scroll bar's arrow, or in the trough beside the thumb, towards Min or Max.
    virtual void ClickArrow(forms::HScrollBar* bar, bool towardsMax) = 0;
    virtual void ClickTrough(forms::HScrollBar* bar, bool towardsMax) = 0;
    // The thumb taken with the mouse and dragged well towards Max; `whileHeld` runs before it is
    // released. Where the thumb is shown.
    virtual void DragThumb(forms::HScrollBar* bar, const std::function<void()>& whileHeld) = 0;
    virtual int ThumbPosition(forms::HScrollBar* bar) = 0;

    // The mouse over `box`, at `at` in the window's client area: a move with `buttons` held, a
    // button going down or up. The box takes the events while a button is held.
    virtual void MouseMove(forms::PictureBox* box, Point at, std::int16_t buttons,
                           std::int16_t modifiers = 0) = 0;
    virtual void MouseDown(forms::PictureBox* box, Point at, std::int16_t button,
                           std::int16_t modifiers = 0) = 0;
    virtual void MouseUp(forms::PictureBox* box, Point at, std::int16_t button) = 0;
    // The point of the window's client area at the pixel `inner` of the box's inner area.
    virtual Point WindowPoint(forms::PictureBox* box, Point inner) = 0;
};

// The driver of the port being built.
Driver& ThePort();

// A picture of one colour (0xAARRGGBB), whose HIMETRIC size converts back to its pixels at 15
// twips a pixel: the pixel picture, which every port's picture box draws.
platform::StdPicturePtr SolidPicture(int width, int height, std::uint32_t colour);

// The 32-bit pixel (0x00RRGGBB) at (x, y) of a persistent image, read from its memory.
std::uint32_t PixelOf(platform::HDC image, int x, int y);

// A fixture on a 96-dots-per-inch screen in which an error that escapes a handler is recorded
// instead of shown in a message box.
class FormsTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The reports so far (their texts), which the test has now seen.
    std::vector<std::string> TakeReports() { return std::exchange(reports_, {}); }

    Driver& port = ThePort();

  private:
    std::vector<std::string> reports_;
};

}  // namespace formstest
