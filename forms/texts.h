// The text functions the program uses. Texts are QStrings (UTF-16); the "ANSI code page" of a
// declared DLL function's 8-bit texts is the system's local 8-bit encoding.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace forms {

// A text of `Number` spaces; none for a count below 1.
QString Space(int Number);
// The text without the spaces (U+0020, nothing else) at both ends.
QString Trim(const QString& Text);
// The decimal digits of a 16-bit or 32-bit integer, with a minus sign when negative and no
// leading blank or grouping.
QString CStr(std::int32_t Value);
// A text field of a record, converted to and from the system's 8-bit encoding around a call.
QByteArray ToAnsi(const QString& Text);
QString FromAnsi(const QByteArray& Bytes);

}  // namespace forms
