#include "forms/qt/hscrollbar.h"

#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "tests/forms/qt/forms_test_support.h"
#include "tests/support/scroll_bar_parts.h"

namespace {

// Qt's scroll bar with the mouse buttons of the system whose controls these are (the rest of
// its behaviour is tests/forms/hscrollbar_test.cpp): the scroll bar of the window, 1 to 500 at
// 20, 657 pixels wide.
class QtHScrollBarTest : public testsupport::FormsTest {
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

    QWidget window_;
    // A child of window_, which deletes it.
    forms::qt::HScrollBar* bar_ = nullptr;
    std::vector<int> changes_;  // Value at each Change
};

TEST_F(QtHScrollBarTest, OtherButtonsInTheTroughStepByOneOrDoNothing) {
    bar_->SetValue(250);
    changes_.clear();
    struct Case {
        Qt::MouseButton button;
        QStyle::SubControl part;  // clicked in its middle, far from the thumb
        int expected;
    };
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

}  // namespace
