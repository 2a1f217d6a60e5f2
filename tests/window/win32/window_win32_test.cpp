// The program's window on Windows (under Wine here), for a long session and against hostile
// files: the real window made, a picture opened through its button, blurred and the window
// closed, round after round, with every GDI object given back and no growth in private memory;
// and files that anyone may hand the loader, each refused in Chinese with the file's name, or
// (a BMP cut short) loaded as far as it goes, with nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/api.h"
#include "forms/error_report.h"
#include "forms/load_picture.h"
#include "forms/msg_box.h"
#include "forms/screen.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "tests/support/bmp_header.h"
#include "window/main_window.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "forms/win32/form_window.h"
#include "platform/win32/win32_api.h"
#include "tests/support/win32/win32_test_support.h"
// After <windows.h>.
#include <psapi.h>

namespace {

using testsupport::Pump;
using testsupport::WindowOf;

// The memory the process has committed for itself alone: what a leak makes grow. Wine leaves
// PrivateUsage at 0 and gives the same figure as the commit charge, as Windows does too.
std::int64_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(),
                                reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                sizeof counters)) {
        return -1;
    }
    return static_cast<std::int64_t>(counters.PrivateUsage != 0 ? counters.PrivateUsage
                                                                : counters.PagefileUsage);
}

std::wstring Wide(const std::string& utf8) {
    return forms::win32::Wide(forms::FromUtf8(utf8));
}

std::string Backslashed(std::string path) {
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

class WindowWin32Test : public testing::Test {
  protected:
    void SetUp() override {
        forms::Screen::SetTwipsPerPixel(15.0f, 15.0f);
        forms::ClearEnding();
        forms::SetErrorBox([this](const forms::String&, const forms::String& text) {
            reports_.push_back(forms::ToUtf8(text));
        });
        forms::SetMessageBox(
            [this](const forms::Form*, const forms::String& prompt, const forms::String&) {
                reports_.push_back(forms::ToUtf8(prompt));
            });
        API::SetOpenFileDialogFunction([this](platform::OPENFILENAMEA* record) {
            std::memcpy(record->lpstrFile, chosen_.c_str(), chosen_.size() + 1);
            return true;
        });
    }

    void TearDown() override {
        forms::SetErrorBox({});
        forms::SetMessageBox({});
        API::SetOpenFileDialogFunction({});
        forms::ClearEnding();
    }

    // One round: the window from its design; a picture opened through its button and blurred
    // twice; the window closed as its close box does, and destroyed. The window is shown and
    // painted only when `shown`: without a window manager (Xvfb alone) Wine waits two seconds
    // for a shown window to be withdrawn when it is destroyed.
    void Round(const std::string& picture, float width, bool shown) {
        auto form = std::make_unique<FrmTest>();
        if (shown) {
            form->Show();
            Pump();
        }
        chosen_ = picture;
        ::SendMessageW(WindowOf(form->CmdOpen), BM_CLICK, 0, 0);
        ASSERT_FLOAT_EQ(form->Pic->ScaleWidth(), width) << picture << " is in the box";
        ::SendMessageW(WindowOf(form->CmdBlur), BM_CLICK, 0, 0);
        form->Radius->SetValue(3);
        ::SendMessageW(WindowOf(form->CmdBlur), BM_CLICK, 0, 0);
        ASSERT_NE(form->ImageBuffer(), nullptr) << "blurred";
        mostGdiObjects_ = std::max(mostGdiObjects_, platform::LiveGdiObjects());
        if (shown) {
            ::UpdateWindow(form->Implementation().hwnd);
        }
        Pump();
        const HWND hwnd = form->Implementation().hwnd;
        ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
        ASSERT_FALSE(::IsWindow(hwnd)) << "closed";
        ASSERT_EQ(form->ImageBuffer(), nullptr) << "the image buffer is given back at Unload";
        form.reset();
        Pump();
    }

    std::string chosen_;
    std::size_t mostGdiObjects_ = 0;
    std::vector<std::string> reports_;
};

TEST_F(WindowWin32Test, ManyRoundsGiveBackEveryGdiObjectAndGrowNoPrivateMemory) {
    struct Picture {
        std::string path;
        float width;
    };
    const Picture pictures[] = {
        {QUORBLEND_TEST_DATA "/bmpsuite/g/rgb24.bmp", 127.0f},
        {QUORBLEND_TEST_DATA "/bmpsuite/g/pal8.bmp", 127.0f},
        {QUORBLEND_SOURCE_DIR "/tests/forms/win32/test.bmp", 30.0f},
    };
    constexpr int kRounds = 100;
    constexpr int kWarmUp = 20;
    const std::size_t gdiAtStart = platform::LiveGdiObjects();
    std::int64_t privateAfterWarmUp = 0;
    const DWORD start = ::GetTickCount();
    for (int round = 1; round <= kRounds; ++round) {
        const Picture& p = pictures[round % 3];
        ASSERT_NO_FATAL_FAILURE(Round(p.path, p.width, round == 1)) << "round " << round;
        ASSERT_EQ(platform::LiveGdiObjects(), gdiAtStart) << "after round " << round;
        if (round == kWarmUp) {
            privateAfterWarmUp = PrivateBytes();
        }
    }
    const std::int64_t privateAtEnd = PrivateBytes();
    ASSERT_GT(privateAfterWarmUp, 0);
    const double growthMb =
        static_cast<double>(privateAtEnd - privateAfterWarmUp) / (1024.0 * 1024.0);
    std::printf(
        "[   COST   ] %d rounds in %.1f s; %zu GDI objects before and after, %zu in a round; "
        "private %.1f MB at "
        "round %d, %.1f MB at round %d (%+.2f MB)\n",
        kRounds, static_cast<double>(::GetTickCount() - start) / 1000.0, gdiAtStart,
        mostGdiObjects_, static_cast<double>(privateAfterWarmUp) / (1024.0 * 1024.0), kWarmUp,
        static_cast<double>(privateAtEnd) / (1024.0 * 1024.0), kRounds, growthMb);
    EXPECT_GT(mostGdiObjects_, gdiAtStart) << "the count sees the window's objects";
    EXPECT_LT(growthMb, 2.0);
    EXPECT_TRUE(reports_.empty()) << "an unexpected report: " << reports_.front();
}

// Writes `bytes` to a new file in the build folder and returns its path.
std::string MadeFile(const char* name, const std::string& bytes) {
    const std::string path = std::string(QUORBLEND_BUILD_DIR) + "/" + name;
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return path;
}

std::string FileStart(const std::string& path, std::size_t count) {
    std::string bytes(count, '\0');
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const std::size_t read = f != nullptr ? std::fread(bytes.data(), 1, count, f) : 0;
    if (f != nullptr) {
        std::fclose(f);
    }
    bytes.resize(read);
    return bytes;
}

TEST_F(WindowWin32Test, HostileFilesAreRefusedInChineseNamingTheFileAndLeaveNothing) {
    // rgb24.bmp cut inside its pixels: the header promises 127 x 64, a few rows follow.
    const std::string cut =
        MadeFile("cut-in-pixels.bmp", FileStart(QUORBLEND_TEST_DATA "/bmpsuite/g/rgb24.bmp", 600));
    // A 24-bit BMP header that promises 4000 x 4000 pixels (48 MB, within what may load), and
    // no pixels after it.
    const std::string promise =
        MadeFile("no-pixels-4000x4000.bmp", testsupport::BmpHeader24(4000, 4000, 0));
    const std::string folder = std::string(QUORBLEND_BUILD_DIR) + "/文件夹.bmp";
    ::CreateDirectoryW(Wide(folder).c_str(), nullptr);
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {QUORBLEND_TEST_DATA "/hostile/empty.jpg", "文件是空的"},
        {QUORBLEND_TEST_DATA "/hostile/text.jpg", "没有可识别的图片"},
        {promise, "图片数据已损坏"},  // as on Linux: the file ends with its headers
        {QUORBLEND_TEST_DATA "/hostile/bmp-65535x65535.bmp", "图片太大（65535 × 65535 像素）"},
        // Refused by the checks both ports share, before the system's decoder sees them.
        {QUORBLEND_TEST_DATA "/hostile/jpeg-2000-scans-stray-byte.jpg", "图片数据已损坏"},
        {QUORBLEND_TEST_DATA "/hostile/jpeg-progressive-8192x8192-full-colour-stray-byte.jpg",
         "图片太大（8192 × 8192 像素）"},
        {folder, "这是一个文件夹，不是文件"},
    };
    const std::size_t gdiAtStart = platform::LiveGdiObjects();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why = "loaded";
        try {
            forms::LoadPicture(forms::FromUtf8(c.path));
        } catch (const platform::Error& e) {
            why = e.what();
        }
        EXPECT_EQ(why.find("无法载入图片“" + Backslashed(c.path) + "”："), 0u) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(platform::LiveGdiObjects(), gdiAtStart);
    }
    // A BMP cut inside its pixels loads at the size its header gives, as on Linux, the rest of
    // it in one colour; nothing is left behind.
    for (const std::string& path :
         {cut, std::string(QUORBLEND_TEST_DATA "/bmpsuite/b/shortfile.bmp")}) {
        SCOPED_TRACE(path);
        const platform::PicturePtr picture = forms::LoadPicture(forms::FromUtf8(path));
        ASSERT_NE(picture, nullptr);
        EXPECT_NEAR(picture->Width() * 96.0 / 2540.0, 127.0, 0.5);
        EXPECT_NEAR(picture->Height() * 96.0 / 2540.0, 64.0, 0.5);
    }
    EXPECT_EQ(platform::LiveGdiObjects(), gdiAtStart);
    ::RemoveDirectoryW(Wide(folder).c_str());
    ::DeleteFileW(Wide(cut).c_str());
    ::DeleteFileW(Wide(promise).c_str());
}

}  // namespace
