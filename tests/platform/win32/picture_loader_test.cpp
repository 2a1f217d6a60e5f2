// The Windows port's picture loader: the same structure checks as the Linux loader's before the
// system's decoder sees a file, and files that other programs hold open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/win32/picture_loader.h"

// The system's headers, after the project's.
#include "platform/win32/win32_api.h"

namespace {

std::wstring Widen(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

// A file of the test data, by its path under Wine's drive of the whole file system.
std::wstring Data(const std::string& name) {
    return L"Z:" + Widen(QUORBLEND_TEST_DATA "/" + name);
}

// What loading says: "loaded W x H" or the refusal.
std::string Outcome(const std::wstring& path) {
    try {
        const platform::PicturePtr picture = platform::win32::LoadPicture(path);
        return "loaded";
    } catch (const platform::Error& error) {
        return error.what();
    }
}

TEST(Win32PictureLoader, RefusesWhatTheStructureChecksRefuseAsTheLinuxLoaderDoes) {
    struct Case {
        const char* file;
        const char* says;  // a part of the outcome
    };
    const Case cases[] = {
        {"pictures/gradient-160x120.jpg", "loaded"},
        {"hostile/bmp-24-cut-short.bmp", "loaded"},
        {"hostile/bmp-rle8-skips.bmp", "loaded"},
        {"hostile/jpeg-2000-scans.jpg", "图片数据已损坏"},
        {"hostile/jpeg-2000-scans-stray-byte.jpg", "图片数据已损坏"},
        {"hostile/jpeg-progressive-8192x8192-full-colour.jpg", "图片太大（8192 × 8192 像素）"},
        {"hostile/jpeg-progressive-8192x8192-full-colour-stray-byte.jpg",
         "图片太大（8192 × 8192 像素）"},
        {"hostile/png-text-announces-2gib.png", "图片数据已损坏"},
        {"hostile/bmp-65535x65535.bmp", "图片太大（65535 × 65535 像素）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string outcome = Outcome(Data(c.file));
        EXPECT_NE(outcome.find(c.says), std::string::npos) << outcome;
    }
}

TEST(Win32PictureLoader, AFileAnotherProgramHoldsOpenForWritingIsRead) {
    const std::wstring path = L"Z:" + Widen(QUORBLEND_BUILD_DIR "/held-open.bmp");
    ASSERT_TRUE(::CopyFileW(Data("bmpsuite/g/rgb24.bmp").c_str(), path.c_str(), FALSE));
    struct Case {
        const char* what;
        DWORD access;
        DWORD sharing;
    };
    const Case cases[] = {
        {"for writing, sharing reading", GENERIC_WRITE, FILE_SHARE_READ},
        {"for reading and writing, sharing everything", GENERIC_READ | GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
        {"to delete it, sharing reading", DELETE, FILE_SHARE_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HANDLE held = ::CreateFileW(path.c_str(), c.access, c.sharing, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(Outcome(path), "loaded");
        ::CloseHandle(held);
    }
    ::DeleteFileW(path.c_str());
}

}  // namespace
