// The Win32 forms run time's own: what the system's controls and windows do besides the
// behaviour every port shares (tests/forms/), driven with the messages the system sends.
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
#include "forms/load_picture.h"
#include "forms/picture_box.h"
#include "forms/screen.h"
#include "forms/win32/form_window.h"
#include "forms/win32/picture_box.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/open_file_dialog.h"
#include "tests/forms/window_design.h"
#include "tests/support/bmp_header.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"
#include "tests/support/win32/win32_test_support.h"
// After <windows.h>: the dialog's control identifiers and error codes.
#include <cderr.h>
#include <dlgs.h>

namespace {

using testsupport::WindowOf;

class Win32FormsTest : public testing::Test {
  protected:
    void SetUp() override {
        forms::Screen::SetTwipsPerPixel(15.0f, 15.0f);
        forms::ClearEnding();
        forms::SetErrorBox([this](const forms::String&, const forms::String& text) {
            reports_.push_back(forms::ToUtf8(text));
        });
        form_ = std::make_unique<forms::Form>(formstest::WindowDesign());
        container_ = form_->Control<forms::PictureBox>("Container");
        pic_ = form_->Control<forms::PictureBox>("Pic");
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

    template <class Control>
    HWND Window(const char* name) const {
        return WindowOf(form_->Control<Control>(name));
    }

    std::unique_ptr<forms::Form> form_;
    forms::PictureBox* container_ = nullptr;
    forms::PictureBox* pic_ = nullptr;
    std::vector<std::string> reports_;
};

// The z-order of the controls follows the tab indexes, for the dialog manager, which stops at a
// picture box and does not enter it (Tab itself is the run time's, tests/forms/form_test.cpp).
TEST_F(Win32FormsTest, TheDialogManagerWalksTheTabIndexesPastTheLabels) {
    form_->Show();
    const HWND form = form_->Implementation().hwnd;
    EXPECT_EQ(::GetNextDlgTabItem(form, Window<forms::CommandButton>("CmdBlur"), FALSE),
              Window<forms::HScrollBar>("Radius"));
    EXPECT_EQ(::GetNextDlgTabItem(form, Window<forms::HScrollBar>("Radius"), FALSE),
              Window<forms::PictureBox>("Container"));
    EXPECT_EQ(::GetNextDlgTabItem(form, Window<forms::PictureBox>("Container"), FALSE),
              Window<forms::CommandButton>("CmdOpen"));
    EXPECT_EQ(::GetNextDlgTabItem(form, Window<forms::HScrollBar>("Radius"), TRUE),
              Window<forms::CommandButton>("CmdBlur"));
}

// SB_THUMBPOSITION carries where the thumb was let go; let go where Value already is, it changes
// nothing.
TEST_F(Win32FormsTest, AThumbLetGoWhereTheValueIsRaisesNoChange) {
    auto* bar = form_->Control<forms::HScrollBar>("Radius");
    int changes = 0;
    bar->Change.Connect([&] { ++changes; });
    const HWND window = WindowOf(bar);
    for (const WORD request : {SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}) {
        ::SendMessageW(::GetParent(window), WM_HSCROLL, MAKEWPARAM(request, 20),
                       reinterpret_cast<LPARAM>(window));
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(bar->Value(), 20);
    EXPECT_EQ(::GetScrollPos(window, SB_CTL), 20);
}

TEST_F(Win32FormsTest, APictureBoxKeepsTheMouseUntilItsLastButtonIsUp) {
    const HWND pic = WindowOf(pic_);
    ::SendMessageW(pic, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7));
    EXPECT_EQ(::GetCapture(), pic);
    ::SendMessageW(pic, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(5, 7));
    ::SendMessageW(pic, WM_LBUTTONUP, MK_RBUTTON, MAKELPARAM(-3, 9));
    EXPECT_EQ(::GetCapture(), pic) << "a button is still down";
    ::SendMessageW(pic, WM_RBUTTONUP, 0, MAKELPARAM(-3, 9));
    EXPECT_EQ(::GetCapture(), nullptr) << "the mouse is let go with the last button";
}

TEST_F(Win32FormsTest, APictureOfTheProgramsResourcesLoadsIntoThePersistentImage) {
    // test.bmp, among the test program's resources: 30 x 20 pixels, its pixel (0, 0) red.
    pic_->SetPicture(forms::LoadPicture(u":/test.bmp"));
    EXPECT_FLOAT_EQ(pic_->ScaleWidth(), 30.0f);
    EXPECT_FLOAT_EQ(pic_->ScaleHeight(), 20.0f);
    const ::HDC dc = platform::win32::ToSystem<::HDC>(pic_->hDC());
    EXPECT_EQ(::GetPixel(dc, 0, 0), RGB(255, 0, 0));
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
    form_->Show();
    const auto picture = std::make_shared<RefusingPicture>();
    container_->SetPicture(picture);  // no AutoRedraw: the picture is drawn at each repaint
    const HWND frame = WindowOf(container_);
    ::UpdateWindow(frame);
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
    EXPECT_FALSE(::GetUpdateRect(frame, &update, FALSE)) << "the box is validated";
    container_->SetPicture(nullptr);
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
