// The forms tests' driver on Win32: the messages the system sends for the mouse and the
// keyboard, the keyboard's through the program's own message loop, and the windows' own
// geometry.
#include <functional>
#include <map>
#include <tuple>
#include <utility>

#include "forms/form.h"
#include "forms/win32/form_window.h"
#include "tests/forms/forms_driver.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "tests/support/win32/win32_test_support.h"

namespace formstest {
namespace {

using testsupport::WindowOf;

// A RECT's right and bottom lie one past its last pixel, so the plain differences are the size: 10
// to 15 is 5 wide.
Rect RectOf(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A window that is itself top-level gives itself, so this works for a form as well as for a
// control at any depth.
HWND TopLevelOf(HWND window) {
    return ::GetAncestor(window, GA_ROOT);
}

// The key's virtual-key code, and whether it is one of the extended keys (the keypad's Enter).
std::pair<WPARAM, bool> KeyOf(formstest::Key key) {
    switch (key) {
        case Key::Space:
            return {VK_SPACE, false};
        case Key::Enter:
            return {VK_RETURN, false};
        case Key::KeypadEnter:
            return {VK_RETURN, true};
        case Key::Left:
            return {VK_LEFT, false};
        case Key::Right:
            return {VK_RIGHT, false};
        case Key::Up:
            return {VK_UP, false};
        case Key::Down:
            return {VK_DOWN, false};
        case Key::PageUp:
            return {VK_PRIOR, false};
        case Key::PageDown:
            return {VK_NEXT, false};
        case Key::Home:
            return {VK_HOME, false};
        case Key::End:
            return {VK_END, false};
        case Key::Tab:
            // Shift+Tab has the same code; the Shift comes from the keyboard state that
            // WithModifiers sets.
            return {VK_TAB, false};
        case Key::A:
            return {'A', false};
    }
    return {0, false};
}

// The modifier keys held (the thread's keyboard state, which GetKeyState reads) while `body`
// runs.
template <class Body>
void WithModifiers(std::int16_t shift, Body&& body) {
    // The high bit of a key's byte says that it is down. All other keys are set as up, so keys
    // really held during the test run do not count.
    BYTE keys[256] = {};
    keys[VK_SHIFT] = (shift & forms::kShiftMask) ? 0x80 : 0;
    keys[VK_CONTROL] = (shift & forms::kCtrlMask) ? 0x80 : 0;
    keys[VK_MENU] = (shift & forms::kAltMask) ? 0x80 : 0;
    ::SetKeyboardState(keys);
    // The modifiers hold only for messages handled inside `body`; one left in the queue would find
    // all keys up. Press is served by this because SendKey empties the queue before it returns.
    body();
    BYTE none[256] = {};
    ::SetKeyboardState(none);
}

// What the program's message loop does with a message (forms/win32/application.cpp).
void Handle(MSG& msg) {
    // True means the message has been dealt with, so dispatching it as well would make the key act
    // twice.
    if (!forms::win32::HandleBeforeDispatch(TopLevelOf(msg.hwnd), msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The messages waiting, handled as the program's loop would. A quit is left for the loop that
// may be running around the test (Run's), which ends on it.
void Drain() {
    MSG msg;
    // No window filter, so messages of every window of the thread are taken, and the timers set by
    // Later too: a callback that is due can run in here.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessage hands out WM_QUIT like any other message and removes it, so it is posted
        // again with its exit code. The return must follow at once, or this loop would fetch the
        // same quit forever.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Handle(msg);
    }
}

// A message through the program's loop, then whatever it made the system post.
void Loop(MSG msg) {
    // TranslateMessage posts the character of a key press instead of sending it, so the queue is
    // emptied for it to arrive before the caller checks anything.
    Handle(msg);
    Drain();
}

void SendKey(UINT message, WPARAM key, LPARAM flags) {
    // The key goes to the window that has this thread's focus, so a control must be focused first.
    Loop(MSG{::GetFocus(), message, key, flags, 0, {}});
}

// What the scroll bar control tells its parent after a click or a drag; `position`: the
// thumb's, which comes with SB_THUMBTRACK and SB_THUMBPOSITION.
void Scroll(forms::HScrollBar* bar, WORD request, WORD position = 0) {
    // Only the parent is told, with the bar's handle in the message. The control itself does not
    // move, so the thumb changes only if the code that handles the message sets it.
    const HWND window = WindowOf(bar);
    ::SendMessageW(::GetParent(window), WM_HSCROLL, MAKEWPARAM(request, position),
                   reinterpret_cast<LPARAM>(window));
}

std::map<UINT_PTR, std::function<void()>>& Timers() {
    // Keyed by timer id, because a timer procedure is given nothing else by which to find its
    // callback.
    static std::map<UINT_PTR, std::function<void()>> timers;
    return timers;
}

// A Windows timer repeats until it is killed, so killing it first makes it run once, even if the
// callback runs a message loop of its own.
void CALLBACK RunTimer(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    const auto it = Timers().find(id);
    if (it != Timers().end()) {
        // Taken out of the map before the call, since the callback may call Later again and change
        // the map, or be given the same id for its new timer.
        const std::function<void()> later = std::move(it->second);
        Timers().erase(it);
        later();
    }
}

class Win32Driver final : public Driver {
  public:
    void Show(forms::Form& form) override {
        form.Show();
        Drain();
    }
    void Close(forms::Form& form) override {
        ::SendMessageW(form.Implementation().hwnd, WM_CLOSE, 0, 0);
    }
    std::function<bool()> WindowExists(forms::Form& form) override {
        // The handle is copied now, so the function needs no form and can be asked after the form
        // is destroyed.
        const HWND window = form.Implementation().hwnd;
        return [window] { return ::IsWindow(window) != FALSE; };
    }
    Rect ClientArea(forms::Form& form) override {
        // The client rectangle starts at (0, 0), and its two corners are mapped to the screen as
        // two points: 300 x 200 at (50, 80) becomes 50, 80, 350, 280.
        RECT client{};
        ::GetClientRect(form.Implementation().hwnd, &client);
        ::MapWindowPoints(form.Implementation().hwnd, HWND_DESKTOP,
                          reinterpret_cast<POINT*>(&client), 2);
        return RectOf(client);
    }
    Rect Frame(forms::Form& form) override {
        RECT outer{};
        ::GetWindowRect(form.Implementation().hwnd, &outer);
        return RectOf(outer);
    }
    Rect WorkArea() override {
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return RectOf(work);
    }
    void Later(int milliseconds, std::function<void()> later) override {
        // Without a window the system chooses the id, so the callback can be stored only
        // afterwards. That is soon enough, as the timer can fire only when this thread handles
        // messages.
        const UINT_PTR id = ::SetTimer(nullptr, 0, static_cast<UINT>(milliseconds), RunTimer);
        ASSERT_NE(id, 0u);
        Timers()[id] = std::move(later);
    }

    void Press(formstest::Key key, std::int16_t shift) override {
        const std::pair<WPARAM, bool> code = KeyOf(key);
        // The low bits are the repeat count, 1, and bit 24 marks an extended key. The release adds
        // bit 30, the key was down before, and bit 31, it is going up.
        const LPARAM flags = 1 | (code.second ? (1 << 24) : 0);
        WithModifiers(shift, [&] {
            SendKey(WM_KEYDOWN, code.first, flags);
            SendKey(WM_KEYUP, code.first, flags | (1 << 30) | static_cast<LPARAM>(1u << 31));
        });
    }
    void Repeat(formstest::Key key) override {
        const std::pair<WPARAM, bool> code = KeyOf(key);
        // Bit 30 on a key press says that the key was already down, which makes it an auto-repeat.
        // No release follows.
        SendKey(WM_KEYDOWN, code.first, 1 | (code.second ? (1 << 24) : 0) | (1 << 30));
    }
    void Focus(forms::ControlBase* control) override { ::SetFocus(WindowOf(control)); }
    bool HasFocus(forms::ControlBase* control) override {
        return ::GetFocus() == WindowOf(control);
    }
    void Hide(forms::ControlBase* control) override { ::ShowWindow(WindowOf(control), SW_HIDE); }
    Rect Geometry(forms::ControlBase* control) override {
        const HWND window = WindowOf(control);
        // Read in screen coordinates, then mapped into the parent's client area, where a control's
        // position is counted from.
        RECT r{};
        ::GetWindowRect(window, &r);
        ::MapWindowPoints(HWND_DESKTOP, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
        return RectOf(r);
    }

    void Click(forms::CommandButton* button, std::int16_t mouseButton) override {
        const HWND window = WindowOf(button);
        RECT client{};
        ::GetClientRect(window, &client);
        const LPARAM middle = MAKELPARAM(client.right / 2, client.bottom / 2);
        // The down message carries the button's own flag, but the up message carries 0, as no
        // button is held any more by then.
        const std::tuple<UINT, UINT, WPARAM> messages = Messages(mouseButton);
        ::SendMessageW(window, std::get<0>(messages), std::get<2>(messages), middle);
        ::SendMessageW(window, std::get<1>(messages), 0, middle);
        Drain();
    }

    void ClickArrow(forms::HScrollBar* bar, bool towardsMax) override {
        Scroll(bar, towardsMax ? SB_LINERIGHT : SB_LINELEFT);
        Scroll(bar, SB_ENDSCROLL);
    }
    void ClickTrough(forms::HScrollBar* bar, bool towardsMax) override {
        Scroll(bar, towardsMax ? SB_PAGERIGHT : SB_PAGELEFT);
        Scroll(bar, SB_ENDSCROLL);
    }
    void DragThumb(forms::HScrollBar* bar, const std::function<void()>& whileHeld) override {
        // Positions are in the bar's own units, not pixels, so its range must reach 300. During
        // `whileHeld` the bar has been tracked to 300 but has had no final position yet.
        Scroll(bar, SB_THUMBTRACK, 150);
        Scroll(bar, SB_THUMBTRACK, 300);
        whileHeld();
        Scroll(bar, SB_THUMBPOSITION, 300);
        Scroll(bar, SB_ENDSCROLL);
    }
    int ThumbPosition(forms::HScrollBar* bar) override {
        // SB_CTL, because the window is itself the scroll bar. This is the position last set on
        // the control, so it shows whether the program moved the thumb.
        return ::GetScrollPos(WindowOf(bar), SB_CTL);
    }

    void MouseMove(forms::PictureBox* box, Point at, std::int16_t buttons,
                   std::int16_t shift) override {
        // The buttons are the caller's here, not held_, so a test has to name those it keeps down.
        WithModifiers(shift, [&] {
            ::SendMessageW(WindowOf(box), WM_MOUSEMOVE, Keys(buttons, shift), Inside(box, at));
        });
    }
    void MouseDown(forms::PictureBox* box, Point at, std::int16_t button,
                   std::int16_t shift) override {
        // Added before the message is sent, since a down message counts its own button: right
        // pressed while left is held carries both flags. MouseUp likewise takes the button out
        // first, as an up message no longer counts it.
        held_ |= button;
        WithModifiers(shift, [&] {
            ::SendMessageW(WindowOf(box), std::get<0>(Messages(button)), Keys(held_, shift),
                           Inside(box, at));
        });
    }
    void MouseUp(forms::PictureBox* box, Point at, std::int16_t button) override {
        held_ &= static_cast<std::int16_t>(~button);
        ::SendMessageW(WindowOf(box), std::get<1>(Messages(button)), Keys(held_, 0),
                       Inside(box, at));
    }
    Point WindowPoint(forms::PictureBox* box, Point inner) override {
        POINT p{inner.x, inner.y};
        ::MapWindowPoints(WindowOf(box), TopLevelOf(WindowOf(box)), &p, 1);
        return {p.x, p.y};
    }

  private:
    // The messages of a button going down and up, and the key state it holds down.
    static std::tuple<UINT, UINT, WPARAM> Messages(std::int16_t button) {
        switch (button) {
            case forms::kRightButton:
                return {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON};
            case forms::kMiddleButton:
                return {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON};
            default:
                return {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON};
        }
    }
    // Alt has no flag in a mouse message, so it reaches the program only through the keyboard
    // state that WithModifiers sets.
    static WPARAM Keys(std::int16_t buttons, std::int16_t shift) {
        WPARAM keys = 0;
        keys |= (buttons & forms::kLeftButton) ? MK_LBUTTON : 0;
        keys |= (buttons & forms::kRightButton) ? MK_RBUTTON : 0;
        keys |= (buttons & forms::kMiddleButton) ? MK_MBUTTON : 0;
        keys |= (shift & forms::kShiftMask) ? MK_SHIFT : 0;
        keys |= (shift & forms::kCtrlMask) ? MK_CONTROL : 0;
        return keys;
    }
    // A point of the window's client area in the box's client area, where the box stands now.
    static LPARAM Inside(forms::PictureBox* box, Point at) {
        // Mapped anew for each message because a box may move while it is dragged: window x 50 is
        // 40 in a box at 10, but 20 once the box is at 30.
        POINT p{at.x, at.y};
        ::MapWindowPoints(TopLevelOf(WindowOf(box)), WindowOf(box), &p, 1);
        // Each coordinate is cut to 16 bits, so a point left of or above the box survives only if
        // read back as signed: -5 travels as FFFB.
        return MAKELPARAM(p.x, p.y);
    }

    // Lives as long as the one driver that ThePort returns, so a button a test leaves down still
    // counts in the next; each MouseDown needs its MouseUp.
    std::int16_t held_ = 0;
};

}  // namespace

Driver& ThePort() {
    static Win32Driver driver;
    return driver;
}

}  // namespace formstest
