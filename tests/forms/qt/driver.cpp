// The forms tests' driver on Qt: real input events through Qt's event loop, on Qt's offscreen
// platform, and the widgets' own geometry.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "forms/qt/widgets.h"
#include "tests/forms/forms_driver.h"
#include "tests/support/scroll_bar_parts.h"

namespace formstest {
namespace {

using forms::qt::WidgetOf;

// A QRect's right() is left() + width() - 1, so the size comes from width() and height(): pixels
// 10 to 14 give a left of 10 and a width of 5.
Rect RectOf(QRect r) {
    return {r.left(), r.top(), r.width(), r.height()};
}

// The masks are tested one by one, so a sum of them gives all its modifiers, and 0 gives none.
Qt::KeyboardModifiers ModifiersOf(std::int16_t shift) {
    Qt::KeyboardModifiers modifiers;
    if (shift & forms::kShiftMask) {
        modifiers |= Qt::ShiftModifier;
    }
    if (shift & forms::kCtrlMask) {
        modifiers |= Qt::ControlModifier;
    }
    if (shift & forms::kAltMask) {
        modifiers |= Qt::AltModifier;
    }
    return modifiers;
}

Qt::MouseButton ButtonOf(std::int16_t button) {
    switch (button) {
        case forms::kRightButton:
            return Qt::RightButton;
        case forms::kMiddleButton:
            return Qt::MiddleButton;
        default:
            return Qt::LeftButton;
    }
}

// The key as Qt gives it, with the modifiers it comes with.
Qt::Key KeyOf(Key key, Qt::KeyboardModifiers& modifiers) {
    switch (key) {
        case Key::Space:
            return Qt::Key_Space;
        case Key::Enter:
            return Qt::Key_Return;
        case Key::KeypadEnter:
            // Goes into the caller's own modifiers, so KeyOf has to run before they are passed on,
            // as it does in Press and Repeat.
            modifiers |= Qt::KeypadModifier;
            return Qt::Key_Enter;
        case Key::Left:
            return Qt::Key_Left;
        case Key::Right:
            return Qt::Key_Right;
        case Key::Up:
            return Qt::Key_Up;
        case Key::Down:
            return Qt::Key_Down;
        case Key::PageUp:
            return Qt::Key_PageUp;
        case Key::PageDown:
            return Qt::Key_PageDown;
        case Key::Home:
            return Qt::Key_Home;
        case Key::End:
            return Qt::Key_End;
        case Key::Tab:
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still among the
            // modifiers. Repeat passes no modifiers, so it gets the plain Tab.
            return (modifiers & Qt::ShiftModifier) ? Qt::Key_Backtab : Qt::Key_Tab;
        case Key::A:
            return Qt::Key_A;
    }
    return Qt::Key_unknown;
}

QRect Part(forms::HScrollBar* bar, QStyle::SubControl part) {
    return testsupport::ScrollBarPart(WidgetOf(bar), part);
}

void ClickAt(QWidget* widget, QPoint at) {
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Delivered to the widget before the call returns. `buttons` are those held once the event has
// happened: the left one for the press and the moves, none for the release.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The mouse goes to the native window, not to the box, so that Qt itself finds the widget under
// the point. The window handle is there only once the window has been created, so the form must be
// shown first.
QWindow* WindowOf(forms::PictureBox* box) {
    return WidgetOf(box)->window()->windowHandle();
}

class QtDriver final : public Driver {
  public:
    void Show(forms::Form& form) override {
        form.Show();
        // Keys go to whatever has the focus, which needs an active window. A window that does not
        // become active in time fails the test but does not stop it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(WidgetOf(form)));
    }
    void Close(forms::Form& form) override { WidgetOf(form)->close(); }
    std::function<bool()> WindowExists(forms::Form& form) override {
        // The QPointer turns null when the widget is destroyed, so the function may be called
        // after the form is gone. A window that is merely hidden still counts as existing.
        QPointer<QWidget> window = WidgetOf(form);
        return [window] { return !window.isNull(); };
    }
    Rect ClientArea(forms::Form& form) override { return RectOf(WidgetOf(form)->geometry()); }
    Rect Frame(forms::Form& form) override { return RectOf(WidgetOf(form)->frameGeometry()); }
    Rect WorkArea() override {
        return RectOf(QGuiApplication::primaryScreen()->availableGeometry());
    }
    void Later(int milliseconds, std::function<void()> later) override {
        // Runs from the event loop, so nothing happens until one is running; qApp as the context
        // drops the call if the application goes first.
        QTimer::singleShot(milliseconds, qApp, std::move(later));
    }

    void Press(Key key, std::int16_t shift) override {
        Qt::KeyboardModifiers modifiers = ModifiersOf(shift);
        const Qt::Key qtKey = KeyOf(key, modifiers);
        // Without a widget QTest picks the receiver by the focus, as for a user's key. The cast
        // chooses between the overloads for QWidget and QWindow, which a bare nullptr would leave
        // ambiguous.
        QTest::keyClick(static_cast<QWidget*>(nullptr), qtKey, modifiers);
    }
    void Repeat(Key key) override {
        Qt::KeyboardModifiers modifiers;
        const Qt::Key qtKey = KeyOf(key, modifiers);
        // The last argument marks the press as an auto-repeat, and no release follows, as while a
        // key is held. Some widget must have the focus to receive it.
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, QString(), true);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    void Focus(forms::ControlBase* control) override { WidgetOf(control)->setFocus(); }
    bool HasFocus(forms::ControlBase* control) override {
        return QApplication::focusWidget() == WidgetOf(control);
    }
    void Hide(forms::ControlBase* control) override { WidgetOf(control)->hide(); }
    Rect Geometry(forms::ControlBase* control) override {
        // Relative to the parent widget, which for a control in a picture box is that box's inner
        // area.
        return RectOf(WidgetOf(control)->geometry());
    }

    void Click(forms::CommandButton* button, std::int16_t mouseButton) override {
        QTest::mouseClick(WidgetOf(button), ButtonOf(mouseButton));
    }

    void ClickArrow(forms::HScrollBar* bar, bool towardsMax) override {
        ClickAt(WidgetOf(bar),
                Part(bar, towardsMax ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine)
                    .center());
    }
    void ClickTrough(forms::HScrollBar* bar, bool towardsMax) override {
        const QRect thumb = Part(bar, QStyle::SC_ScrollBarSlider);
        // With a thumb from 100 to 120 this clicks at 220 or at 70. The trough needs that much
        // room beside the thumb, or the click lands on an arrow or outside the bar.
        ClickAt(WidgetOf(bar),
                QPoint(towardsMax ? thumb.right() + 100 : thumb.left() - 30, thumb.center().y()));
    }
    void DragThumb(forms::HScrollBar* bar, const std::function<void()>& whileHeld) override {
        QWidget* widget = WidgetOf(bar);
        const QPoint grip = Part(bar, QStyle::SC_ScrollBarSlider).center();
        SendMouse(widget, QEvent::MouseButtonPress, grip, Qt::LeftButton);
        // Ten moves of 20 pixels, so the bar sees the drag pass through places in between. The
        // release comes at the last move's point, 200 pixels along, and so moves the thumb no
        // further.
        for (int dx = 20; dx <= 200; dx += 20) {
            SendMouse(widget, QEvent::MouseMove, grip + QPoint(dx, 0), Qt::LeftButton);
        }
        // Holds only for a bar whose range takes it past 100 within these 200 pixels.
        EXPECT_GT(WidgetOf(bar)->sliderPosition(), 100) << "the thumb follows the pointer";
        whileHeld();
        SendMouse(widget, QEvent::MouseButtonRelease, grip + QPoint(200, 0), Qt::NoButton);
    }
    int ThumbPosition(forms::HScrollBar* bar) override { return WidgetOf(bar)->sliderPosition(); }

    // Qt keeps the buttons held itself, from the presses and releases.
    void MouseMove(forms::PictureBox* box, Point at, std::int16_t, std::int16_t shift) override {
        QTest::mouseEvent(QTest::MouseMove, WindowOf(box), Qt::NoButton, ModifiersOf(shift),
                          QPoint(at.x, at.y));
    }
    void MouseDown(forms::PictureBox* box, Point at, std::int16_t button,
                   std::int16_t shift) override {
        QTest::mousePress(WindowOf(box), ButtonOf(button), ModifiersOf(shift), QPoint(at.x, at.y));
    }
    void MouseUp(forms::PictureBox* box, Point at, std::int16_t button) override {
        QTest::mouseRelease(WindowOf(box), ButtonOf(button), {}, QPoint(at.x, at.y));
    }
    Point WindowPoint(forms::PictureBox* box, Point inner) override {
        // Measured from the inner area, so the border counts: with a border of 2 pixels, inner
        // point (0, 0) is (2, 2) in the box.
        const QPoint at =
            WidgetOf(box)->InnerArea()->mapTo(WidgetOf(box)->window(), QPoint(inner.x, inner.y));
        return {at.x(), at.y()};
    }
};

}  // namespace

Driver& ThePort() {
    static QtDriver driver;
    return driver;
}

}  // namespace formstest
