// File names and texts as a person is shown them, for the picture loader and the command-line
// tool. Needs Qt Core alone.
#pragma once

#include <QByteArray>
#include <QString>

namespace picture_loader {

// File names as the system holds them: bytes, UTF-8 by convention, but not always. A name
// from the system becomes text with each byte that is not part of valid UTF-8 kept as the lone
// code unit U+DC80 + byte, and NativeFileName gives back the very bytes. (Qt's own conversion
// replaces such bytes by U+FFFD, and the name no longer names the file.)
QString FileNameFromNative(const QByteArray& native);
QByteArray NativeFileName(const QString& name);

// `text` with control characters shown as escapes (\n, \t, \r, \e, \xNN, \uNNNN), bytes kept
// by FileNameFromNative as \xNN, so that a name printed to a terminal or shown in a message
// stays one line and sends nothing to the terminal.
QString Printable(const QString& text);

}  // namespace picture_loader
