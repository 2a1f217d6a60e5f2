#include "forms/msg_box.h"

#include <QMessageBox>

#include <utility>

#include "forms/qt/strings.h"
#include "forms/qt/widgets.h"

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
    QMessageBox::warning(Owner != nullptr ? qt::WidgetOf(*Owner) : nullptr, qt::ToQString(Title),
                         qt::ToQString(Prompt));
}

MessageBoxFunction SetMessageBox(MessageBoxFunction box) {
    return std::exchange(TheMessageBox(), std::move(box));
}

}  // namespace forms
