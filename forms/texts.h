// The text functions the program uses. Texts are forms::String: UTF-16, the program's wide
// strings. The "ANSI code page" of a declared DLL function's 8-bit texts is the system's local
// 8-bit encoding; the texts of a stored design are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace forms {

using String = std::u16string;

// UTF-8 to and from the program's texts.
String FromUtf8(std::string_view utf8);
std::string ToUtf8(const String& text);

// A text field of a record, converted to and from the system's 8-bit encoding around a call.
std::string ToAnsi(const String& Text);
String FromAnsi(std::string_view Bytes);

// A text of `Number` spaces; none for a count below 1.
inline String Space(int Number) {
    return String(static_cast<std::size_t>(Number > 0 ? Number : 0), u' ');
}

// The text without the spaces (U+0020, nothing else) at both ends.
inline String Trim(const String& Text) {
    const std::size_t first = Text.find_first_not_of(u' ');
    if (first == String::npos) {
        return String();
    }
    return Text.substr(first, Text.find_last_not_of(u' ') - first + 1);
}

// The decimal digits of a 16-bit or 32-bit integer, with a minus sign when negative and no
// leading blank or grouping.
inline String CStr(std::int32_t Value) {
    const std::string digits = std::to_string(Value);
    return String(digits.begin(), digits.end());
}

}  // namespace forms
