/*
 * Drives two buttons in one window with synthetic mouse and key events and counts the Click events
 * of each. The second button is there to show that a key reaches the focused one alone. The counts
 * run on through a test, so each expected number includes the clicks before it. Keys go to
 * whatever holds the focus, so the window has to be active before a test presses any.
 */
#include "forms/qt/command_button.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "tests/forms/qt/forms_test_support.h"

namespace {

class CommandButtonTest : public testsupport::FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        window_.resize(300, 100);
        // The window is the parent and deletes both buttons, so the test must not.
        first_ = new forms::qt::CommandButton(&window_);
        first_->setGeometry(10, 10, 89, 25);
        first_->SetCaption(u"选择图像");
        second_ = new forms::qt::CommandButton(&window_);
        second_->setGeometry(120, 10, 89, 25);
        first_->Click.Connect([this] { ++firstClicks_; });
        second_->Click.Connect([this] { ++secondClicks_; });
        ShowAndActivate(&window_);
    }

    // Presses a key as the user does: it goes to whichever control has the focus.
    static void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    }

    QWidget window_;
    forms::qt::CommandButton* first_ = nullptr;
    forms::qt::CommandButton* second_ = nullptr;
    int firstClicks_ = 0;
    int secondClicks_ = 0;
};

TEST_F(CommandButtonTest, ClickComesFromTheLeftMouseButtonOnly) {
    QTest::mouseClick(first_, Qt::LeftButton);
    EXPECT_EQ(firstClicks_, 1);
    QTest::mouseClick(first_, Qt::RightButton);
    QTest::mouseClick(first_, Qt::MiddleButton);
    EXPECT_EQ(firstClicks_, 1);
    EXPECT_EQ(first_->Caption(), u"选择图像");
}

TEST_F(CommandButtonTest, SpaceAndEnterClickTheFocusedButtonOnly) {
    first_->setFocus();
    PressKey(Qt::Key_Space);
    EXPECT_EQ(firstClicks_, 1) << "Space";
    PressKey(Qt::Key_Return);
    EXPECT_EQ(firstClicks_, 2) << "Enter";
    // Qt gives the keypad's Enter a key code of its own, so handling Key_Return alone would miss
    // it.
    PressKey(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(firstClicks_, 3) << "Enter on the keypad";
    EXPECT_EQ(secondClicks_, 0) << "no button is a default button";

    second_->setFocus();
    PressKey(Qt::Key_Return);
    EXPECT_EQ(secondClicks_, 1);
    EXPECT_EQ(firstClicks_, 3);

    PressKey(Qt::Key_Return, Qt::ControlModifier);
    PressKey(Qt::Key_A);
    EXPECT_EQ(secondClicks_, 1) << "other keys and Ctrl+Enter do not click";
}

}  // namespace
