// GetOpenFileNameA and ShowOpenFile over the real QFileDialog, driven on Qt's offscreen
// platform from within the dialog's own event loop.
#include "platform/open_file_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "dialogs/api.h"
#include "platform/qt/window_handles.h"

using namespace std::string_literals;

namespace {

// Descriptions and pattern lists alternate between the bars, four pairs in all. The first
// description ends in a space and its list in a ";", and the tests expect neither to show in the
// dialog.
const QString kProgramFilter =
    "All Suppported Images |*.bmp;*.jpg;*.gif;|BMP Images|*.bmp|JPG Images|*.jpg|Gif Images|*.gif";

// Runs `act` on the open-file dialog as soon as it is shown; closes it with Cancel afterwards
// if `act` left it open, so that a failing test cannot hang in the dialog.
void WhenDialogShows(std::function<void(QFileDialog&)> act) {
    // Both objects live on the heap because this function returns before the dialog opens; the
    // handler below frees them on whichever of its two endings comes first.
    auto* timer = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog && dialog->isVisible()) {
                // Stopped before `act` runs, since `act` may spin the event loop itself
                // (ShownFiles does, in qWaitFor) and another tick would then start `act` a second
                // time inside the first.
                timer->stop();
                act(*dialog);
                // A failed ASSERT inside `act` returns from `act` alone, so the dialog can still
                // be open here, and the call under test would wait on it.
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog was still open";
                    dialog->reject();
                }
                // Deleted later, not now: this handler belongs to the timer's own connection and
                // is still running.
                timer->deleteLater();
                delete waited;
                return;
            }
        }
        if (waited->hasExpired(10000)) {
            ADD_FAILURE() << "no open-file dialog was shown";
            timer->stop();
            timer->deleteLater();
            delete waited;
        }
    });
    // Ticks arrive only while an event loop runs, so a test calls this first and the blocking
    // dialog call second; the first tick then comes from the dialog's own loop.
    timer->start(10);
}

// Types `path` into the file name box and presses Enter, as a user does.
void Choose(QFileDialog& dialog, const QString& path) {
    // Found by the object name Qt gives this box in its own widget dialog, as are the file list
    // and the file type box elsewhere in these tests.
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(path);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The names the dialog's file list shows as choosable in its current folder, once loaded.
QSet<QString> ShownFiles(QFileDialog& dialog, qsizetype expected) {
    auto* list = dialog.findChild<QListView*>("listView");
    QSet<QString> shown;
    if (!list) {
        ADD_FAILURE() << "the dialog has no file list";
        return shown;
    }
    // The folder is loaded in the background, so each poll starts from an empty set and reads the
    // rows again. `expected` is a minimum: names beyond it found in the same read stay in the set,
    // where the caller's comparison shows them.
    auto read = [&] {
        shown.clear();
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, list->rootIndex());
            // Rows the dialog lists but greys out are not choosable and are left out.
            if (model->flags(index) & Qt::ItemIsEnabled) {
                shown << index.data().toString();
            }
        }
        return shown.size() >= expected;
    };
    if (!QTest::qWaitFor(read, 5000)) {
        ADD_FAILURE() << "the file list did not fill";
    }
    return shown;
}

// A record with buffers of its own of 255 bytes, filled with spaces as ShowOpenFile fills its.
struct DialogRecord {
    explicit DialogRecord(std::string filterPairs, platform::HWND owner = 0) {
        filter = std::move(filterPairs);
        record.lStructSize = platform::OPENFILENAME_SIZE_VERSION_400;
        record.hwndOwner = owner;
        // The record points into this object's own strings, so the object must not be copied or
        // moved while in use, and a test that replaces a string sets its pointer and size again.
        record.lpstrFilter = filter.data();
        record.lpstrFile = file.data();
        record.nMaxFile = static_cast<std::uint32_t>(file.size());
        record.lpstrFileTitle = fileTitle.data();
        record.nMaxFileTitle = static_cast<std::uint32_t>(fileTitle.size());
    }
    std::string filter;
    // 255 bytes with the final NUL, all counted in nMaxFile. The spaces let a test see exactly
    // which bytes a call wrote.
    std::string file = std::string(254, ' ') + '\0';
    std::string fileTitle = std::string(254, ' ') + '\0';
    platform::OPENFILENAMEA record;
};

// Gives each test a temporary folder of its own, removed with the fixture, and a visible window
// registered under the handle that serves as the dialog's owner.
class OpenFileDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ownerHwnd_ = platform::qt::RegisterWindow(&owner_);
        owner_.show();
    }
    // Runs before the members are destroyed, so the handle is withdrawn while the window still
    // exists.
    void TearDown() override { platform::qt::UnregisterWindow(ownerHwnd_); }

    QString Path(const QString& name) const { return folder_.filePath(name); }
    // ShowOpenFile owned by the test's window, in Qt's texts.
    QString ShowOpenFile(const QString& filter, const QString& title, const QString& initDir) {
        return QString::fromStdU16String(API::ShowOpenFile(
            ownerHwnd_, filter.toStdU16String(), title.toStdU16String(), initDir.toStdU16String()));
    }
    // `name` may include a folder, which is created first; the file itself is left empty.
    void Touch(const QString& name) const {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }

    QTemporaryDir folder_;
    QWidget owner_;
    platform::HWND ownerHwnd_ = 0;
};

TEST_F(OpenFileDialogTest, OffersTheFourFileTypesInOrderWithTheFirstSelected) {
    // Filled in while the dialog is open and compared once the call has returned.
    QStringList shownTypes;
    QString selectedType, title, startFolder;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    WhenDialogShows([&](QFileDialog& dialog) {
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < types->count(); ++i) {
            shownTypes << types->itemText(i);
        }
        selectedType = types->currentText();
        title = dialog.windowTitle();
        startFolder = dialog.directory().absolutePath();
        parent = dialog.parentWidget();
        modality = dialog.windowModality();
        dialog.reject();
    });
    EXPECT_EQ(ShowOpenFile(kProgramFilter, "选择图像", folder_.path()), "");
    EXPECT_EQ(shownTypes,
              QStringList({"All Suppported Images", "BMP Images", "JPG Images", "Gif Images"}));
    EXPECT_EQ(selectedType, "All Suppported Images");
    EXPECT_EQ(title, "选择图像");
    EXPECT_EQ(startFolder, QDir(folder_.path()).absolutePath());
    // The record carries only a number for its owner, so this shows that the handle was resolved
    // back to the widget.
    EXPECT_EQ(parent, &owner_);
    EXPECT_EQ(modality, Qt::WindowModal);
}

// The first file type matches each of its patterns; the empty one after the last ";" adds
// nothing.
TEST_F(OpenFileDialogTest, FirstFileTypeShowsBitmapsJpegsAndGifs) {
    // The last name has no dot: it must stay out, because the pattern is "*.gif" and not merely an
    // ending in "gif".
    for (const char* name : {"a.bmp", "b.jpg", "c.gif", "d.png", "e.txt", "gif"}) {
        Touch(name);
    }
    QSet<QString> shown;
    WhenDialogShows([&](QFileDialog& dialog) {
        shown = ShownFiles(dialog, 3);
        dialog.reject();
    });
    ShowOpenFile(kProgramFilter, "选择图像", folder_.path());
    EXPECT_EQ(shown, QSet<QString>({"a.bmp", "b.jpg", "c.gif"}));
}

TEST_F(OpenFileDialogTest, ChosenFileComesBackAsItsFullPath) {
    Touch("photo.jpg");
    Touch("图片/照片.bmp");
    // A typed name of a file that does not exist is accepted too.
    for (const char* name : {"photo.jpg", "图片/照片.bmp", "missing.gif", "没有/文件.txt"}) {
        const QString path = Path(QString::fromUtf8(name));
        SCOPED_TRACE(path.toStdString());
        WhenDialogShows([&](QFileDialog& dialog) { Choose(dialog, path); });
        // The last case goes furthest: its folder does not exist either, and .txt matches none of
        // the four types, yet the path must come back unchanged.
        EXPECT_EQ(ShowOpenFile(kProgramFilter, "选择图像", folder_.path()), path);
    }
}

// The path and the bare name go into their buffers in UTF-8 with a closing NUL, nothing after.
TEST_F(OpenFileDialogTest, ChosenFileFillsBothBuffers) {
    Touch("图片/照片.bmp");
    const QString path = Path("图片/照片.bmp");
    // The s suffix keeps the NULs within the literal; without it the text would end at the first
    // one.
    DialogRecord r("BMP Images\0*.bmp\0\0"s);
    WhenDialogShows([&](QFileDialog& dialog) { Choose(dialog, path); });
    EXPECT_TRUE(platform::GetOpenFileNameA(&r.record));
    const std::string bytes = path.toStdString() + '\0';
    EXPECT_EQ(r.file.substr(0, bytes.size()), bytes);
    // What follows the path's NUL is the old filling. With a path of 40 bytes, `bytes` has 41,
    // then come 213 spaces and the buffer's original last NUL: 255 in all.
    EXPECT_EQ(r.file.substr(bytes.size()), std::string(255 - bytes.size() - 1, ' ') + '\0');
    const std::string name = "照片.bmp\0 "s;
    // The name's NUL is followed by a space in the expected text, to show that the byte after it
    // was not touched.
    EXPECT_EQ(r.fileTitle.substr(0, name.size()), name);
}

TEST_F(OpenFileDialogTest, CancelWritesNothing) {
    DialogRecord r("BMP Images\0*.bmp\0\0"s, ownerHwnd_);
    WhenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(platform::GetOpenFileNameA(&r.record));
    EXPECT_EQ(r.file, std::string(254, ' ') + '\0');
    EXPECT_EQ(r.fileTitle, std::string(254, ' ') + '\0');
}

// 381 bytes fit ShowOpenFile's buffer; 382 fill it to its last byte and 383 do not fit, and
// both give no choice.
TEST_F(OpenFileDialogTest, PathLongerThan381BytesGivesTheEmptyText) {
    const QString folder = Path(QString(200 - folder_.path().size(), u'd'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString prefix = folder + "/";
    const auto named = [&](int bytes) {
        return prefix + QString(bytes - static_cast<int>(prefix.size()) - 4, u'f') + ".bmp";
    };
    ASSERT_EQ(named(381).toUtf8().size(), 381);
    for (const int bytes : {381, 382, 383}) {
        SCOPED_TRACE(bytes);
        const QString path = named(bytes);
        WhenDialogShows([&](QFileDialog& dialog) { Choose(dialog, path); });
        EXPECT_EQ(ShowOpenFile(kProgramFilter, "选择图像", folder), bytes <= 381 ? path : "");
    }
}

TEST_F(OpenFileDialogTest, NameTooLongForTheTitleBufferFailsWithoutWriting) {
    const QString path = Path("abcdef.bmp");
    DialogRecord r("BMP Images\0*.bmp\0\0"s);
    r.fileTitle = std::string(10, ' ');  // "abcdef.bmp" and its NUL take 11
    r.record.lpstrFileTitle = r.fileTitle.data();
    r.record.nMaxFileTitle = 10;
    WhenDialogShows([&](QFileDialog& dialog) { Choose(dialog, path); });
    EXPECT_FALSE(platform::GetOpenFileNameA(&r.record));
    // The path alone would fit its 255 bytes, but a name that does not fit must keep both buffers
    // unwritten.
    EXPECT_EQ(r.file, std::string(254, ' ') + '\0');
    EXPECT_EQ(r.fileTitle, std::string(10, ' '));
}

TEST_F(OpenFileDialogTest, FilterIndexSelectsTheFileTypeAtStart) {
    // The index counts from 1. Both 0 and 4, which is past the last of the three pairs, start on
    // the first type.
    const struct {
        std::uint32_t index;
        const char* selected;
    } cases[] = {{0, "One"}, {1, "One"}, {2, "Two"}, {3, "Three"}, {4, "One"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        DialogRecord r("One\0*.a\0Two\0*.b\0Three\0*.c\0\0"s);
        r.record.nFilterIndex = c.index;
        QString selected;
        WhenDialogShows([&](QFileDialog& dialog) {
            selected = dialog.findChild<QComboBox*>("fileTypeCombo")->currentText();
            dialog.reject();
        });
        platform::GetOpenFileNameA(&r.record);
        EXPECT_EQ(selected, c.selected);
    }
}

// Without an owner, a title or a folder the dialog still opens, with its own caption.
TEST_F(OpenFileDialogTest, BareRecordStillShowsTheDialog) {
    DialogRecord r(""s);
    r.record.lpstrFilter = nullptr;
    // Starts as a non-null pointer, so that the null expected below can only have come from the
    // dialog.
    QWidget* parent = &owner_;
    QString title;
    WhenDialogShows([&](QFileDialog& dialog) {
        parent = dialog.parentWidget();
        title = dialog.windowTitle();
        dialog.reject();
    });
    EXPECT_FALSE(platform::GetOpenFileNameA(&r.record));
    EXPECT_EQ(parent, nullptr);
    // The caption is Qt's own and may depend on its language, so the test asks only that there is
    // one.
    EXPECT_FALSE(title.isEmpty());
}

}  // namespace
