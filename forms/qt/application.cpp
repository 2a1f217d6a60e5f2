#include "forms/application.h"

#include <QApplication>

#include "forms/error_report.h"
#include "forms/qt/form_window.h"
#include "forms/screen.h"

namespace forms {

class Application::Impl {
  public:
    Impl(int& argc, char** argv) : application(argc, argv) {}

    QApplication application;
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {
    Screen::ReadPrimaryScreen();
}

Application::~Application() = default;

int Run(const std::function<std::unique_ptr<Form>()>& createStartUpForm) {
    ClearEnding();
    std::unique_ptr<Form> form;
    try {
        form = createStartUpForm();
    } catch (...) {
        ReportUncaughtError(std::current_exception());
        return 1;
    }

    // Closing the window ends the message loop; the window is destroyed after it.
    form->Implementation().window->closed = [] { QCoreApplication::quit(); };
    form->Show();
    const int exitCode = QCoreApplication::exec();
    form.reset();
    return Ending() ? 1 : exitCode;
}

}  // namespace forms
