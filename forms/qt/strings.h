// The run time's texts as Qt's, and back.
#pragma once

#include <QString>

#include "forms/texts.h"

namespace forms::qt {

inline QString ToQString(const String& text) {
    return QString::fromStdU16String(text);
}

inline String FromQString(const QString& text) {
    return text.toStdU16String();
}

}  // namespace forms::qt
