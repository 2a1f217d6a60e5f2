// The Win32 forms run time, against the system's own controls (under Wine here): the events and
// rules the window's handlers rely on, as on Linux, driven with the messages the system sends.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "forms/command_button.h"
#include "forms/design.h"
#include "forms/error_report.h"
#include "forms/form.h"
#include "forms/hscrollbar.h"
#include "forms/label.h"
#include "forms/load_picture.h"
#include "forms/picture_box.h"
#include "forms/screen.h"
#include "forms/win32/form_window.h"
#include "forms/win32/picture_box.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/open_file_dialog.h"
#include "tests/support/bmp_header.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"
#include "tests/support/win32/win32_test_support.h"
// After <windows.h>: the dialog's control identifiers and error codes.
#include <cderr.h>
#include <dlgs.h>

namespace {

using forms::ControlKind;
using testsupport::Pump;
using testsupport::WindowOf;

// Positions and sizes are in twips, which the fixture fixes at 15 to a pixel: the button is 1335 /
// 15 = 89 pixels wide, and Pic starts at -2, -1 inside Frame. The tab indexes differ from the
// array order on purpose of the tab tests: Bar comes second here but has index 0. Changing a
// number here changes expected values in several tests.
constexpr forms::ControlDesign kControls[] = {
    {.kind = ControlKind::CommandButton,
     .name = "Cmd",
     .left = 240,
     .top = 240,
     .width = 1335,
     .height = 375,
     .tabIndex = 1,
     .caption = "按钮"},
    {.kind = ControlKind::HScrollBar,
     .name = "Bar",
     .left = 240,
     .top = 900,
     .width = 3000,
     .height = 255,
     .tabIndex = 0,
     .min = 1,
     .max = 500,
     .value = 20},
    {.kind = ControlKind::Label,
     .name = "Lbl",
     .left = 3600,
     .top = 240,
     .width = 180,
     .height = 180,
     .tabIndex = 2,
     .caption = "20",
     .autoSize = true},
    {.kind = ControlKind::PictureBox,
     .name = "Frame",
     .left = 120,
     .top = 1500,
     .width = 3000,
     .height = 1500,
     .tabIndex = 3,
     .scaleMode = forms::kPixels},
    {.kind = ControlKind::PictureBox,
     .name = "Pic",
     .parent = "Frame",
     .left = -30,
     .top = -15,
     .width = 600,
     .height = 600,
     .tabIndex = 4,
     .autoSize = true,
     .scaleMode = forms::kPixels,
     .autoRedraw = true,
     .borderStyle = forms::kBorderNone,
     .picture = ":/test.bmp"},
};

// At 15 twips a pixel the client area is 6000 / 15 = 400 by 4500 / 15 = 300 pixels.
constexpr forms::FormDesign kDesign = {
    .name = "FrmTry",
    .caption = "试验",
    .clientWidth = 6000,
    .clientHeight = 4500,
    .startUpPosition = forms::kStartUpScreen,
    .controls = kControls,
};

// Builds a new form from kDesign for each test and records what its handlers see: clicks, scroll
// bar values and error reports. A test that provokes a report must clear reports_ before it ends,
// because TearDown takes whatever is left there as a failure.
class Win32FormsTest : public testing::Test {
  protected:
    void SetUp() override {
        // Set before the form is built, so that the pixel sizes the tests expect do not depend on
        // the display's resolution.
        forms::Screen::SetTwipsPerPixel(15.0f, 15.0f);
        forms::ClearEnding();
        // Reports go into a list instead of a message box, which would wait for a user. The
        // function captures this fixture, so TearDown has to take it out again.
        forms::SetErrorBox([this](const forms::String&, const forms::String& text) {
            reports_.push_back(forms::ToUtf8(text));
        });
        form_ = std::make_unique<forms::Form>(kDesign);
        button_ = form_->Control<forms::CommandButton>("Cmd");
        bar_ = form_->Control<forms::HScrollBar>("Bar");
        label_ = form_->Control<forms::Label>("Lbl");
        frame_ = form_->Control<forms::PictureBox>("Frame");
        pic_ = form_->Control<forms::PictureBox>("Pic");
        // Connected before the test body runs, so these handlers also run in tests that connect a
        // further handler to the same event.
        button_->Click.Connect([this] { ++clicks_; });
        bar_->Change.Connect([this] { changes_.push_back(bar_->Value()); });
    }

    void TearDown() override {
        // The form goes first, while the recording error box is still in place, so a report raised
        // during destruction is caught by the check below. The control pointers must not be used
        // after this.
        form_.reset();
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(reports_.empty()) << "an unexpected error report: " << reports_.front();
        forms::SetErrorBox(nullptr);
        // The ending flag outlives the form; a test that reported an error would otherwise leave
        // it set for the next one.
        forms::ClearEnding();
    }

    // What the scroll bar control tells its parent after a click or a key.
    // `position`: the thumb's, which comes with SB_THUMBTRACK and SB_THUMBPOSITION.
    void Scroll(WORD request, WORD position = 0) {
        ::SendMessageW(::GetParent(WindowOf(bar_)), WM_HSCROLL, MAKEWPARAM(request, position),
                       reinterpret_cast<LPARAM>(WindowOf(bar_)));
    }

    std::unique_ptr<forms::Form> form_;
    // These point to controls that belong to form_ and are valid only as long as it is.
    forms::CommandButton* button_ = nullptr;
    forms::HScrollBar* bar_ = nullptr;
    forms::Label* label_ = nullptr;
    forms::PictureBox* frame_ = nullptr;
    forms::PictureBox* pic_ = nullptr;
    int clicks_ = 0;
    // The bar's value at each Change, in order, so a test can check both the steps and that no
    // extra event came.
    std::vector<int> changes_;
    std::vector<std::string> reports_;
};

TEST_F(Win32FormsTest, TheWindowHasTheDesignsClientSizeAndCaption) {
    RECT client{};
    ::GetClientRect(form_->Implementation().hwnd, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_EQ(form_->Caption(), u"试验");
    form_->SetCaption(u"用时：3ms");
    EXPECT_EQ(form_->Caption(), u"用时：3ms");
    EXPECT_NE(form_->hWnd(), 0);
    // Cmd exists but is a command button: asking for it as another type throws instead of
    // returning null.
    EXPECT_THROW(form_->Control<forms::Label>("Cmd"), platform::Error);
}

TEST_F(Win32FormsTest, TabFollowsTheTabIndexesPastTheLabelAndStartsAtTheFirst) {
    form_->Show();
    const HWND form = form_->Implementation().hwnd;
    EXPECT_EQ(::GetFocus(), WindowOf(bar_)) << "tab index 0 has the focus at start";
    // The label has index 2, between the button's 1 and the frame's 3, and is not a stop.
    EXPECT_EQ(::GetNextDlgTabItem(form, WindowOf(bar_), FALSE), WindowOf(button_));
    EXPECT_EQ(::GetNextDlgTabItem(form, WindowOf(button_), FALSE), WindowOf(frame_));
    // TRUE asks for the previous stop, so the order is checked backwards too.
    EXPECT_EQ(::GetNextDlgTabItem(form, WindowOf(button_), TRUE), WindowOf(bar_));
}

// Tab walks every control that takes the focus, into the frame and out again, and round; Shift+Tab
// walks back. The label is passed over, as is a control that is hidden.
TEST_F(Win32FormsTest, TabAndShiftTabWalkTheWholeOrderIntoThePictureBoxAndRound) {
    form_->Show();
    const HWND form = form_->Implementation().hwnd;
    BYTE keys[256] = {};
    // Hands the key message straight to the step that runs ahead of dispatch; a true result means
    // the message was used up there. The ASSERT leaves only this lambda, not the test.
    const auto press = [&](bool shift) {
        // The high bit marks a key as held down. The Shift state is not part of the Tab message,
        // so it has to be put into the thread's keyboard state first.
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ASSERT_TRUE(::SetKeyboardState(keys));
        MSG tab{::GetFocus(), WM_KEYDOWN, VK_TAB, 1, 0, {}};
        EXPECT_TRUE(forms::win32::HandleBeforeDispatch(form, tab));
    };
    struct Step {
        bool shift;
        HWND focus;
    };
    // Starts from the bar. The fourth Tab wraps from Pic, the last stop, to the bar; the first
    // Shift+Tab wraps the other way, back to Pic. Pic is reached although it is a child of Frame
    // and not of the form.
    const Step walk[] = {{false, WindowOf(button_)}, {false, WindowOf(frame_)},
                         {false, WindowOf(pic_)},    {false, WindowOf(bar_)},
                         {true, WindowOf(pic_)},     {true, WindowOf(frame_)},
                         {true, WindowOf(button_)},  {true, WindowOf(bar_)}};
    ASSERT_EQ(::GetFocus(), WindowOf(bar_));
    for (const Step& step : walk) {
        press(step.shift);
        EXPECT_EQ(::GetFocus(), step.focus) << (step.shift ? "Shift+Tab" : "Tab");
    }
    ::ShowWindow(WindowOf(button_), SW_HIDE);
    // The walk ended on the bar, whose next stop would be the button now hidden.
    press(false);
    EXPECT_EQ(::GetFocus(), WindowOf(frame_)) << "a hidden control is passed over";
    // The keyboard state belongs to the thread and not to the form, so Shift is left up for the
    // tests that follow.
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
}

TEST_F(Win32FormsTest, AButtonClicksFromTheMouseSpaceAndEnter) {
    const HWND button = WindowOf(button_);
    ::SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_EQ(clicks_, 1);

    // Space is handled by the focused button itself: the key going down presses it, and the key
    // coming up clicks. The key-up value has a repeat count of 1 with the two top bits set, for a
    // key that was down and is being released.
    form_->Show();
    ::SetFocus(button);
    ::SendMessageW(button, WM_KEYDOWN, VK_SPACE, 0);
    ::SendMessageW(button, WM_KEYUP, VK_SPACE, 0xC0000001);
    Pump();
    EXPECT_EQ(clicks_, 2) << "Space";

    // A system push button does not click on Enter by itself, so this goes through
    // HandleBeforeDispatch. The 1 is the repeat count, with bit 30 clear: a first press.
    MSG enter{button, WM_KEYDOWN, VK_RETURN, 1, 0, {}};
    EXPECT_TRUE(forms::win32::HandleBeforeDispatch(form_->Implementation().hwnd, enter));
    EXPECT_EQ(clicks_, 3) << "Enter";
    // Bit 30 says that the key was already down, which is how the system marks the repeats of a
    // held key.
    MSG repeat{button, WM_KEYDOWN, VK_RETURN, 1 | (1 << 30), 0, {}};
    forms::win32::HandleBeforeDispatch(form_->Implementation().hwnd, repeat);
    EXPECT_EQ(clicks_, 3) << "a held key clicks once";
}

TEST_F(Win32FormsTest, TheScrollBarChangesByOneAndOnlyWhenItsValueChanges) {
    EXPECT_EQ(bar_->Value(), 20);
    // A page step counts as one, just like a line step: 20 goes to 21 and 22, then back to 21 and
    // 20.
    Scroll(SB_LINERIGHT);
    Scroll(SB_PAGERIGHT);
    Scroll(SB_LINELEFT);
    Scroll(SB_PAGELEFT);
    EXPECT_EQ(changes_, (std::vector<int>{21, 22, 21, 20}));
    // SB_LEFT and SB_RIGHT jump to the ends of the range, here 1 and 500.
    Scroll(SB_LEFT);
    Scroll(SB_LINELEFT);  // already at Min: no change
    Scroll(SB_RIGHT);
    EXPECT_EQ(changes_, (std::vector<int>{21, 22, 21, 20, 1, 500}));
    // The system control's own thumb has to agree with Value(), not just the value the form keeps.
    EXPECT_EQ(::GetScrollPos(WindowOf(bar_), SB_CTL), 500);
}

TEST_F(Win32FormsTest, ADraggedThumbChangesNothingUntilItIsReleased) {
    // The position is 0 here, which is even below Min, yet tracking leaves the value at 20.
    Scroll(SB_THUMBTRACK);
    Scroll(SB_THUMBTRACK);
    EXPECT_TRUE(changes_.empty());
    EXPECT_EQ(bar_->Value(), 20);
    Scroll(SB_ENDSCROLL);
    EXPECT_TRUE(changes_.empty());

    // Released at 300, the position SB_THUMBPOSITION carries: one Change.
    Scroll(SB_THUMBTRACK, 150);
    Scroll(SB_THUMBTRACK, 300);
    EXPECT_TRUE(changes_.empty());
    // The release sets the value, and the SB_ENDSCROLL that follows must not raise a second Change
    // for the same drag.
    Scroll(SB_THUMBPOSITION, 300);
    Scroll(SB_ENDSCROLL);
    EXPECT_EQ(changes_, (std::vector<int>{300}));
    EXPECT_EQ(::GetScrollPos(WindowOf(bar_), SB_CTL), 300);
    Scroll(SB_THUMBPOSITION, 300);  // released where it was: no change
    EXPECT_EQ(changes_, (std::vector<int>{300}));
}

TEST_F(Win32FormsTest, TheScrollBarsOwnKeysMoveItAsTheSystemsDo) {
    form_->Show();
    const HWND bar = WindowOf(bar_);
    ::SetFocus(bar);
    // The messages go to the control, which turns them into scroll requests for its parent. From
    // 20: Right 21, Down 22, Page Down 23, Left 22, Home 1, End 500.
    for (const WPARAM key : {VK_RIGHT, VK_DOWN, VK_NEXT, VK_LEFT, VK_HOME, VK_END}) {
        ::SendMessageW(bar, WM_KEYDOWN, key, 1);
        ::SendMessageW(bar, WM_KEYUP, key, 0xC0000001);
    }
    EXPECT_EQ(changes_, (std::vector<int>{21, 22, 23, 22, 1, 500}));
}

TEST_F(Win32FormsTest, SettingTheValueBringsItIntoTheRangeAndRaisesChange) {
    // 900 is cut to Max, 500, and raises one Change with the cut value. Setting 500 again changes
    // nothing and so raises none.
    bar_->SetValue(900);
    EXPECT_EQ(bar_->Value(), 500);
    bar_->SetValue(500);
    EXPECT_EQ(changes_, (std::vector<int>{500}));
}

TEST_F(Win32FormsTest, AnAutoSizedLabelFollowsItsTextAndKeepsItsCorner) {
    const HWND label = WindowOf(label_);
    RECT before{};
    ::GetWindowRect(label, &before);
    label_->SetCaption(u"一段更长的文字");
    RECT after{};
    ::GetWindowRect(label, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    // Text widths depend on the installed font, so the check is a ratio: seven Chinese characters
    // against the two digits of the first caption.
    EXPECT_GT(after.right - after.left, 3 * (before.right - before.left));
    EXPECT_EQ(label_->Caption(), u"一段更长的文字");
}

TEST_F(Win32FormsTest, PictureBoxesSizeToTheirPictureAndKeepFractionalPositions) {
    // The picture is 30 x 20 pixels; Pic has no border and sizes to it.
    EXPECT_FLOAT_EQ(pic_->ScaleWidth(), 30.0f);
    // The 600 twips of the design, 40 pixels, give way to the picture's size because Pic has
    // autoSize.
    EXPECT_FLOAT_EQ(pic_->ScaleHeight(), 20.0f);
    // Frame: 200 x 100 pixels with its 2-pixel sunken edge.
    EXPECT_FLOAT_EQ(frame_->ScaleWidth(), 196.0f);
    // The edge is taken off on both sides: 200 - 2 * 2 = 196 and 100 - 2 * 2 = 96.
    EXPECT_FLOAT_EQ(frame_->ScaleHeight(), 96.0f);
    // The position is in the scale of the parent, Frame, which is pixels: -30 / 15 = -2 and -15 /
    // 15 = -1.
    EXPECT_FLOAT_EQ(pic_->Left(), -2.0f);
    EXPECT_FLOAT_EQ(pic_->Top(), -1.0f);

    // Left() gives back the exact 10.5, although the window itself can only stand on a whole
    // pixel.
    pic_->Move(10.5f, 3.25f);
    EXPECT_FLOAT_EQ(pic_->Left(), 10.5f);
    // GetWindowRect answers in screen coordinates; mapping both corners into Frame's client area
    // leaves out its edge and the form's position.
    RECT r{};
    ::GetWindowRect(WindowOf(pic_), &r);
    ::MapWindowPoints(HWND_DESKTOP, WindowOf(frame_), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 11) << "the nearest whole pixel, halves upwards";
    EXPECT_EQ(r.top, 3);
}

TEST_F(Win32FormsTest, MouseEventsCarryTheButtonsTheKeysAndTheBoxsOwnScale) {
    // Each entry holds button, shift state, x and y, in the order of the event's arguments.
    std::vector<std::vector<float>> downs;
    std::vector<std::vector<float>> moves;
    pic_->MouseDown.Connect([&](std::int16_t b, std::int16_t s, float x, float y) {
        downs.push_back({float(b), float(s), x, y});
    });
    pic_->MouseMove.Connect([&](std::int16_t b, std::int16_t s, float x, float y) {
        moves.push_back({float(b), float(s), x, y});
    });
    const HWND pic = WindowOf(pic_);
    ::SendMessageW(pic, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 7));
    ::SendMessageW(pic, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON | MK_CONTROL, MAKELPARAM(-3, 9));
    ::SendMessageW(pic, WM_LBUTTONUP, 0, MAKELPARAM(-3, 9));
    ASSERT_EQ(downs.size(), 1u);
    // Left button 1, Shift 1, and the position unchanged, since the box's scale is pixels.
    EXPECT_EQ(downs[0], (std::vector<float>{1, 1, 5, 7}));
    ASSERT_EQ(moves.size(), 1u);
    // The buttons held add up, left 1 and right 2 making 3, and Ctrl counts 2. The x of -3 lies
    // left of the box: coordinates are signed and must not turn into large positive numbers.
    EXPECT_EQ(moves[0], (std::vector<float>{3, 2, -3, 9}));
    EXPECT_EQ(::GetCapture(), nullptr) << "the mouse is let go with the last button";
}

TEST_F(Win32FormsTest, ThePersistentImageHoldsThePictureAndWhatIsDrawnIntoIt) {
    ASSERT_NE(pic_->hDC(), 0);
    EXPECT_EQ(frame_->hDC(), 0) << "no AutoRedraw, no persistent image";
    // The picture's pixel (0, 0) is (255, 0, 0): the image holds it.
    const ::HDC dc = platform::win32::ToSystem<::HDC>(pic_->hDC());
    EXPECT_EQ(::GetPixel(dc, 0, 0), RGB(255, 0, 0));
    ::SetPixel(dc, 1, 1, RGB(1, 2, 3));
    // Refresh shows the image again without drawing the picture over it, so the pixel set by hand
    // stays.
    pic_->Refresh();
    EXPECT_EQ(::GetPixel(dc, 1, 1), RGB(1, 2, 3));
    // A new picture begins the image anew.
    pic_->SetPicture(forms::LoadPicture(u":/test.bmp"));
    // The handle is asked for again after SetPicture instead of relying on the old one still
    // belonging to the current image.
    const ::HDC fresh = platform::win32::ToSystem<::HDC>(pic_->hDC());
    EXPECT_NE(::GetPixel(fresh, 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(::GetPixel(fresh, 0, 0), RGB(255, 0, 0));
}

TEST_F(Win32FormsTest, UnloadCancelledKeepsTheWindowAndAnErrorInAHandlerIsReported) {
    bool cancel = true;
    // WM_CLOSE raises Unload, and a handler that sets Cancel keeps the window alive.
    form_->Unload.Connect([&](bool& Cancel) { Cancel = cancel; });
    ::SendMessageW(form_->Implementation().hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(form_->Implementation().hwnd));

    // The exception is thrown inside a system callback and must not travel out through the
    // system's code. It ends up as one report, with the ending flag set and a quit message posted.
    button_->Click.Connect([] { throw platform::Error("坏了"); });
    ::SendMessageW(WindowOf(button_), BM_CLICK, 0, 0);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("坏了"), std::string::npos);
    EXPECT_TRUE(forms::Ending());
    reports_.clear();
    MSG quit;
    // PM_REMOVE also takes the quit message out of the thread's queue, where it would end the
    // message loop of a later test.
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop ends";
}

// A picture the system refuses to draw: Render throws, as the OLE picture does on a failure.
class RefusingPicture final : public platform::IPictureDisp {
  public:
    std::int32_t Width() const override { return 529; }
    std::int32_t Height() const override { return 529; }
    void Render(platform::HDC hdc, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                const platform::RECTL*) const override {
        // Noted before the throw, so the test can tell which device context the failed paint was
        // using. The field is mutable because Render is const.
        drawnInto = hdc;
        throw platform::Error("图片无法绘制");
    }
    mutable platform::HDC drawnInto = 0;
};

TEST_F(Win32FormsTest, AnErrorWhilePaintingIsReportedAndThePaintDeviceContextGivenBack) {
    // A hidden window is sent no WM_PAINT, so UpdateWindow would draw nothing without this.
    form_->Show();
    const auto picture = std::make_shared<RefusingPicture>();
    frame_->SetPicture(picture);  // no AutoRedraw: the picture is drawn at each repaint
    const HWND frame = WindowOf(frame_);
    ::UpdateWindow(frame);
    // Shows that Render was really reached; without it the device context checks below would mean
    // nothing.
    ASSERT_NE(picture->drawnInto, 0);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("图片无法绘制"), std::string::npos);
    reports_.clear();
    MSG quit;
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // EndPaint has given the paint's device context back: it is no longer to be released.
    const ::HDC dc = platform::win32::ToSystem<::HDC>(picture->drawnInto);
    EXPECT_EQ(::ReleaseDC(frame, dc), 0);
    RECT update{};
    // A box left invalid would be sent WM_PAINT again and again, failing and reporting each time.
    EXPECT_FALSE(::GetUpdateRect(frame, &update, FALSE)) << "the box is validated";
    // With the picture gone, no later repaint can add a report that TearDown would count as
    // unexpected.
    frame_->SetPicture(nullptr);
}

// The system's open-file dialog, answered from another thread: a path typed into its file name
// box, then OK.
void AnswerOpenFileDialog(const wchar_t* title, const wchar_t* path) {
    HWND dialog = nullptr;
    // Looks for the dialog by its title up to 200 times, 50 ms apart, which is about ten seconds.
    // The title must therefore be one that no other window has.
    for (int i = 0; i < 200 && dialog == nullptr; ++i) {
        ::Sleep(50);
        dialog = ::FindWindowW(nullptr, title);
    }
    if (dialog == nullptr) {
        return;
    }
    // The text is sent, so it is in place before OK is posted; posting does not wait for the
    // dialog to close.
    HWND name = ::GetDlgItem(dialog, cmb13);  // the file name box, a combo box
    if (name == nullptr) {
        name = ::GetDlgItem(dialog, edt1);  // or an edit box
    }
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(Win32FormsTest, TheOpenFileDialogLeavesTheRecordAsItWasWhenThePathDoesNotFit) {
    // Seven letters and the terminator fill the buffer of 8 bytes, while the path typed in has 32
    // characters.
    char file[8] = "abcdefg";
    char title[] = "Quorblend test dialog";
    platform::OPENFILENAMEA record{};
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record.hwndOwner = form_->hWnd();
    record.lpstrFile = file;
    record.nMaxFile = sizeof file;
    record.lpstrTitle = title;
    // Started before the call, because the dialog is modal and GetOpenFileNameA does not return
    // until it is answered.
    std::thread answer(AnswerOpenFileDialog, L"Quorblend test dialog",
                       L"C:\\windows\\system32\\kernel32.dll");
    const bool chosen = platform::GetOpenFileNameA(&record);
    // Joined before the checks, since destroying a thread that is still joinable ends the process.
    answer.join();
    EXPECT_FALSE(chosen);
    EXPECT_EQ(::CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    // On this error the system writes the size it needs into the first bytes of the buffer, so
    // unchanged text shows that the caller's buffer is protected from that.
    EXPECT_STREQ(file, "abcdefg");
}

TEST_F(Win32FormsTest, AReportThatCannotBeShownStillEndsTheProgram) {
    // Out of memory, say: the box that shows the report fails as well.
    forms::SetErrorBox([](const forms::String&, const forms::String&) { throw std::bad_alloc(); });
    button_->Click.Connect([] { throw platform::Error("坏了"); });
    ::SendMessageW(WindowOf(button_), BM_CLICK, 0, 0);
    EXPECT_TRUE(forms::Ending());
    MSG quit;
    ASSERT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop ends";
    // The quit message carries exit code 1, so the program ends as failed even though no report
    // was seen.
    EXPECT_EQ(quit.wParam, 1u);
}

TEST_F(Win32FormsTest, LoadPictureNamesTheFileAndSaysWhyInChinese) {
    // Gives the error's text, or "loaded" when nothing was thrown, so that an unexpected success
    // fails the search for the expected words.
    auto failure = [](const forms::String& name) {
        try {
            forms::LoadPicture(name);
        } catch (const platform::Error& e) {
            return std::string(e.what());
        }
        return std::string("loaded");
    };
    EXPECT_NE(failure(u"Z:/nonexistent/none.bmp").find("文件不存在"), std::string::npos);
    // The message names the path with backslashes, although it was given with forward slashes.
    EXPECT_NE(failure(u"Z:/nonexistent/none.bmp").find("Z:\\nonexistent\\none.bmp"),
              std::string::npos);
    EXPECT_NE(failure(u":/none.bmp").find("文件不存在"), std::string::npos);
    // An existing folder gets a message of its own, not the one for a missing file.
    EXPECT_NE(failure(u"Z:/tmp").find("文件夹"), std::string::npos);
    {
        // A file larger than any picture that could load is not read at all.
        const std::wstring big = L"Z:" + std::wstring(TEXT(QUORBLEND_BUILD_DIR)) + L"/big.jpg";
        // Under Wine, drive Z: is the root of the Unix file system, so the build directory's path
        // works behind it.
        const HANDLE file = ::CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER size{};
        // One MiB above the limit of 320. Moving the end of the file sets its size without writing
        // any contents.
        size.QuadPart = std::int64_t{321} << 20;
        ::SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
        ::SetEndOfFile(file);
        ::CloseHandle(file);
        // The message is kept so that the file can be deleted before the check.
        const std::string why =
            failure(forms::String(reinterpret_cast<const char16_t*>(big.c_str())));
        ::DeleteFileW(big.c_str());
        EXPECT_NE(why.find("320 MiB 的上限"), std::string::npos) << why;
    }
    {
        // A BMP header announcing 2147483647 x 2147483648 pixels (a top-down height of -2^31):
        // four bytes a pixel of that are more than 64 bits can count.
        const std::string header = testsupport::BmpHeader24(0x7FFFFFFF, 0x80000000, 0);
        const std::wstring huge = L"Z:" + std::wstring(TEXT(QUORBLEND_BUILD_DIR)) + L"/huge.bmp";
        const HANDLE file = ::CreateFileW(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, header.data(), static_cast<DWORD>(header.size()), &written, nullptr);
        ::CloseHandle(file);
        const std::string why =
            failure(forms::String(reinterpret_cast<const char16_t*>(huge.c_str())));
        ::DeleteFileW(huge.c_str());
        // The height is named as a positive 2147483648, which a signed 32-bit number cannot hold:
        // negating -2^31 in 32 bits would overflow.
        EXPECT_NE(why.find("图片太大（2147483647 × 2147483648 像素）"), std::string::npos) << why;
    }
    // The name ends in .jpg, but that alone does not make the file a picture.
    EXPECT_NE(
        failure(forms::FromUtf8(QUORBLEND_TEST_DATA "/hostile/text.jpg")).find("没有可识别的图片"),
        std::string::npos);
    EXPECT_NE(failure(forms::FromUtf8(QUORBLEND_TEST_DATA "/hostile/bmp-65535x65535.bmp"))
                  .find("图片太大"),
              std::string::npos);
    // 65535 is the largest side a GIF can announce, as its sizes are 16-bit fields.
    EXPECT_NE(failure(forms::FromUtf8(QUORBLEND_TEST_DATA "/hostile/gif-65535x65535.gif"))
                  .find("图片太大"),
              std::string::npos);
}

}  // namespace
