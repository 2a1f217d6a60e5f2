// The report of an uncaught error on Qt: the platform's side of forms/error_report.cpp.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include "forms/qt/strings.h"
#include "forms/shared.h"

namespace forms::shared {

String ErrorReportTitle() {
    return qt::FromQString(QGuiApplication::applicationDisplayName());
}

void ShowErrorReportBox(const String& title, const String& text) {
    QMessageBox::critical(nullptr, qt::ToQString(title), qt::ToQString(text));
}

void QuitMessageLoop(int exitCode) {
    QCoreApplication::exit(exitCode);
}

}  // namespace forms::shared
