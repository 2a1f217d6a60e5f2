// What the tests of the forms run time share: a fixture in which an error that escapes a
// handler is recorded instead of shown in a message box, on a 96-dots-per-inch screen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include <vector>

#include "forms/error_report.h"
#include "forms/screen.h"

namespace testsupport {

class FormsTest : public testing::Test {
  protected:
    void SetUp() override {
        forms::Screen::SetTwipsPerPixel(15.0f, 15.0f);
        forms::ClearEnding();
        forms::SetErrorBox([this](const forms::String& title, const forms::String& text) {
            reports_.push_back(QString::fromStdU16String(title) + QLatin1Char('|') +
                               QString::fromStdU16String(text));
        });
    }

    void TearDown() override {
        EXPECT_TRUE(reports_.empty())
            << "an unexpected error report: " << reports_.front().toStdString();
        // An error after the test must not wait for a click on a message box.
        forms::SetErrorBox([](const forms::String&, const forms::String& text) {
            ADD_FAILURE() << "error reported outside a test: " << forms::ToUtf8(text);
        });
        forms::ClearEnding();
        forms::Screen::SetTwipsPerPixel(15.0f, 15.0f);
    }

    // The reports so far ("title|text"), which the test has now seen.
    std::vector<QString> TakeReports() { return std::exchange(reports_, {}); }

    // Shows a top-level widget and waits until it can take input.
    static void ShowAndActivate(QWidget* window) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

  private:
    std::vector<QString> reports_;
};

}  // namespace testsupport
