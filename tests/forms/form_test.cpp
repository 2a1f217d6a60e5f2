// A window built from its stored design, and the program's run, on every port.
#include "forms/form.h"

#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/command_button.h"
#include "forms/hscrollbar.h"
#include "forms/label.h"
#include "forms/picture_box.h"
#include "forms/port.h"
#include "platform/error.h"
#include "tests/forms/forms_driver.h"
#include "tests/forms/window_design.h"

namespace formstest {
namespace {

using FormTest = FormsTest;

// Checks how a form comes out of a design table and how a program run starts and ends. The
// FormTest cases construct a form directly and compare its controls' properties with the geometry
// and focus that the port reports, or collect the message of a design that is refused. The RunTest
// cases go through forms::Run instead: a factory builds the window and connects handlers, and
// actions queued before the loop starts then click or close it from inside. The exit code tells
// the endings apart: 0 after a normal close, 1 after an error that escaped.
TEST_F(FormTest, BuildsTheWindowFromItsDesign) {
    forms::Form form(WindowDesign());
    EXPECT_EQ(form.Caption(), u"Quorblend");
    form.SetCaption(u"Quorblend用时：3ms");
    EXPECT_EQ(form.Caption(), u"Quorblend用时：3ms");
    EXPECT_NE(form.hWnd(), 0);
    const Rect client = port.ClientArea(form);
    EXPECT_EQ(client.width, 1032);
    EXPECT_EQ(client.height, 623);
    EXPECT_NE(form.Icon(), nullptr);
    EXPECT_EQ(form.StartUpPosition(), forms::kStartUpScreen);

    auto* cmdOpen = form.Control<forms::CommandButton>("CmdOpen");
    EXPECT_EQ(port.Geometry(cmdOpen), (Rect{16, 592, 89, 25}));
    EXPECT_EQ(cmdOpen->Caption(), u"选择图像");
    auto* radius = form.Control<forms::HScrollBar>("Radius");
    EXPECT_EQ(port.Geometry(radius), (Rect{304, 598, 657, 17}));
    EXPECT_EQ(radius->Min(), 1);
    EXPECT_EQ(radius->Max(), 500);
    EXPECT_EQ(radius->Value(), 20);
    // Only the position is compared. The label sizes itself to its caption, so its width and
    // height depend on the font.
    auto* lblRadius = form.Control<forms::Label>("LblRadius");
    EXPECT_EQ(port.Geometry(lblRadius).left, 976);
    EXPECT_EQ(port.Geometry(lblRadius).top, 598);
    EXPECT_EQ(lblRadius->Caption(), u"20");
    EXPECT_TRUE(lblRadius->AutoSize());

    auto* container = form.Control<forms::PictureBox>("Container");
    EXPECT_EQ(port.Geometry(container), (Rect{8, 8, 1007, 569}));
    // The outer width is 1007 pixels and the inner one 1003, so the border takes 4 pixels of the
    // width.
    EXPECT_EQ(container->ScaleWidth(), 1003.0f) << "the default border";
    EXPECT_EQ(container->hDC(), 0);
    auto* pic = form.Control<forms::PictureBox>("Pic");
    EXPECT_EQ(pic->Left(), -16.0f) << "in the container's pixels";
    EXPECT_EQ(pic->Top(), -8.0f);
    EXPECT_EQ(port.Geometry(pic), (Rect{-16, -8, 127, 64}))
        << "in the container's inner area, the picture's size";
    ASSERT_NE(pic->Picture(), nullptr);
    EXPECT_NE(pic->hDC(), 0);

    // A failed lookup throws for a wrong kind as for an unknown name, which is why the tests use
    // the pointer from Control without a null check.
    EXPECT_THROW(form.Control<forms::Label>("CmdOpen"), platform::Error) << "wrong kind";
    EXPECT_THROW(form.Control<forms::Label>("Nothing"), platform::Error);
}

TEST_F(FormTest, PlacesTwipsByTheScreensTwipsPerPixel) {
    // The scale is set before the form is constructed, so that the layout below is worked out with
    // 12 twips to the pixel: the client width of 4800 twips becomes 4800 / 12 = 400 pixels, and
    // the height 3600 / 12 = 300.
    forms::Screen::SetTwipsPerPixel(12.0f, 12.0f);
    forms::FormDesign design = WindowDesign();  // within the test screen at this scale too
    design.clientWidth = 4800;
    design.clientHeight = 3600;
    forms::Form form(design);
    const Rect client = port.ClientArea(form);
    EXPECT_EQ(client.width, 400);
    EXPECT_EQ(client.height, 300);
    // Each number is 1.25 times the one in the test above, brought to a whole pixel: 16 becomes
    // 20, 592 becomes 740, 89 becomes 111.25 and so 111, and 25 becomes 31.25 and so 31.
    EXPECT_EQ(port.Geometry(form.Control<forms::CommandButton>("CmdOpen")),
              (Rect{20, 740, 111, 31}));
    auto* pic = form.Control<forms::PictureBox>("Pic");
    EXPECT_EQ(pic->Left(), -20.0f);
    EXPECT_EQ(pic->Top(), -10.0f);
}

// Tab walks every control that takes the focus by tab index, into the picture box and out
// again, and round; Shift+Tab walks back. The labels are passed over, as is a hidden control.
TEST_F(FormTest, ShowsCentredWithTheFocusOnTheFirstTabStop) {
    forms::FormDesign design = WindowDesign();  // smaller than the test screen
    design.clientWidth = 4800;
    design.clientHeight = 3600;
    forms::Form form(design);
    port.Show(form);
    const Rect frame = port.Frame(form);
    const Rect work = port.WorkArea();
    // Twice the left edge plus the width is twice the centre, which avoids halves: a frame at 100
    // that is 401 wide gives 601, for a centre of 300.5. The tolerance of 2 on the doubled value
    // therefore allows the centre to be one pixel off.
    EXPECT_NEAR(2 * frame.left + frame.width, 2 * work.left + work.width, 2) << "centred";
    EXPECT_NEAR(2 * frame.top + frame.height, 2 * work.top + work.height, 2);

    // The controls that take the focus are command buttons, scroll bars and picture boxes.
    const auto control = [&](const std::string& name) -> forms::ControlBase* {
        // Control throws when the requested type does not match the control, so the type has to be
        // picked from the name. A focusable control of another kind added to the lists below needs
        // a branch of its own here.
        if (name.starts_with("Cmd")) {
            return form.Control<forms::CommandButton>(name.c_str());
        }
        if (name == "Radius") {
            return form.Control<forms::HScrollBar>(name.c_str());
        }
        return form.Control<forms::PictureBox>(name.c_str());
    };
    EXPECT_TRUE(port.HasFocus(control("CmdBlur"))) << "tab index 0 has the focus at start";
    // Five presses lead back to CmdBlur, which is where the backward walk below has to start.
    for (const char* next : {"Radius", "Container", "Pic", "CmdOpen", "CmdBlur"}) {
        port.Press(Key::Tab);
        EXPECT_TRUE(port.HasFocus(control(next))) << "Tab to " << next;
    }
    for (const char* next : {"CmdOpen", "Pic", "Container", "Radius", "CmdBlur"}) {
        port.Press(Key::Tab, forms::kShiftMask);
        EXPECT_TRUE(port.HasFocus(control(next))) << "Shift+Tab to " << next;
    }
    // The focus is on CmdBlur again, and the next stop would be Radius. With that hidden, a single
    // Tab has to land on Container.
    port.Hide(control("Radius"));
    port.Press(Key::Tab);
    EXPECT_TRUE(port.HasFocus(control("Container"))) << "a hidden control is passed over";
}

TEST_F(FormTest, RefusesADesignItCannotBuild) {
    // Builds a form from the given controls alone and returns the message of the platform::Error
    // it throws, or "built" if it throws none. An exception of another type is not caught here and
    // fails the test. The cases below look for just the telling part of the message.
    auto reason = [](std::initializer_list<forms::ControlDesign> controls) {
        // The vector is declared outside the try block, so the table outlives the form that is
        // built from it.
        const std::vector<forms::ControlDesign> table(controls);
        forms::FormDesign design = WindowDesign();
        design.controls = table;
        try {
            forms::Form form(design);
        } catch (const platform::Error& e) {
            return std::string(e.what());
        }
        return std::string("built");
    };
    using forms::ControlKind;
    // The parent is not in the table at all, and the message has to name it.
    EXPECT_NE(reason({{.kind = ControlKind::PictureBox, .name = "Pic", .parent = "Container"}})
                  .find("Container"),
              std::string::npos);
    // Here the parent exists but is a label, and only a picture box may hold other controls.
    EXPECT_NE(reason({{.kind = ControlKind::Label, .name = "A"},
                      {.kind = ControlKind::PictureBox, .name = "B", .parent = "A"}})
                  .find("不是图片框"),
              std::string::npos);
    // Controls are looked up by name, so two with the same name are refused, as is an empty name
    // below.
    EXPECT_NE(reason({{.kind = ControlKind::Label, .name = "A"},
                      {.kind = ControlKind::Label, .name = "A"}})
                  .find("重复"),
              std::string::npos);
    EXPECT_NE(reason({{.kind = ControlKind::Label, .name = ""}}).find("为空"), std::string::npos);
    EXPECT_NE(reason({{.kind = static_cast<ControlKind>(9), .name = "K"}}).find("种类未知"),
              std::string::npos);
    // A picture that cannot be loaded makes the construction fail, with the file named in the
    // message.
    EXPECT_NE(
        reason({{.kind = ControlKind::PictureBox, .name = "P", .picture = "/nonexistent.bmp"}})
            .find("nonexistent.bmp"),
        std::string::npos);
    // The counterpart to the refusals: a label inside a picture box is accepted, which also shows
    // that replacing the control table is not in itself what makes the others fail.
    EXPECT_EQ(reason({{.kind = ControlKind::PictureBox, .name = "P"},
                      {.kind = ControlKind::Label, .name = "L", .parent = "P"}}),
              "built");
}

// The program's start and end, driven from inside its message loop.
class RunTest : public FormsTest {
  protected:
    // Runs the program with the window of WindowDesign(); `during` runs once the loop is going.
    int RunWith(const std::function<void(forms::Form&)>& connect,
                const std::function<void(forms::Form&)>& during) {
        // Shared with the timer below, which may still be pending when this function has returned.
        // A captured reference to a local would dangle by then.
        const auto running = std::make_shared<bool>(true);
        const int exitCode = forms::Run([&] {
            auto form = std::make_unique<forms::Form>(WindowDesign());
            connect(*form);
            // Taken while the form is alive, as a function that can still be asked once the form
            // has been destroyed.
            windowExists_ = port.WindowExists(*form);
            // Queued now but run by the message loop. The raw pointer stays good after the return
            // below, since moving the unique_ptr hands over the same form object.
            port.Later(0, [&, f = form.get()] { during(*f); });
            // Should the program fail to end, the test fails instead of hanging.
            port.Later(5000, [running] {
                if (*running) {
                    // 99 is neither of the exit codes the tests expect, 0 and 1, so a run ended by
                    // this timer shows up as a failure.
                    forms::port::QuitMessageLoop(99);
                }
            });
            return form;
        });
        *running = false;
        return exitCode;
    }

    // Whether the window is still there, once the program has ended.
    std::function<bool()> windowExists_;
};

TEST_F(RunTest, EndsWhenItsOnlyWindowIsGoneAndUnloadMayKeepItOpen) {
    int unloads = 0;
    bool stillOpen = false;
    const int exitCode = RunWith(
        [&](forms::Form& form) {
            // Only the first Unload sets cancel. The first close leaves the window open and the
            // second goes through, which makes two unloads in all.
            form.Unload.Connect([&](bool& cancel) {
                ++unloads;
                cancel = unloads == 1;
            });
        },
        [&](forms::Form& form) {
            port.Close(form);  // cancelled
            // Asked between the two closes, while the loop still runs; after the run the window is
            // gone in any case.
            stillOpen = windowExists_();
            port.Close(form);
        });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(unloads, 2);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(windowExists_()) << "the window is destroyed";
}

TEST_F(RunTest, AnErrorThatEscapesAHandlerIsReportedAndEndsTheProgram) {
    int clicks = 0;
    int unloads = 0;
    const int exitCode = RunWith(
        [&](forms::Form& form) {
            form.Control<forms::CommandButton>("CmdBlur")->Click.Connect([&] {
                ++clicks;
                throw platform::Error("无法载入图片“/tmp/x.bmp”：文件不存在");
            });
            form.Unload.Connect([&](bool&) { ++unloads; });
        },
        [&](forms::Form& form) {
            auto* button = form.Control<forms::CommandButton>("CmdBlur");
            port.Click(button, forms::kLeftButton);
            port.Click(button, forms::kLeftButton);  // no handler runs once the program is ending
            // Unload is a handler like Click, so this close does not raise it either and unloads
            // stays 0.
            port.Close(form);
        });
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(unloads, 0);
    EXPECT_FALSE(windowExists_());
    const std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("运行时错误"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("无法载入图片“/tmp/x.bmp”：文件不存在"), std::string::npos);
}

TEST_F(RunTest, AnErrorInUnloadEndsTheProgramToo) {
    const int exitCode = RunWith(
        [&](forms::Form& form) {
            // The handler throws without setting cancel. The window is destroyed all the same, and
            // the run ends with 1 instead of the 0 of a normal close.
            form.Unload.Connect([](bool&) { throw std::runtime_error("unload failed"); });
        },
        [&](forms::Form& form) { port.Close(form); });
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(windowExists_());
    EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(RunTest, AnErrorWhileTheWindowIsCreatedIsReported) {
    // The factory throws before there is a form or a window, and Run still reports the error and
    // returns 1. The return type is spelled out because a lambda that only throws would be deduced
    // to return void.
    const int exitCode =
        forms::Run([]() -> std::unique_ptr<forms::Form> { throw platform::Error("窗体设计有误"); });
    EXPECT_EQ(exitCode, 1);
    const std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("窗体设计有误"), std::string::npos);

    // The next run is a run of its own: the end asked for then does not end it.
    bool ran = false;
    EXPECT_EQ(RunWith([](forms::Form&) {},
                      [&](forms::Form& form) {
                          ran = true;
                          port.Close(form);
                      }),
              0);
    // Shows that the loop really got as far as the queued action, which the exit code alone would
    // not.
    EXPECT_TRUE(ran);
}

TEST_F(RunTest, AReportThatCannotBeShownStillEndsTheProgram) {
    // Out of memory, say: the box that shows the report fails as well.
    forms::SetErrorBox([](const forms::String&, const forms::String&) { throw std::bad_alloc(); });
    int clicks = 0;
    const int exitCode = RunWith(
        [&](forms::Form& form) {
            form.Control<forms::CommandButton>("CmdBlur")->Click.Connect([&] {
                ++clicks;
                throw platform::Error("坏了");
            });
        },
        [&](forms::Form& form) {
            // Nothing closes the window here, so the run can only end in time through the error
            // itself. The timer in RunWith would give 99 instead of 1.
            port.Click(form.Control<forms::CommandButton>("CmdBlur"), forms::kLeftButton);
        });
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(exitCode, 1);
    // The ending state is still set after Run has returned; it is the start of another run that
    // clears it, as the test above relies on.
    EXPECT_TRUE(forms::Ending());
}

}  // namespace
}  // namespace formstest
