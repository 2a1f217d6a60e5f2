#include "forms/msg_box.h"

#include <utility>

#include "forms/form.h"
#include "forms/win32/form_impl.h"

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
    const HWND owner = Owner != nullptr ? Owner->Implementation().hwnd : nullptr;
    ::MessageBoxW(owner, win32::Wide(Prompt).c_str(), win32::Wide(Title).c_str(),
                  MB_OK | MB_ICONWARNING | (owner == nullptr ? MB_TASKMODAL : 0));
}

MessageBoxFunction SetMessageBox(MessageBoxFunction box) {
    return std::exchange(TheMessageBox(), std::move(box));
}

}  // namespace forms
