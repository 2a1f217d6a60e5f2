#include "forms/error_report.h"

#include <utility>

#include "forms/port.h"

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

String Reason(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return FromUtf8(e.what());
    } catch (...) {
        return u"未知错误";
    }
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
    // The program ends even when the report cannot be shown (no memory left for its text,
    // say); nothing of it escapes into the window procedure or event handler that called this.
    try {
        const String title = port::ErrorReportTitle();
        const String text = u"运行时错误：\n\n" + Reason(std::move(error)) + u"\n\n程序将结束。";
        (r.box ? r.box : port::ShowErrorReportBox)(title, text);
    } catch (...) {
    }
    port::QuitMessageLoop(1);
}

bool Ending() {
    return TheReport().ending;
}

void ClearEnding() {
    TheReport().ending = false;
}

}  // namespace forms
