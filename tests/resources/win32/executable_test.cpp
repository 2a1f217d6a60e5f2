// quorblend.exe as a Windows executable: the resources it carries, read back through the
// system's own resource and version functions, and the picture it shows at start, decoded
// from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/ole_picture.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace {

// Each test maps the executable as data, so none of its code runs, while the resource functions
// still accept the handle.
class Executable : public testing::Test {
  protected:
    void SetUp() override {
        module_ = ::LoadLibraryExW(QUORBLEND_EXECUTABLE_W, nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "cannot open " << QUORBLEND_EXECUTABLE;
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when there is no module to free.
        if (module_ != nullptr) {
            ::FreeLibrary(module_);
        }
    }

    // Takes the type first, whereas FindResourceW wants the name first. The bytes are copied, so
    // they do not depend on the module staying loaded, and a resource that is not found gives an
    // empty vector.
    std::vector<std::uint8_t> Resource(const wchar_t* type, const wchar_t* name) const {
        const HRSRC found = ::FindResourceW(module_, name, type);
        if (found == nullptr) {
            return {};
        }
        const auto* data =
            static_cast<const std::uint8_t*>(::LockResource(::LoadResource(module_, found)));
        return {data, data + ::SizeofResource(module_, found)};
    }

    HMODULE module_ = nullptr;
};

TEST_F(Executable, CarriesTheIconGroupOneWithItsImage30001) {
    const std::vector<std::uint8_t> group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    ASSERT_EQ(group.size(), 6u + 14u);
    EXPECT_EQ(group[4], 1) << "one image";
    EXPECT_EQ(group[6], 32) << "32 pixels wide";
    // The id is stored low byte first: 0x31 and 0x75 give 0x7531, which is 30001.
    EXPECT_EQ(group[6 + 12] | (group[6 + 13] << 8), 30001);
    EXPECT_FALSE(Resource(RT_ICON, MAKEINTRESOURCEW(30001)).empty());
    // Lets the system choose and decode the image through the group. Without LR_SHARED the icon
    // belongs to the test, which destroys it.
    const HICON icon = static_cast<HICON>(
        ::LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    EXPECT_NE(icon, nullptr);
    ::DestroyIcon(icon);
}

TEST_F(Executable, CarriesTheVersionBlockInSimplifiedChinese) {
    // The version functions open the file by its path and do not use module_. The first call gives
    // the size of the buffer that the second one fills.
    const DWORD size = ::GetFileVersionInfoSizeW(QUORBLEND_EXECUTABLE_W, nullptr);
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(QUORBLEND_EXECUTABLE_W, 0, size, block.data()));
    // Looks up a string by language, code page and name, as in
    // \StringFileInfo\080404B0\ProductName. The system returns a pointer into block, so the text
    // is copied into a string; a missing or empty entry gives an empty one.
    auto value = [&](const wchar_t* name) {
        void* text = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
        if (!::VerQueryValueW(block.data(), path.c_str(), &text, &length) || length == 0) {
            return std::wstring();
        }
        return std::wstring(static_cast<const wchar_t*>(text));
    };
    EXPECT_EQ(value(L"ProductName"), L"Quorblend");
    EXPECT_EQ(value(L"OriginalFilename"), L"quorblend.exe");
    EXPECT_EQ(value(L"CompanyName"), L"Quorblend 开发组");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path gives the fixed part, again as a pointer into block.
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(Executable, CarriesTheManifestWithTheCommonControlsAndTheUtf8CodePage) {
    const std::vector<std::uint8_t> bytes = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    const std::string xml(bytes.begin(), bytes.end());
    EXPECT_NE(xml.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    // The tag is part of the search, so the text has to end in UTF-8 directly before it, without
    // white space.
    EXPECT_NE(xml.find(">UTF-8</activeCodePage>"), std::string::npos);
}

TEST_F(Executable, CarriesTheBuiltInPhotoThatTheSystemDecodesAt1024By768) {
    // This resource is named by a string, not by an ordinal as the icon and the manifest are.
    const std::vector<std::uint8_t> photo = Resource(RT_RCDATA, L"builtin-photo.jpg");
    ASSERT_FALSE(photo.empty());
    const auto picture = platform::win32::OlePicture::Load(photo);
    // HIMETRIC at the screen's 96 dots per inch.
    EXPECT_NEAR(picture->Width(), 1024 * 2540 / 96, 1);
    // With 2540 units to the inch and integer division, 1024 pixels make 27093 and 768 make 20320;
    // the margin of 1 allows for rounding.
    EXPECT_NEAR(picture->Height(), 768 * 2540 / 96, 1);
    EXPECT_FALSE(Resource(RT_RCDATA, L"quorblend.ico").empty());
}

}  // namespace
