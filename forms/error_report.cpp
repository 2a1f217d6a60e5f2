/*
 * Reports an uncaught error and stops the Qt event loop, over one static Report that every
 * function here shares. Only the first error since ClearEnding is shown; later ones return at
 * once.
 */
#include "forms/error_report.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace forms {
namespace {

struct Report {
    ErrorBox box;
    bool ending = false;
};

Report& report() {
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

void ShowMessageBox(const QString& title, const QString& text) {
    QMessageBox::critical(nullptr, title, text);
}

}  // namespace

void SetErrorBox(ErrorBox box) {
    report().box = std::move(box);
}

void ReportUncaughtError(std::exception_ptr error) {
    Report& r = report();
    if (r.ending) {
        return;
    }
    // Set before the box opens: a modal box runs its own event loop, and events raised meanwhile
    // must find Ending() true so that RunHandlers skips their handlers.
    r.ending = true;
    const QString title = QGuiApplication::applicationDisplayName();
    const QString text =
        QStringLiteral("运行时错误：\n\n%1\n\n程序将结束。").arg(Reason(std::move(error)));
    (r.box ? r.box : ShowMessageBox)(title, text);
    QCoreApplication::exit(1);
}

bool Ending() {
    return report().ending;
}

void ClearEnding() {
    report().ending = false;
}

}  // namespace forms
