// ShowOpenFile with a stand-in dialog function, which records the ANSI record it is given and
// answers as a test tells it.
#include "dialogs/api.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <optional>
#include <string>

#include "platform/instance.h"

using namespace std::string_literals;

namespace {

const QString kProgramFilter =
    "All Suppported Images |*.bmp;*.jpg;*.gif;|BMP Images|*.bmp|JPG Images|*.jpg|Gif Images|*.gif";

std::optional<std::string> Text(const char* text) {
    return text ? std::optional(std::string(text)) : std::nullopt;
}

// The filter list up to and including the NUL that closes it.
std::string FilterBytes(const char* filter) {
    std::string bytes;
    for (const char* item = filter; *item; item += std::strlen(item) + 1) {
        bytes += item + "\0"s;
    }
    return bytes + '\0';
}

// A copy of the record the dialog function received, with the texts read during the call.
struct Received {
    platform::OPENFILENAMEA record;
    std::string filter;
    std::string file;       // all nMaxFile bytes
    std::string fileTitle;  // all nMaxFileTitle bytes
    std::optional<std::string> initialDir, title;
};

class ShowOpenFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = API::SetOpenFileDialogFunction([this](platform::OPENFILENAMEA* r) {
            Received got{*r, {}, {}, {}, Text(r->lpstrInitialDir), Text(r->lpstrTitle)};
            if (r->lpstrFilter) {
                got.filter = FilterBytes(r->lpstrFilter);
            }
            if (r->lpstrFile) {
                got.file.assign(r->lpstrFile, r->nMaxFile);
            }
            if (r->lpstrFileTitle) {
                got.fileTitle.assign(r->lpstrFileTitle, r->nMaxFileTitle);
            }
            received_ = got;
            if (r->lpstrFile && write_.size() <= r->nMaxFile) {
                std::memcpy(r->lpstrFile, write_.data(), write_.size());
            }
            // Numbers that the next call must not see again.
            r->nFilterIndex = 3;
            r->Flags = 0x1000;
            r->nFileOffset = 9;
            return answer_;
        });
    }
    void TearDown() override { API::SetOpenFileDialogFunction(previous_); }

    // The dialog will write `bytes` over the start of lpstrFile and return `answer`.
    void Answer(std::string bytes, bool answer) {
        write_ = std::move(bytes);
        answer_ = answer;
    }

    QString Show(const QString& filter = kProgramFilter, const API::Variant& initDir = u"") {
        received_.reset();
        return QString::fromStdU16String(
            API::ShowOpenFile(owner_, filter.toStdU16String(), u"选择图像", initDir));
    }

    const std::int32_t owner_ = 0x10002;
    std::optional<Received> received_;

  private:
    API::OpenFileDialogFunction previous_;
    std::string write_;
    bool answer_ = false;
};

}  // namespace

TEST_F(ShowOpenFileTest, EveryCallHandsTheDialogAFreshRecord) {
    Answer("/tmp/a.bmp\0"s, true);
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        Show("BMP Images|*.bmp", u"/home/用户/图片");
        ASSERT_TRUE(received_);
        const platform::OPENFILENAMEA& r = received_->record;
        EXPECT_EQ(r.lStructSize, 76u);
        EXPECT_EQ(r.hwndOwner, owner_);
        EXPECT_EQ(r.hInstance, platform::InstanceHandle());
        EXPECT_EQ(received_->filter, "BMP Images\0*.bmp\0\0"s);
        EXPECT_EQ(r.lpstrCustomFilter, nullptr);
        EXPECT_EQ(r.nMaxCustFilter, 0u);
        EXPECT_EQ(r.nFilterIndex, 0u);
        EXPECT_EQ(received_->file, std::string(382, ' ') + '\0');
        EXPECT_EQ(r.nMaxFile, 383u);
        EXPECT_EQ(received_->fileTitle, std::string(382, ' ') + '\0');
        EXPECT_EQ(r.nMaxFileTitle, 383u);
        EXPECT_EQ(received_->initialDir, "/home/用户/图片");
        EXPECT_EQ(received_->title, "选择图像");
        EXPECT_EQ(r.Flags, 0u);
        EXPECT_EQ(r.nFileOffset, 0);
        EXPECT_EQ(r.nFileExtension, 0);
        EXPECT_EQ(r.lpstrDefExt, nullptr);
        EXPECT_EQ(r.lCustData, 0);
        EXPECT_EQ(r.lpfnHook, nullptr);
        EXPECT_EQ(r.lpTemplateName, nullptr);
    }
}

// The program's own filter keeps its items as they stand: the space after the first
// description and the ";" after the first pattern list.
TEST_F(ShowOpenFileTest, FilterItemsBecomeNulSeparatedPairs) {
    Show(kProgramFilter);
    ASSERT_TRUE(received_);
    EXPECT_EQ(received_->filter,
              "All Suppported Images \0*.bmp;*.jpg;*.gif;\0BMP Images\0*.bmp\0"
              "JPG Images\0*.jpg\0Gif Images\0*.gif\0\0"s);
}

TEST_F(ShowOpenFileTest, InitialFolderIsTheTextFormOfInitDir) {
    const struct {
        API::Variant initDir;
        std::string expected;
    } cases[] = {{API::Variant(), ""}, {u"", ""}, {u"/tmp", "/tmp"}, {42, "42"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Show(kProgramFilter, c.initDir);
        ASSERT_TRUE(received_);
        EXPECT_EQ(received_->initialDir, c.expected);
    }
}

TEST_F(ShowOpenFileTest, ResultIsTheWrittenPathUpToItsNulWithoutSpaces) {
    const struct {
        std::string written;
        bool answer;
        QString expected;
    } cases[] = {
        {"/home/user/a.bmp\0"s, true, "/home/user/a.bmp"},
        {"/home/user/a.bmp", true, "/home/user/a.bmp"},  // no NUL: the buffer's spaces follow
        {"  /p/a b.bmp  \0"s, true, "/p/a b.bmp"},
        {"\t/p/a.bmp\n\0"s, true, "\t/p/a.bmp\n"},  // spaces only, no other white space
        {"/p/a.bmp\0/q/b.bmp\0"s, true, "/p/a.bmp"},
        {"/home/用户/图片/照片.jpg\0"s, true, "/home/用户/图片/照片.jpg"},
        {"", true, ""},
        {"/p/a.bmp\0"s, false, ""},  // cancel, whatever is in the buffer
        {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Answer(c.written, c.answer);
        EXPECT_EQ(Show(), c.expected);
    }
}

// The buffer holds a path of 127 Chinese characters in UTF-8 (381 bytes), as many as 255 bytes
// held in the Chinese code page; a path that reaches the buffer's last byte may have been cut by
// the dialog, and is no choice at all.
TEST_F(ShowOpenFileTest, APathOf127ChineseCharactersFitsAndOneThatFillsTheBufferIsNone) {
    struct Case {
        const char* what;
        std::string written;
        QString expected;
    };
    const QString chinese(127, u'图');
    ASSERT_EQ(chinese.toUtf8().size(), 381);
    const QString longest = "/" + QString(126, u'图') + "ab";
    ASSERT_EQ(longest.toUtf8().size(), 381);
    const Case cases[] = {
        {"127 Chinese characters", chinese.toStdString() + '\0', chinese},
        {"381 bytes", longest.toStdString() + '\0', longest},
        {"382 bytes, to the buffer's last byte", (longest + "c").toStdString() + '\0', ""},
        {"cut in the middle of a character",
         (QString(127, u'图') + u'图').toStdString().substr(0, 382) + '\0', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(c.written, true);
        EXPECT_EQ(Show(), c.expected);
    }
}
