// The program's application object and its start: create the Application first, then let
// Run() show the start-up window and run the message loop until that window is gone.
#pragma once

#include <QApplication>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "forms/form.h"

namespace forms {

class Application : public QApplication {
    Q_OBJECT

  public:
    // Takes the screen's twips per pixel from the primary screen, and puts Qt's own texts
    // (dialogs, message box buttons) into Chinese.
    Application(int& argc, char** argv);
};

// The program's texts are Chinese only, so Qt's own texts are too, whatever the user's locale:
// installs Qt's Simplified Chinese translations from `folder` (by default where Qt keeps its
// translations) and makes Chinese (China) the default locale. Returns false, changing
// nothing, when the translations are not there: Qt's texts then stay English.
bool InstallChineseQtTexts(const QString& folder = {});

// Whether Qt can show windows with these command-line arguments and this environment: there
// is an X or Wayland display, or the platform chosen (-platform, QT_QPA_PLATFORM) needs none.
bool CanShowWindows(const QStringList& arguments, const QProcessEnvironment& environment);

// For main(), before the Application: when Qt cannot show windows, says so in one line on
// standard error and returns false, where Qt would abort with a long report of its own.
bool CheckDisplay(int argc, char** argv);

// Creates the start-up window, shows it (Form::Show) and runs the message loop. The program
// ends when the window is gone: closed, which destroys it, or after an error that escaped a
// handler was reported. Returns the exit code: 0, or 1 after a reported error. An error while
// the window is being created is reported the same way.
int Run(const std::function<std::unique_ptr<Form>()>& createStartUpForm);

template <class StartUpForm>
int Run() {
    return Run([] { return std::make_unique<StartUpForm>(); });
}

}  // namespace forms
