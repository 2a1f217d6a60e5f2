// What the Qt side of a form holds besides the behaviour every port shares (which is
// tests/forms/form_test.cpp): the window's icon, the picture box's inner area as the parent of
// its controls, and the registry of window handles.
#include "forms/form.h"

#include <gtest/gtest.h>

#include <memory>

#include "forms/command_button.h"
#include "forms/label.h"
#include "forms/picture_box.h"
#include "forms/qt/widgets.h"
#include "platform/qt/window_handles.h"
#include "tests/forms/qt/forms_test_support.h"
#include "tests/forms/window_design.h"

namespace {

using forms::qt::WidgetOf;
using formstest::WindowDesign;

using QtFormTest = testsupport::FormsTest;

TEST_F(QtFormTest, TheWindowHasTheIconAndTheBoxesHoldTheirControlsInTheirInnerArea) {
    forms::Form form(WindowDesign());
    EXPECT_FALSE(WidgetOf(form)->windowIcon().isNull());
    auto* container = WidgetOf(form.Control<forms::PictureBox>("Container"));
    auto* pic = WidgetOf(form.Control<forms::PictureBox>("Pic"));
    EXPECT_EQ(pic->parentWidget(), container->InnerArea());
    EXPECT_EQ(WidgetOf(form.Control<forms::CommandButton>("CmdOpen"))->objectName(), "CmdOpen");
    EXPECT_GT(WidgetOf(form.Control<forms::Label>("LblRadius"))->width(), 12)
        << "AutoSize fits the text in Qt's font, wider than the design";
}

TEST_F(QtFormTest, TheWindowTakesItsDesignsSizeWhateverTheScale) {
    forms::Screen::SetTwipsPerPixel(12.0f, 12.0f);
    forms::Form form(WindowDesign());
    EXPECT_EQ(WidgetOf(form)->size(), QSize(1290, 779));
}

TEST_F(QtFormTest, HWndNamesTheWindow) {
    auto form = std::make_unique<forms::Form>(WindowDesign());
    const platform::HWND hwnd = form->hWnd();
    EXPECT_NE(hwnd, 0);
    EXPECT_EQ(platform::qt::WindowObject(hwnd), WidgetOf(*form));
    form.reset();
    EXPECT_EQ(platform::qt::WindowObject(hwnd), nullptr);
}

}  // namespace
