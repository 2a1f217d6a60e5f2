// What the tests of the window share: a shown FrmTest on a 96-dots-per-inch screen, errors and
// message boxes recorded instead of shown, the open-file dialog replaced by a stand-in that
// "chooses" a given path, and ways to act on the window as a person does.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QString>
#include <QTest>
#include <QWindow>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "dialogs/api.h"
#include "forms/forms.h"
#include "forms/qt/widgets.h"
#include "platform/common/bitmap_view.h"
#include "platform/gdi.h"
#include "platform/soft/std_picture.h"
#include "tests/support/picture24.h"
#include "window/main_window.h"

namespace testsupport {

class WindowTest : public testing::Test {
  protected:
    void SetUp() override {
        forms::Screen::SetTwipsPerPixel(15.0f, 15.0f);
        forms::ClearEnding();
        forms::SetErrorBox([this](const forms::String&, const forms::String& text) {
            errors_.push_back(QString::fromStdU16String(text));
        });
        forms::SetMessageBox(
            [this](const forms::Form*, const forms::String& prompt, const forms::String& title) {
                messages_.push_back(QString::fromStdU16String(title) + QLatin1Char('|') +
                                    QString::fromStdU16String(prompt));
            });
        API::SetOpenFileDialogFunction([this](platform::OPENFILENAMEA* record) {
            ++dialogCalls_;
            dialogOwner_ = record->hwndOwner;
            dialogTitle_ = QString::fromLocal8Bit(record->lpstrTitle);
            dialogInitialDir_ = QString::fromLocal8Bit(record->lpstrInitialDir);
            // The filter: NUL-separated items closed by a second NUL.
            dialogFilter_.clear();
            for (const char* item = record->lpstrFilter; *item != '\0';
                 item += std::strlen(item) + 1) {
                dialogFilter_.push_back(QString::fromLocal8Bit(item));
            }
            if (!chosenPath_) {
                return false;  // the user cancels
            }
            const QByteArray path = chosenPath_->toLocal8Bit();
            std::memcpy(record->lpstrFile, path.constData(), path.size() + 1);
            return true;
        });
        gdiBefore_ = platform::LiveGdiObjects();
        form_ = std::make_unique<FrmTest>();
        form_->Show();
        Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget()));
    }

    void TearDown() override {
        form_.reset();
        EXPECT_TRUE(errors_.empty())
            << "an unexpected error report: " << errors_.front().toStdString();
        forms::SetErrorBox([](const forms::String&, const forms::String& text) {
            ADD_FAILURE() << "error reported outside a test: " << forms::ToUtf8(text);
        });
        forms::SetMessageBox({});
        API::SetOpenFileDialogFunction({});
        forms::ClearEnding();
    }

    FrmTest& Form() { return *form_; }
    // The widgets behind the window and its controls.
    QWidget* Widget() { return forms::qt::WidgetOf(*form_); }
    forms::qt::PictureBox* Pic() { return forms::qt::WidgetOf(form_->Pic); }
    QWindow* Window() { return Widget()->windowHandle(); }
    // The picture Pic holds, as this platform's picture object.
    const platform::StdPicture* PicPicture() {
        return dynamic_cast<const platform::StdPicture*>(Form().Pic->Picture().get());
    }

    // Closes the window as its close box does; the form is destroyed afterwards.
    void CloseWindow() {
        Widget()->close();
        form_.reset();
    }

    // The next open-file dialog "chooses" this path; nullopt cancels.
    void ChooseInDialog(std::optional<QString> path) { chosenPath_ = std::move(path); }

    void ClickBlur() { QTest::mouseClick(forms::qt::WidgetOf(Form().CmdBlur), Qt::LeftButton); }
    void ClickOpen() { QTest::mouseClick(forms::qt::WidgetOf(Form().CmdOpen), Qt::LeftButton); }

    // Sends a mouse event to Pic at (x, y) of Pic's own pixels, with `buttons` held.
    void MouseOnPic(QEvent::Type type, QPointF at, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        QWidget* target = Pic();
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // What the persistent image of Pic holds, as a 24-bit picture.
    Picture24 PersistentImage() {
        platform::BitmapView view;
        EXPECT_TRUE(platform::SelectedBitmap(Form().Pic->hDC(), view));
        Picture24 p;
        p.width = view.width;
        p.height = view.height;
        p.stride = static_cast<int>(platform::DibRowBytes(p.width, 24));
        p.bytes.assign(static_cast<std::size_t>(p.stride) * p.height, 0);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                std::memcpy(&p.bytes[static_cast<std::size_t>(y) * p.stride + 3 * x],
                            view.Row(y) + 4 * x, 3);
            }
        }
        return p;
    }

    // Everything an open must leave as it was when it opens nothing.
    struct State {
        const platform::IPictureDisp* picture;
        QPointF position;
        QSize size;
        QString caption;
        int radius;
        QString radiusLabel;
        std::vector<std::uint8_t> shown;

        bool operator==(const State&) const = default;
    };
    State Snapshot() {
        return {Form().Pic->Picture().get(),
                {Form().Pic->Left(), Form().Pic->Top()},
                Pic()->size(),
                QString::fromStdU16String(Form().Caption()),
                Form().Radius->Value(),
                QString::fromStdU16String(Form().LblRadius->Caption()),
                PersistentImage().bytes};
    }

    std::vector<QString> errors_;
    std::vector<QString> messages_;
    int dialogCalls_ = 0;
    platform::HWND dialogOwner_ = 0;
    QString dialogTitle_;
    QString dialogInitialDir_;
    std::vector<QString> dialogFilter_;
    std::size_t gdiBefore_ = 0;

  private:
    std::unique_ptr<FrmTest> form_;
    std::optional<QString> chosenPath_;
};

}  // namespace testsupport
