// Qt's own texts in the program's language: the program's application object puts them into
// Chinese, so the open-file dialog and the buttons of the message boxes speak it too. A test
// program of its own, because its main() creates the program's Application rather than a
// plain QApplication.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <stdexcept>

#include "dialogs/api.h"
#include "forms/application.h"
#include "forms/error_report.h"
#include "forms/msg_box.h"
#include "forms/qt/application.h"

namespace {

// Runs `read` on the dialog of type T as soon as one shows, then closes it, so that a failing
// test cannot hang in it.
template <class T>
void WhenShown(std::function<void(T&)> read) {
    auto* timer = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(timer, &QTimer::timeout, [timer, waited, read] {
        T* shown = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) {
                shown = dialog;
            }
        }
        if (!shown && !waited->hasExpired(10000)) {
            return;
        }
        if (shown) {
            read(*shown);
            shown->reject();
        } else {
            ADD_FAILURE() << "no dialog was shown";
        }
        timer->stop();
        timer->deleteLater();
        delete waited;
    });
    timer->start(10);
}

QStringList ButtonTexts(const QDialogButtonBox* box) {
    QStringList texts;
    for (const QAbstractButton* button : box->buttons()) {
        texts << button->text().remove(QLatin1Char('&'));
    }
    return texts;
}

TEST(ChineseQtTexts, MessageBoxesHaveAChineseOkButton) {
    struct Case {
        const char* name;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"a file that cannot be opened",
         [] { forms::MsgBox(nullptr, u"文件不存在", u"选择图像"); }},
        {"an uncaught error",
         [] {
             // From within the message loop, which the report ends, as in the program.
             QTimer::singleShot(0, qApp, [] {
                 forms::ReportUncaughtError(std::make_exception_ptr(std::runtime_error("出错了")));
             });
             EXPECT_EQ(QCoreApplication::exec(), 1);
             forms::ClearEnding();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList buttons;
        WhenShown<QMessageBox>(
            [&](QMessageBox& box) { buttons = ButtonTexts(box.findChild<QDialogButtonBox*>()); });
        c.show();
        EXPECT_EQ(buttons, QStringList{QStringLiteral("确定")});
    }
}

TEST(ChineseQtTexts, TheOpenFileDialogsLabelsAndButtonsAreChinese) {
    QStringList labels;
    QStringList buttons;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
            labels << (label ? label->text().remove(QLatin1Char('&')) : QStringLiteral("(none)"));
        }
        buttons = ButtonTexts(dialog.findChild<QDialogButtonBox*>());
    });
    const forms::String chosen = API::ShowOpenFile(0, u"BMP Images|*.bmp", u"选择图像", {});
    EXPECT_TRUE(chosen.empty()) << "cancelled";
    EXPECT_EQ(labels, (QStringList{QStringLiteral("查找范围："), QStringLiteral("文件名称(N)："),
                                   QStringLiteral("文件类型：")}));
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("打开(O)"), QStringLiteral("取消")}));
}

TEST(ChineseQtTexts, ChineseIsTheDefaultLocale) {
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().territory(), QLocale::China);
}

TEST(ChineseQtTexts, WithoutTheTranslationsNothingChanges) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    QLocale::setDefault(QLocale::c());
    EXPECT_FALSE(forms::qt::InstallChineseQtTexts(empty.path()));
    EXPECT_EQ(QLocale(), QLocale::c()) << "the locale is left as it was";
}

}  // namespace

// The desktop matches the window to its entry and icon by this name.
TEST(ProgramApplication, GivesTheDesktopTheApplicationId) {
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral(QUORBLEND_APP_ID));
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own dialogs, as where the desktop offers none of its own.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    forms::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
