// A message box for the program's own messages, modal to its window.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace forms {

// Shows `Prompt` with a warning sign and an OK button, titled `Title`, modal to `owner`, and
// returns when the user has closed it.
void MsgBox(QWidget* owner, const QString& Prompt, const QString& Title);

// Tests put a box of their own in place of the real one, so that nothing waits for a click; an
// empty function puts the real one back. Returns the one it replaces.
using MessageBoxFunction =
    std::function<void(QWidget* owner, const QString& prompt, const QString& title)>;
MessageBoxFunction SetMessageBox(MessageBoxFunction box);

}  // namespace forms
