// What happens to an error that escapes an event handler: the run time shows it in its own
// message box, and the program ends. From then on no handler runs any more.
#pragma once

#include <exception>
#include <functional>

#include "forms/texts.h"

namespace forms {

// Shows the report to the user. The run time's own box is a modal message box; tests put one
// of their own so that nothing waits for a click.
using ErrorBox = std::function<void(const String& title, const String& text)>;
// An empty box puts the message box back.
void SetErrorBox(ErrorBox box);

// Reports `error` and ends the program: the message loop stops with exit code 1.
void ReportUncaughtError(std::exception_ptr error);

// True once an error has been reported; Run() clears it when it starts.
bool Ending();
void ClearEnding();

// Runs `handlers` unless the program is ending; reports whatever escapes them. The toolkit's
// own code must never see an exception of ours, so every event is raised through here.
template <class Handlers>
void RunHandlers(Handlers&& handlers) {
    if (Ending()) {
        return;
    }
    try {
        handlers();
    } catch (...) {
        ReportUncaughtError(std::current_exception());
    }
}

}  // namespace forms
