/*
 * Builds real forms from design tables and checks the widgets that come out, then runs whole
 * programs from start to exit code. Designs give places in twips, and the expected pixels follow
 * at 15 twips per pixel unless a test sets another scale. FormTest cases hold the form themselves,
 * while RunTest cases hand it to forms::Run and act on it from timers inside the message loop,
 * since Run returns only once the program has ended. What a run did is then read from the exit
 * code, the handlers' counters, the window pointer and the reported messages.
 */
#include "forms/form.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

#include "forms/application.h"
#include "forms/command_button.h"
#include "forms/hscrollbar.h"
#include "forms/label.h"
#include "forms/picture_box.h"
#include "forms/qt/widgets.h"
#include "platform/qt/window_handles.h"
#include "tests/forms/qt/forms_test_support.h"

namespace {

using forms::ControlKind;
using forms::qt::WidgetOf;

// The demonstration window's layout, with a small picture of the test data.
constexpr forms::ControlDesign kControls[] = {
    {.kind = ControlKind::CommandButton,
     .name = "CmdOpen",
     .left = 240,
     .top = 8880,
     .width = 1335,
     .height = 375,
     .tabIndex = 6,
     .caption = "选择图像"},
    {.kind = ControlKind::CommandButton,
     .name = "CmdBlur",
     .left = 1920,
     .top = 8880,
     .width = 1335,
     .height = 375,
     .tabIndex = 0,
     .caption = "Quorblend"},
    {.kind = ControlKind::Label,
     .name = "Label1",
     .left = 3600,
     .top = 8970,
     .width = 855,
     .height = 375,
     .tabIndex = 1,
     .caption = "模糊半径"},
    {.kind = ControlKind::HScrollBar,
     .name = "Radius",
     .left = 4560,
     .top = 8970,
     .width = 9855,
     .height = 255,
     .tabIndex = 2,
     .min = 1,
     .max = 500,
     .value = 20},
    {.kind = ControlKind::Label,
     .name = "LblRadius",
     .left = 14640,
     .top = 8970,
     .width = 180,
     .height = 180,
     .tabIndex = 3,
     .caption = "20",
     .autoSize = true},
    {.kind = ControlKind::PictureBox,
     .name = "Container",
     .left = 120,
     .top = 120,
     .width = 15105,
     .height = 8535,
     .tabIndex = 4,
     .scaleMode = forms::kPixels},
    {.kind = ControlKind::PictureBox,
     .name = "Pic",
     .parent = "Container",
     .left = -240,
     .top = -120,
     .width = 15360,
     .height = 11520,
     .tabIndex = 5,
     .autoSize = true,
     .scaleMode = forms::kPixels,
     .autoRedraw = true,
     .borderStyle = forms::kBorderNone,
     .picture = QUORBLEND_TEST_DATA "/bmpsuite/g/rgb24.bmp"},
};

// The client area is 15480 / 15 = 1032 by 9345 / 15 = 623 pixels.
constexpr forms::FormDesign kDesign = {
    .name = "FrmTest",
    .caption = "Quorblend",
    .clientWidth = 15480,
    .clientHeight = 9345,
    .startUpPosition = forms::kStartUpScreen,
    .icon = QUORBLEND_TEST_DATA "/pictures/transparent-two-frames.gif",
    .controls = kControls};

using FormTest = testsupport::FormsTest;

TEST_F(FormTest, BuildsTheWindowFromItsDesign) {
    forms::Form form(kDesign);
    EXPECT_EQ(form.Caption(), u"Quorblend");
    EXPECT_EQ(WidgetOf(form)->size(), QSize(1032, 623)) << "the client area";
    EXPECT_FALSE(WidgetOf(form)->windowIcon().isNull());
    EXPECT_NE(form.Icon(), nullptr);
    EXPECT_EQ(form.StartUpPosition(), forms::kStartUpScreen);

    auto* cmdOpen = WidgetOf(form.Control<forms::CommandButton>("CmdOpen"));
    // 240 / 15 = 16, 8880 / 15 = 592, 1335 / 15 = 89 and 375 / 15 = 25.
    EXPECT_EQ(cmdOpen->geometry(), QRect(16, 592, 89, 25));
    EXPECT_EQ(cmdOpen->Caption(), u"选择图像");
    auto* radius = WidgetOf(form.Control<forms::HScrollBar>("Radius"));
    EXPECT_EQ(radius->geometry(), QRect(304, 598, 657, 17));
    EXPECT_EQ(radius->Min(), 1);
    EXPECT_EQ(radius->Max(), 500);
    EXPECT_EQ(radius->Value(), 20);
    auto* lblRadius = WidgetOf(form.Control<forms::Label>("LblRadius"));
    EXPECT_EQ(lblRadius->pos(), QPoint(976, 598));
    // The design's width is 180 / 15 = 12 pixels; AutoSize must replace it.
    EXPECT_GT(lblRadius->width(), 12) << "AutoSize fits the text";

    auto* container = WidgetOf(form.Control<forms::PictureBox>("Container"));
    EXPECT_EQ(container->geometry(), QRect(8, 8, 1007, 569));
    // The border takes 2 pixels on each side: 1007 - 4 = 1003.
    EXPECT_EQ(container->ScaleWidth(), 1003.0f) << "the default border";
    // Container does not set autoRedraw and has no device context of its own, while Pic below sets
    // it and has one.
    EXPECT_EQ(container->hDC(), 0);
    auto* pic = WidgetOf(form.Control<forms::PictureBox>("Pic"));
    // Pic sits in the area inside the border, so its Left and Top count from there and not from
    // the container's outer edge.
    EXPECT_EQ(pic->parentWidget(), container->InnerArea());
    EXPECT_EQ(pic->Left(), -16.0f) << "in the container's pixels";
    EXPECT_EQ(pic->Top(), -8.0f);
    // The design asks for 1024 by 768 pixels, which give way to the picture's 127 by 64.
    EXPECT_EQ(pic->size(), QSize(127, 64)) << "AutoSize takes the picture's size";
    ASSERT_NE(pic->Picture(), nullptr);
    EXPECT_NE(pic->hDC(), 0);

    // A lookup that fails throws rather than returning null, both for a name of another kind and
    // for an unknown one.
    EXPECT_THROW(form.Control<forms::Label>("CmdOpen"), platform::Error) << "wrong kind";
    EXPECT_THROW(form.Control<forms::Label>("Nothing"), platform::Error);
}

TEST_F(FormTest, PlacesTwipsByTheScreensTwipsPerPixel) {
    // Must come before the form is built, as the places are worked out then. Results round to the
    // nearest pixel: 9345 / 12 = 778.75 gives 779 and 1335 / 12 = 111.25 gives 111.
    forms::Screen::SetTwipsPerPixel(12.0f, 12.0f);
    forms::Form form(kDesign);
    EXPECT_EQ(WidgetOf(form)->size(), QSize(1290, 779));
    EXPECT_EQ(WidgetOf(form.Control<forms::CommandButton>("CmdOpen"))->geometry(),
              QRect(20, 740, 111, 31));
    auto* pic = form.Control<forms::PictureBox>("Pic");
    EXPECT_EQ(pic->Left(), -20.0f);
    EXPECT_EQ(pic->Top(), -10.0f);
}

TEST_F(FormTest, ShowsCentredWithTheFocusOnTheFirstTabStop) {
    forms::FormDesign design = kDesign;  // smaller than the test screen
    design.clientWidth = 4800;
    design.clientHeight = 3600;
    forms::Form form(design);
    form.Show();
    QWidget* window = WidgetOf(form);
    // Keys sent to no particular widget go to the one with the focus, and there is none until the
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(window->frameGeometry().center(), window->screen()->availableGeometry().center());

    // Follows tabIndex and not the order in the table: 0, 2, 4, 5, 6 and round to 0 again. Indexes
    // 1 and 3 belong to the labels, which are passed over.
    const char* tabOrder[] = {"CmdBlur", "Radius", "Container", "Pic", "CmdOpen", "CmdBlur"};
    EXPECT_EQ(QApplication::focusWidget(),
              WidgetOf(form.Control<forms::CommandButton>(tabOrder[0])));
    for (const char* next : std::span(tabOrder).subspan(1)) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), next)
            << "labels take no focus";
    }
}

TEST_F(FormTest, HWndNamesTheWindow) {
    auto form = std::make_unique<forms::Form>(kDesign);
    const platform::HWND hwnd = form->hWnd();
    EXPECT_NE(hwnd, 0);
    EXPECT_EQ(platform::qt::WindowObject(hwnd), WidgetOf(*form));
    form.reset();
    // A handle must stop resolving once its window is destroyed, or a caller would get a pointer
    // to a deleted widget.
    EXPECT_EQ(platform::qt::WindowObject(hwnd), nullptr);
}

TEST_F(FormTest, RefusesADesignItCannotBuild) {
    // Returns the error's text, or "built" when nothing was thrown; "built" contains none of the
    // texts searched for below, so a design wrongly accepted fails the check.
    auto reason = [](std::initializer_list<forms::ControlDesign> controls) {
        // Declared before the form, so the table is still there for as long as the form exists.
        const std::vector<forms::ControlDesign> table(controls);
        forms::FormDesign design = kDesign;
        design.controls = table;
        try {
            forms::Form form(design);
        } catch (const platform::Error& e) {
            return std::string(e.what());
        }
        return std::string("built");
    };
    // The parent is not in the table at all; in the next case it is there but is a label, which
    // cannot hold controls.
    EXPECT_NE(reason({{.kind = ControlKind::PictureBox, .name = "Pic", .parent = "Container"}})
                  .find("Container"),
              std::string::npos);
    EXPECT_NE(reason({{.kind = ControlKind::Label, .name = "A"},
                      {.kind = ControlKind::PictureBox, .name = "B", .parent = "A"}})
                  .find("不是图片框"),
              std::string::npos);
    EXPECT_NE(reason({{.kind = ControlKind::Label, .name = "A"},
                      {.kind = ControlKind::Label, .name = "A"}})
                  .find("重复"),
              std::string::npos);
    EXPECT_NE(
        reason({{.kind = ControlKind::PictureBox, .name = "P", .picture = "/nonexistent.bmp"}})
            .find("/nonexistent.bmp"),
        std::string::npos);
}

// The program's start and end, driven from inside its message loop.
class RunTest : public testsupport::FormsTest {
  protected:
    // Runs the program with the window of kDesign; `during` runs once the loop is going.
    int RunWith(const std::function<void(forms::Form&)>& connect,
                const std::function<void(forms::Form&)>& during) {
        return forms::Run([&] {
            auto form = std::make_unique<forms::Form>(kDesign);
            // Handlers are connected before the form is handed over, so they are in place when the
            // loop starts.
            connect(*form);
            window_ = WidgetOf(*form);
            // The widget is the timer's context, so the call is dropped if the window goes first.
            // The raw pointer is copied because `form` itself is moved out by the return; the
            // object it points to stays where it is.
            QTimer::singleShot(0, WidgetOf(*form), [&, f = form.get()] { during(*f); });
            // Should the program fail to end, the test fails instead of hanging.
            QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
            return form;
        });
    }

    // The window's widget, which goes with the form.
    QPointer<QWidget> window_;
};

TEST_F(RunTest, EndsWhenItsOnlyWindowIsGoneAndUnloadMayKeepItOpen) {
    int unloads = 0;
    bool stillOpen = false;
    const int exitCode = RunWith(
        [&](forms::Form& form) {
            form.Unload.Connect([&](bool& cancel) {
                ++unloads;
                // Cancels the first close only; the second goes through and ends the program.
                cancel = unloads == 1;
            });
        },
        [&](forms::Form& form) {
            WidgetOf(form)->close();  // cancelled
            // Read here, inside the loop, because the window no longer exists once Run returns.
            stillOpen = WidgetOf(form)->isVisible() && window_ != nullptr;
            WidgetOf(form)->close();
        });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(unloads, 2);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(window_, nullptr) << "the window is destroyed";
}

TEST_F(RunTest, AnErrorThatEscapesAHandlerIsReportedAndEndsTheProgram) {
    int clicks = 0;
    int unloads = 0;
    const int exitCode = RunWith(
        [&](forms::Form& form) {
            // The throw happens under Qt's event handling, so it has to be caught before it
            // reaches Qt's own code.
            form.Control<forms::CommandButton>("CmdBlur")->Click.Connect([&] {
                ++clicks;
                throw platform::Error("无法载入图片“/tmp/x.bmp”：文件不存在");
            });
            form.Unload.Connect([&](bool&) { ++unloads; });
        },
        [&](forms::Form& form) {
            auto* button = WidgetOf(form.Control<forms::CommandButton>("CmdBlur"));
            button->click();
            button->click();  // no handler runs once the program is ending
        });
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(clicks, 1);
    // An error ends the program without asking Unload, so a handler cannot cancel that ending.
    EXPECT_EQ(unloads, 0);
    EXPECT_EQ(window_, nullptr);
    const std::vector<QString> reports = TakeReports();
    // Fatal on purpose, since the next lines read the first element.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].contains("运行时错误")) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains("无法载入图片“/tmp/x.bmp”：文件不存在"));
}

TEST_F(RunTest, AnErrorInUnloadEndsTheProgramToo) {
    const int exitCode = RunWith(
        [&](forms::Form& form) {
            // A standard exception and not a platform::Error, to show that other types are
            // reported too. The error does not keep the window open as a cancel would.
            form.Unload.Connect([](bool&) { throw std::runtime_error("unload failed"); });
        },
        [&](forms::Form& form) { WidgetOf(form)->close(); });
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(window_, nullptr);
    EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(RunTest, AnErrorWhileTheWindowIsCreatedIsReported) {
    // Calls Run directly, as RunWith would build a valid form first. The lambda names its return
    // type because a body that only throws would be deduced as void.
    const int exitCode =
        forms::Run([]() -> std::unique_ptr<forms::Form> { throw platform::Error("窗体设计有误"); });
    EXPECT_EQ(exitCode, 1);
    const std::vector<QString> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].contains("窗体设计有误"));
}

}  // namespace
