// The message boxes on Qt: the report of an uncaught error (forms/common/error_report.cpp) and
// MsgBox's box (forms/common/msg_box.cpp).
#include <QGuiApplication>
#include <QMessageBox>

#include "forms/port.h"
#include "forms/qt/strings.h"
#include "forms/qt/widgets.h"

namespace forms::port {

String ErrorReportTitle() {
    return qt::FromQString(QGuiApplication::applicationDisplayName());
}

void ShowErrorReportBox(const String& title, const String& text) {
    QMessageBox::critical(nullptr, qt::ToQString(title), qt::ToQString(text));
}

void ShowMessageBox(const Form* Owner, const String& Prompt, const String& Title) {
    QMessageBox::warning(Owner != nullptr ? qt::WidgetOf(*Owner) : nullptr, qt::ToQString(Title),
                         qt::ToQString(Prompt));
}

}  // namespace forms::port
