/*
 * Converts the run time's UTF-16 texts to and from UTF-8 and the local 8-bit encoding, with
 * QString as the step between. Lengths are passed along explicitly, so a zero byte inside a text
 * does not end it.
 */
#include "forms/texts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "forms/qt/strings.h"

namespace forms {
namespace {

std::string Bytes(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QByteArrayView View(std::string_view bytes) {
    // Borrows the bytes, so the view must not outlive them.
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

String FromUtf8(std::string_view utf8) {
    // Malformed UTF-8 raises no error: Qt puts replacement characters in its place.
    return qt::FromQString(QString::fromUtf8(View(utf8)));
}

std::string ToUtf8(const String& text) {
    return Bytes(qt::ToQString(text).toUtf8());
}

std::string ToAnsi(const String& Text) {
    // A character the local encoding lacks is lost here, and FromAnsi cannot bring it back.
    return Bytes(qt::ToQString(Text).toLocal8Bit());
}

String FromAnsi(std::string_view Bytes) {
    return qt::FromQString(QString::fromLocal8Bit(View(Bytes)));
}

}  // namespace forms
