/*
 * Converts file names between raw bytes and QString without losing bytes that are not valid UTF-8,
 * and makes text fit to show on one line. An invalid byte travels through a QString as a lone low
 * surrogate from U+DC80 to U+DCFF, which NativeFileName turns back into the byte and Printable
 * shows as a hex escape.
 */
#include "platform/qt/file_names.h"

#include <cstdint>

namespace picture_loader {

QString FileNameFromNative(const QByteArray& native) {
    QString name;
    name.reserve(native.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(native.constData());
    const qsizetype size = native.size();
    qsizetype i = 0;
    while (i < size) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            name.append(QChar(lead));
            ++i;
            continue;
        }
        // The length of the sequence and the least code point it may stand for.
        int length = 0;
        char32_t least = 0;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            // `code` starts with the lead byte's payload bits, and each following byte adds six:
            // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            length = 2, least = 0x80, code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, least = 0x800, code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, least = 0x10000, code = lead & 0x07;
        }
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            code = code << 6 | (bytes[i + k] & 0x3F);
        }
        // Overlong forms are invalid: E0 80 AF yields 0x2F, below 0x800. So are encoded
        // surrogates: if ED B2 80 were taken as U+DC80, it would come back as the single byte 80.
        valid = valid && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            // Only the lead byte is consumed, so the bytes after it are tried afresh. It is at
            // least 0x80 here; FF becomes U+DCFF.
            name.append(QChar(static_cast<char16_t>(0xDC00 + lead)));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            name.append(QChar(QChar::highSurrogate(code)));
            name.append(QChar(QChar::lowSurrogate(code)));
        } else {
            name.append(QChar(static_cast<char16_t>(code)));
        }
        i += length;
    }
    return name;
}

QByteArray NativeFileName(const QString& name) {
    QByteArray native;
    native.reserve(name.size());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name[i].unicode();
        // Pairs have to be tested first, because a real one can end in the escape range: U+1F480
        // is D83D DC80, and its second half must not become the byte 80.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && name[i + 1].isLowSurrogate()) {
            native.append(QStringView(name).mid(i, 2).toUtf8());
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            native.append(static_cast<char>(unit - 0xDC00));
        } else {
            native.append(QStringView(name).mid(i, 1).toUtf8());
        }
    }
    return native;
}

// Changes text for display only; the result is not meant for opening a file.
QString Printable(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        const bool pair =
            QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate();
        if (pair) {
            shown.append(text[i]).append(text[i + 1]);
            ++i;
            continue;
        }
        // Each `continue` here goes on with the loop over the text, past the tests below.
        switch (unit) {
            case u'\n':
                shown.append(QLatin1String("\\n"));
                continue;
            case u'\t':
                shown.append(QLatin1String("\\t"));
                continue;
            case u'\r':
                shown.append(QLatin1String("\\r"));
                continue;
            case 0x1B:
                shown.append(QLatin1String("\\e"));
                continue;
            default:
                break;
        }
        if (unit < 0x20 || unit == 0x7F) {
            shown.append(QStringLiteral("\\x%1").arg(unsigned{unit}, 2, 16, QLatin1Char('0')));
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            shown.append(
                QStringLiteral("\\x%1").arg(unsigned{unit} - 0xDC00, 2, 16, QLatin1Char('0')));
        } else if ((unit >= 0x80 && unit <= 0x9F) || QChar::isSurrogate(unit) || unit == 0x2028 ||
                   unit == 0x2029 || (unit >= 0x202A && unit <= 0x202E) ||
                   (unit >= 0x2066 && unit <= 0x2069)) {
            // C1 controls, a lone surrogate, line and paragraph separators, and the marks that
            // reverse the direction of the text after them.
            shown.append(QStringLiteral("\\u%1").arg(unsigned{unit}, 4, 16, QLatin1Char('0')));
        } else {
            shown.append(text[i]);
        }
    }
    return shown;
}

}  // namespace picture_loader
