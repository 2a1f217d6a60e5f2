// A message box for the program's own messages, modal to its window.
#pragma once

#include <functional>

#include "forms/texts.h"

namespace forms {

class Form;

// Shows `Prompt` with a warning sign and an OK button, titled `Title`, modal to `Owner` (null:
// to the whole program), and returns when the user has closed it.
void MsgBox(const Form* Owner, const String& Prompt, const String& Title);

// Tests put a box of their own in place of the real one, so that nothing waits for a click; an
// empty function puts the real one back. Returns the one it replaces.
using MessageBoxFunction =
    std::function<void(const Form* owner, const String& prompt, const String& title)>;
MessageBoxFunction SetMessageBox(MessageBoxFunction box);

}  // namespace forms
