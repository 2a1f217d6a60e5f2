/*
 * Drives a horizontal scroll bar with real Qt mouse and key events and checks both its value and
 * the list of values recorded at each Change. The fixture builds the bar, connects the recorder
 * last and shows the window, so a test starts at 20 with an empty list. Tests that first move the
 * bar themselves clear the list before the steps they measure. Click positions come from the
 * style's own geometry, so they hold for whatever style is active.
 */
#include "forms/qt/hscrollbar.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "tests/forms/qt/forms_test_support.h"
#include "tests/support/scroll_bar_parts.h"

namespace {

// The scroll bar of the window: 1 to 500 at 20, 657 pixels wide.
class HScrollBarTest : public testsupport::FormsTest {
  protected:
    // Change is connected after the range and the value are set, so these first settings leave
    // nothing in changes_.
    void SetUp() override {
        FormsTest::SetUp();
        window_.resize(700, 60);
        bar_ = new forms::qt::HScrollBar(&window_);
        bar_->setGeometry(10, 10, 657, 17);
        bar_->SetMin(1);
        bar_->SetMax(500);
        bar_->SetValue(20);
        bar_->Change.Connect([this] { changes_.push_back(bar_->Value()); });
        ShowAndActivate(&window_);
    }

    // Asks for the geometry at each call, because the thumb and the trough on either side of it
    // move with the value.
    QRect Part(QStyle::SubControl part) const { return testsupport::ScrollBarPart(bar_, part); }

    void Click(QPoint at) {
        QTest::mousePress(bar_, Qt::LeftButton, {}, at);
        QTest::mouseRelease(bar_, Qt::LeftButton, {}, at);
    }

    // Delivers the event before it returns. `buttons` is what is held after the event, so a
    // release of the only button passes Qt::NoButton.
    void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, bar_->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar_, &event);
    }

    QWidget window_;
    // A child of window_, which deletes it.
    forms::qt::HScrollBar* bar_ = nullptr;
    std::vector<int> changes_;  // Value at each Change
};

TEST_F(HScrollBarTest, ArrowsAndTroughMoveByOneAndRaiseChange) {
    Click(Part(QStyle::SC_ScrollBarAddLine).center());
    EXPECT_EQ(bar_->Value(), 21) << "right arrow";
    Click(Part(QStyle::SC_ScrollBarSubLine).center());
    EXPECT_EQ(bar_->Value(), 20) << "left arrow";
    const QRect thumb = Part(QStyle::SC_ScrollBarSlider);
    Click(QPoint(thumb.right() + 100, thumb.center().y()));
    EXPECT_EQ(bar_->Value(), 21) << "trough right of the thumb: one step, no jump";
    // The thumb is looked up again because the click before moved it; only its height in the bar
    // can be reused.
    Click(QPoint(Part(QStyle::SC_ScrollBarSlider).left() - 30, thumb.center().y()));
    EXPECT_EQ(bar_->Value(), 20) << "trough left of the thumb";
    EXPECT_EQ(changes_, (std::vector<int>{21, 20, 21, 20}));
}

TEST_F(HScrollBarTest, OtherButtonsInTheTroughStepByOneOrDoNothing) {
    // Setting the value raises Change as well, so the record is emptied before the clicks.
    bar_->SetValue(250);
    changes_.clear();
    struct Case {
        Qt::MouseButton button;
        QStyle::SubControl part;  // clicked in its middle, far from the thumb
        int expected;
    };
    // The cases build on each other: 250 steps to 251, back to 250, and the right button leaves it
    // there. That is why changes_ ends with two entries for three clicks.
    const Case cases[] = {
        {Qt::MiddleButton, QStyle::SC_ScrollBarAddPage, 251},  // not a jump to about 375
        {Qt::MiddleButton, QStyle::SC_ScrollBarSubPage, 250},
        {Qt::RightButton, QStyle::SC_ScrollBarAddPage, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button) + " in part " + std::to_string(c.part));
        const QPoint at = Part(c.part).center();
        QTest::mousePress(bar_, c.button, {}, at);
        EXPECT_EQ(bar_->sliderPosition(), c.expected) << "pressed";
        QTest::mouseRelease(bar_, c.button, {}, at);
        EXPECT_EQ(bar_->Value(), c.expected) << "released";
    }
    EXPECT_EQ(changes_, (std::vector<int>{251, 250}));
}

TEST_F(HScrollBarTest, KeysMoveItWhileFocused) {
    bar_->setFocus();
    // With no widget given, QTest sends the key to the one that has the focus, so setFocus() must
    // come first. From 20 the arrow and page keys all step by one, while End and Home go to 500
    // and 1.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up,
                              Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key);
    }
    EXPECT_EQ(changes_, (std::vector<int>{21, 22, 21, 22, 21, 22, 21, 500, 1}));
}

TEST_F(HScrollBarTest, ADraggedThumbChangesOnlyWhenReleased) {
    const QPoint grip = Part(QStyle::SC_ScrollBarSlider).center();
    SendMouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    for (int dx = 20; dx <= 200; dx += 20) {
        SendMouse(QEvent::MouseMove, grip + QPoint(dx, 0), Qt::LeftButton);
    }
    // The exact position depends on the style's arrow and thumb sizes, so only a bound is tested.
    // Even over the full 657 pixels, 200 pixels would be about 151 of the 499 steps, well past
    // 100.
    EXPECT_GT(bar_->sliderPosition(), 100) << "the thumb follows the pointer";
    EXPECT_TRUE(changes_.empty()) << "no Change while dragging";
    EXPECT_EQ(bar_->Value(), 20) << "Value keeps its old value while dragging";

    SendMouse(QEvent::MouseButtonRelease, grip + QPoint(200, 0), Qt::NoButton);
    ASSERT_EQ(changes_.size(), 1u) << "one Change on release";
    EXPECT_GT(changes_[0], 100);
    EXPECT_EQ(bar_->Value(), changes_[0]);
}

TEST_F(HScrollBarTest, StaysWithinItsRange) {
    bar_->SetValue(500);
    changes_.clear();
    Click(Part(QStyle::SC_ScrollBarAddLine).center());
    EXPECT_EQ(bar_->Value(), 500);
    EXPECT_TRUE(changes_.empty()) << "no change, no Change";
    // 1000 is cut to 500, which the bar already has, so no Change follows. Only the cut from -5 to
    // 1 is a real change, which leaves one entry.
    bar_->SetValue(1000);
    EXPECT_EQ(bar_->Value(), 500);
    bar_->SetValue(-5);
    EXPECT_EQ(bar_->Value(), 1);
    EXPECT_EQ(changes_, (std::vector<int>{1})) << "a value set by the program raises Change too";

    // The ends of the signed 16-bit range must be held without wrapping.
    bar_->SetMin(-32768);
    bar_->SetMax(32767);
    bar_->SetValue(32767);
    EXPECT_EQ(bar_->Value(), 32767);
    EXPECT_EQ(bar_->Min(), -32768);
}

}  // namespace
