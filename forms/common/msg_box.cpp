/*
 * Shows a message through a replaceable function, or through the port's own box while none is set.
 */
#include "forms/msg_box.h"

#include <utility>

#include "forms/port.h"

namespace forms {
namespace {

MessageBoxFunction& TheMessageBox() {
    static MessageBoxFunction box;
    return box;
}

}  // namespace

void MsgBox(const Form* Owner, const String& Prompt, const String& Title) {
    if (TheMessageBox()) {
        TheMessageBox()(Owner, Prompt, Title);
        return;
    }
    port::ShowMessageBox(Owner, Prompt, Title);
}

MessageBoxFunction SetMessageBox(MessageBoxFunction box) {
    // Hands back the previous function for restoring; an empty one brings back the port's box.
    return std::exchange(TheMessageBox(), std::move(box));
}

}  // namespace forms
