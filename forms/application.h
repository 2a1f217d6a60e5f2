// The program's application object and its start: create the Application first, then let
// Run() show the start-up window and run the message loop until that window is gone.
#pragma once

#include <functional>
#include <memory>

#include "forms/form.h"

namespace forms {

class Application {
  public:
    // Takes the screen's twips per pixel from the primary screen, puts the toolkit's own texts
    // (dialogs, message box buttons) into Chinese, and keeps the picture decoders' own messages
    // off standard error (see picture_loader::HideDecoderMessages). Where the toolkit converts
    // pictures on threads of its own (Qt), starts them and keeps them; where they cannot be
    // started (too little memory), says so in the error report's box (ReportUncaughtError) and
    // ends the program at once with status 1, where its pictures would wait for ever.
    Application(int& argc, char** argv);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// For main(), before the Application: when the program cannot show windows (no display), says
// so in one line on standard error and returns false, where the toolkit would abort with a long
// report of its own.
bool CheckDisplay(int argc, char** argv);

// Creates the start-up window, shows it (Form::Show) and runs the message loop. The program
// ends when the window is closed, which destroys it, or after an error that escaped a handler
// was reported. Returns the exit code: 0, or 1 after a reported error. An error while the
// window is being created is reported the same way.
int Run(const std::function<std::unique_ptr<Form>()>& createStartUpForm);

template <class StartUpForm>
int Run() {
    return Run([] { return std::make_unique<StartUpForm>(); });
}

}  // namespace forms
