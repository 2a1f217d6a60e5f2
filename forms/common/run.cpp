// Run(), the same on every port up to its message loop (port::RunMessageLoop).
#include "forms/application.h"

#include <exception>

#include "forms/error_report.h"
#include "forms/port.h"

namespace forms {

int Run(const std::function<std::unique_ptr<Form>()>& createStartUpForm) {
    ClearEnding();
    std::unique_ptr<Form> form;
    try {
        form = createStartUpForm();
    } catch (...) {
        ReportUncaughtError(std::current_exception());
        return 1;
    }
    const int exitCode = port::RunMessageLoop(std::move(form));
    return Ending() ? 1 : exitCode;
}

}  // namespace forms
