#include "forms/error_report.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include "forms/qt/strings.h"

namespace forms {
namespace {

struct Report {
    ErrorBox box;
    bool ending = false;
};

Report& TheReport() {
    static Report r;
    return r;
}

QString Reason(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

void ShowMessageBox(const String& title, const String& text) {
    QMessageBox::critical(nullptr, qt::ToQString(title), qt::ToQString(text));
}

}  // namespace

void SetErrorBox(ErrorBox box) {
    TheReport().box = std::move(box);
}

void ReportUncaughtError(std::exception_ptr error) {
    Report& r = TheReport();
    if (r.ending) {
        return;
    }
    r.ending = true;
    const QString title = QGuiApplication::applicationDisplayName();
    const QString text =
        QStringLiteral("运行时错误：\n\n%1\n\n程序将结束。").arg(Reason(std::move(error)));
    (r.box ? r.box : ShowMessageBox)(qt::FromQString(title), qt::FromQString(text));
    QCoreApplication::exit(1);
}

bool Ending() {
    return TheReport().ending;
}

void ClearEnding() {
    TheReport().ending = false;
}

}  // namespace forms
