#include "dialogs/open_file_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace std::string_literals;

namespace {

using Wide = platform::OPENFILENAMEW;
using Ansi = platform::OPENFILENAMEA;

std::uintptr_t Hook(platform::HWND, std::uint32_t, std::uintptr_t, std::intptr_t) {
    return 0;
}

void SetNumbers(Wide& r) {
    r.lStructSize = 76;
    r.hwndOwner = 0x10002;
    r.hInstance = 0x400000;
    r.nMaxCustFilter = 7;
    r.nFilterIndex = 3;
    r.nMaxFile = 255;
    r.nMaxFileTitle = 128;
    r.Flags = 0x1000;
    r.nFileOffset = 11;
    r.nFileExtension = 17;
    r.lCustData = -5;
    r.lpfnHook = Hook;
}

template <class From, class To>
void ExpectSameNumbers(const From& a, const To& b) {
    EXPECT_EQ(a.lStructSize, b.lStructSize);
    EXPECT_EQ(a.hwndOwner, b.hwndOwner);
    EXPECT_EQ(a.hInstance, b.hInstance);
    EXPECT_EQ(a.nMaxCustFilter, b.nMaxCustFilter);
    EXPECT_EQ(a.nFilterIndex, b.nFilterIndex);
    EXPECT_EQ(a.nMaxFile, b.nMaxFile);
    EXPECT_EQ(a.nMaxFileTitle, b.nMaxFileTitle);
    EXPECT_EQ(a.Flags, b.Flags);
    EXPECT_EQ(a.nFileOffset, b.nFileOffset);
    EXPECT_EQ(a.nFileExtension, b.nFileExtension);
    EXPECT_EQ(a.lCustData, b.lCustData);
    EXPECT_EQ(a.lpfnHook, b.lpfnHook);
}

}  // namespace

TEST(OpenFileRecord, OwnsItsTextsWithTheirWholeLength) {
    API::WideOpenFileRecord record;
    record.SetText(&Wide::lpstrFilter, u"BMP\0*.bmp\0\0"s);
    const char16_t* filter = record.Fields().lpstrFilter;
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(std::u16string(filter, 12), u"BMP\0*.bmp\0\0\0"s);  // its own closing NUL follows
    EXPECT_EQ(record.GetText(&Wide::lpstrFilter), u"BMP\0*.bmp\0\0"s);

    record.SetText(&Wide::lpstrFilter, std::nullopt);
    EXPECT_EQ(record.Fields().lpstrFilter, nullptr);
    EXPECT_EQ(record.GetText(&Wide::lpstrFilter), std::nullopt);
    EXPECT_EQ(record.Fields().lpstrFile, nullptr);
}

// The ANSI copy carries every number unchanged and every text in the local 8-bit encoding
// (UTF-8 here), NULs inside a text included; a null text stays null.
TEST(OpenFileRecord, AnsiCopyConvertsTextsAndKeepsNumbers) {
    API::WideOpenFileRecord wide;
    SetNumbers(wide.Fields());
    wide.SetText(&Wide::lpstrFilter, u"图像\0*.bmp;*.jpg;\0\0"s);
    wide.SetText(&Wide::lpstrFile, std::u16string(254, u' '));
    wide.SetText(&Wide::lpstrTitle, u"选择图像"s);
    wide.SetText(&Wide::lpstrInitialDir, u""s);

    API::AnsiOpenFileRecord ansi;
    API::CopyToAnsi(wide, ansi);
    ExpectSameNumbers(wide.Fields(), ansi.Fields());
    const Ansi& a = ansi.Fields();
    ASSERT_NE(a.lpstrFilter, nullptr);
    const std::string filter = "\xE5\x9B\xBE\xE5\x83\x8F\0*.bmp;*.jpg;\0\0"s;
    EXPECT_EQ(std::string(a.lpstrFilter, filter.size()), filter);
    EXPECT_EQ(std::string(a.lpstrFile, 255), std::string(254, ' ') + '\0');
    EXPECT_STREQ(a.lpstrTitle, "\xE9\x80\x89\xE6\x8B\xA9\xE5\x9B\xBE\xE5\x83\x8F");
    ASSERT_NE(a.lpstrInitialDir, nullptr);
    EXPECT_STREQ(a.lpstrInitialDir, "");
    EXPECT_EQ(a.lpstrCustomFilter, nullptr);
    EXPECT_EQ(a.lpstrFileTitle, nullptr);
    EXPECT_EQ(a.lpstrDefExt, nullptr);
    EXPECT_EQ(a.lpTemplateName, nullptr);
}

// What the dialog function wrote into the copy comes back: the numbers, and every text over the
// whole length of its buffer, the NUL the dialog wrote and the spaces after it included.
TEST(OpenFileRecord, CopyBackBringsWhatTheDialogWrote) {
    API::WideOpenFileRecord wide;
    SetNumbers(wide.Fields());
    wide.SetText(&Wide::lpstrFile, std::u16string(10, u' '));
    wide.SetText(&Wide::lpstrTitle, u"标题"s);
    API::AnsiOpenFileRecord ansi;
    API::CopyToAnsi(wide, ansi);

    Ansi& a = ansi.Fields();
    std::memcpy(a.lpstrFile, "/\xE5\x9B\xBE.b\0", 7);  // "/图.b" and its NUL
    a.nFileOffset = 1;
    a.nFileExtension = 3;
    a.nFilterIndex = 2;
    a.lpstrTitle = nullptr;  // a pointer the dialog changes is not followed

    API::CopyToWide(ansi, wide);
    ExpectSameNumbers(ansi.Fields(), wide.Fields());
    EXPECT_EQ(wide.Fields().nFileOffset, 1);
    EXPECT_EQ(wide.GetText(&Wide::lpstrFile), u"/图.b\0   "s);
    EXPECT_EQ(wide.GetText(&Wide::lpstrTitle), u"标题"s);
    EXPECT_EQ(wide.GetText(&Wide::lpstrFilter), std::nullopt);
    EXPECT_EQ(wide.Fields().lpstrFilter, nullptr);
}
