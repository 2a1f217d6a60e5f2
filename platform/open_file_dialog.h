// The common open-file dialog: the OPENFILENAME record and GetOpenFileNameA, which shows the
// dialog that a record describes. Plain C++; on Linux GetOpenFileNameA lives in platform/qt,
// built over Qt Widgets.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gdi.h"

namespace platform {

// A hook procedure of the dialog. Records carry one for completeness; the dialog never calls it.
using LPOFNHOOKPROC = std::uintptr_t (*)(HWND, std::uint32_t, std::uintptr_t, std::intptr_t);

// The OPENFILENAME record in the layout that ends with lpTemplateName, with its texts as
// NUL-terminated strings of `Char`. In the 32-bit programs this layout comes from, each pointer
// takes 4 bytes and the record 76, which is what lStructSize holds; here pointers take 8 bytes
// and the C++ struct is larger, but lStructSize still names the 76-byte layout, the one this
// dialog understands (OPENFILENAME_SIZE_VERSION_400).
template <class Char>
struct BasicOPENFILENAME {
    std::uint32_t lStructSize = 0;
    HWND hwndOwner = 0;
    HANDLE hInstance = 0;
    // Pairs of strings, each closed by a NUL: a description and its patterns ("*.bmp;*.jpg"),
    // the list closed by one more NUL.
    Char* lpstrFilter = nullptr;
    Char* lpstrCustomFilter = nullptr;
    std::uint32_t nMaxCustFilter = 0;
    std::uint32_t nFilterIndex = 0;  // 1-based; 0 without a custom filter means the first pair
    Char* lpstrFile = nullptr;       // receives the chosen path
    std::uint32_t nMaxFile = 0;      // size of lpstrFile in Chars, its closing NUL included
    Char* lpstrFileTitle = nullptr;  // receives the chosen file's name without its folder
    std::uint32_t nMaxFileTitle = 0;
    Char* lpstrInitialDir = nullptr;
    Char* lpstrTitle = nullptr;
    std::uint32_t Flags = 0;
    std::uint16_t nFileOffset = 0;
    std::uint16_t nFileExtension = 0;
    Char* lpstrDefExt = nullptr;
    std::int32_t lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    Char* lpTemplateName = nullptr;
};

// Texts in the local 8-bit encoding (UTF-8 on Linux), the encoding of file names.
using OPENFILENAMEA = BasicOPENFILENAME<char>;
// Texts in UTF-16.
using OPENFILENAMEW = BasicOPENFILENAME<char16_t>;

// The size of the 76-byte layout, for lStructSize.
inline constexpr std::uint32_t OPENFILENAME_SIZE_VERSION_400 = 76;

// The record's eight text fields, in the order of the layout; every other field is a number.
template <class Char>
inline constexpr std::array<Char * BasicOPENFILENAME<Char>::*, 8> OpenFileNameTextFields = {
    &BasicOPENFILENAME<Char>::lpstrFilter,     &BasicOPENFILENAME<Char>::lpstrCustomFilter,
    &BasicOPENFILENAME<Char>::lpstrFile,       &BasicOPENFILENAME<Char>::lpstrFileTitle,
    &BasicOPENFILENAME<Char>::lpstrInitialDir, &BasicOPENFILENAME<Char>::lpstrTitle,
    &BasicOPENFILENAME<Char>::lpstrDefExt,     &BasicOPENFILENAME<Char>::lpTemplateName,
};

// Shows the modal open-file dialog that `record` describes and waits until it is closed:
// - owned by the window behind hwndOwner, when that handle names one;
// - with the caption lpstrTitle (null or empty: the dialog's own), starting in the folder
//   lpstrInitialDir (null or empty: the dialog's own choice);
// - offering the file types of lpstrFilter in their order, each shown by its description as
//   it stands and matching its patterns (an empty pattern is skipped), the one of
//   nFilterIndex selected at start (0, 1 or a number past the last: the first).
// The user may name a file that does not exist; the options of Flags are not offered, nor
// lpstrCustomFilter, lpstrDefExt, the hook or the template.
// When the user confirms a file, its full path, closed by a NUL, goes into lpstrFile and its
// name into lpstrFileTitle (when not null), and the result is true; a path or a name that does
// not fit into nMaxFile or nMaxFileTitle bytes with its NUL makes the call fail instead. When
// the user cancels, or the call fails, the result is false and the record is left as it was.
bool GetOpenFileNameA(OPENFILENAMEA* record);

}  // namespace platform
