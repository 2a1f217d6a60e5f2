// Texts through the system's conversions: UTF-8 for the stored design, the ANSI code page for
// the 8-bit texts of a declared function's record.
#include "forms/texts.h"

#include "forms/win32/widgets.h"

namespace forms {
namespace {

String ToWideString(UINT codePage, std::string_view bytes) {
    // The system's conversion treats a length of 0 as an error, so empty text is answered here.
    if (bytes.empty()) {
        return String();
    }
    // The first call only measures, in UTF-16 units: the three UTF-8 bytes of "中" give 1. As the
    // length is passed, no terminator is needed or counted, and zeros inside the text survive.
    const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(),
                                             static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                          length);
    return win32::FromWide(text.data(), text.size());
}

std::string FromWideString(UINT codePage, const String& text) {
    if (text.empty()) {
        return std::string();
    }
    // Valid because wchar_t and char16_t have the same size, as widgets.h asserts.
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = ::WideCharToMultiByte(codePage, 0, wide, static_cast<int>(text.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, wide, static_cast<int>(text.size()), bytes.data(), length,
                          nullptr, nullptr);
    return bytes;
}

}  // namespace

String FromUtf8(std::string_view utf8) {
    return ToWideString(CP_UTF8, utf8);
}

std::string ToUtf8(const String& text) {
    return FromWideString(CP_UTF8, text);
}

// The result depends on the system's code page: characters it lacks are replaced, so FromAnsi may
// not restore the text.
std::string ToAnsi(const String& Text) {
    return FromWideString(CP_ACP, Text);
}

String FromAnsi(std::string_view Bytes) {
    return ToWideString(CP_ACP, Bytes);
}

}  // namespace forms
