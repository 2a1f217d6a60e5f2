/*
 * Text helpers over Qt's QString: runs of spaces, trimming, integer formatting, and conversion to
 * and from the system's local 8-bit encoding.
 */
#include "forms/texts.h"

namespace forms {

QString Space(int Number) {
    return QString(Number > 0 ? Number : 0, QLatin1Char(' '));
}

QString Trim(const QString& Text) {
    qsizetype first = 0;
    qsizetype last = Text.size();
    while (first < last && Text[first] == QLatin1Char(' ')) {
        ++first;
    }
    // In a text of spaces only, `first` has already reached `last`, so this loop stops at once and
    // the result is empty.
    while (last > first && Text[last - 1] == QLatin1Char(' ')) {
        --last;
    }
    return Text.mid(first, last - first);
}

QString CStr(std::int32_t Value) {
    return QString::number(Value);
}

QByteArray ToAnsi(const QString& Text) {
    return Text.toLocal8Bit();
}

QString FromAnsi(const QByteArray& Bytes) {
    return QString::fromLocal8Bit(Bytes);
}

}  // namespace forms
