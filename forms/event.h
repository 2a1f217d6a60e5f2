// A control's event: the handlers connected to it run, in the order they were connected, each
// time the run time raises it. An error that escapes a handler is reported by the run time and
// ends the program (error_report.h).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "forms/error_report.h"

namespace forms {

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    void Connect(Handler handler) { handlers_.push_back(std::move(handler)); }

    // Connects a member function, as in `CmdBlur->Click.Connect(this, &FrmTest::CmdBlur_Click)`.
    template <class Receiver>
    void Connect(Receiver* receiver, void (Receiver::*method)(Args...)) {
        Connect([receiver, method](Args... args) { (receiver->*method)(args...); });
    }

    void Raise(Args... args) const {
        RunHandlers([&] {
            for (const Handler& handler : handlers_) {
                handler(args...);
            }
        });
    }

  private:
    std::vector<Handler> handlers_;
};

}  // namespace forms
