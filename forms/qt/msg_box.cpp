// MsgBox's message box on Qt: the platform's side of forms/msg_box.cpp.
#include <QMessageBox>

#include "forms/qt/strings.h"
#include "forms/qt/widgets.h"
#include "forms/shared.h"

namespace forms::shared {

void ShowMessageBox(const Form* Owner, const String& Prompt, const String& Title) {
    QMessageBox::warning(Owner != nullptr ? qt::WidgetOf(*Owner) : nullptr, qt::ToQString(Title),
                         qt::ToQString(Prompt));
}

}  // namespace forms::shared
