#include "forms/application.h"

#include <QPointer>

#include "forms/error_report.h"
#include "forms/load_picture.h"
#include "forms/screen.h"

namespace forms {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    Screen::ReadPrimaryScreen();
    HideDecoderMessages();
}

int Run(const std::function<std::unique_ptr<Form>()>& createStartUpForm) {
    ClearEnding();
    std::unique_ptr<Form> created;
    try {
        created = createStartUpForm();
    } catch (...) {
        ReportUncaughtError(std::current_exception());
        return 1;
    }

    // Closing the window destroys it, and the message loop ends with it.
    QPointer<Form> form = created.release();
    form->setAttribute(Qt::WA_DeleteOnClose);
    const QMetaObject::Connection quitWhenGone =
        QObject::connect(form, &QObject::destroyed, qApp, &QCoreApplication::quit);
    form->Show();
    const int exitCode = QCoreApplication::exec();

    if (form != nullptr) {  // the loop ended after an error report
        QObject::disconnect(quitWhenGone);
        delete form;
    }
    return Ending() ? 1 : exitCode;
}

}  // namespace forms
