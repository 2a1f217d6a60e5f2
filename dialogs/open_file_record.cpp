/*
 * Converts a whole record between its wide and 8-bit forms, both directions sharing one template
 * that differs only in the text conversion passed in.
 */
#include "dialogs/open_file_record.h"

#include "forms/texts.h"

namespace API {
namespace {

// Leaves out the text pointers, which must point into the target's own storage and are set by
// SetText.
template <class From, class To>
void CopyNumbers(const From& from, To& to) {
    to.lStructSize = from.lStructSize;
    to.hwndOwner = from.hwndOwner;
    to.hInstance = from.hInstance;
    to.nMaxCustFilter = from.nMaxCustFilter;
    to.nFilterIndex = from.nFilterIndex;
    to.nMaxFile = from.nMaxFile;
    to.nMaxFileTitle = from.nMaxFileTitle;
    to.Flags = from.Flags;
    to.nFileOffset = from.nFileOffset;
    to.nFileExtension = from.nFileExtension;
    to.lCustData = from.lCustData;
    to.lpfnHook = from.lpfnHook;
}

template <class From, class To, class Convert>
void CopyRecord(const OpenFileRecord<From>& from, OpenFileRecord<To>& to, Convert convert) {
    CopyNumbers(from.Fields(), to.Fields());
    // Pairs the fields by index, so both kTextFields tables must list them in the same order.
    for (std::size_t i = 0; i < OpenFileRecord<From>::kTextFields.size(); ++i) {
        const auto text = from.GetText(OpenFileRecord<From>::kTextFields[i]);
        to.SetText(OpenFileRecord<To>::kTextFields[i],
                   text ? std::optional(convert(*text)) : std::nullopt);
    }
}

}  // namespace

void CopyToAnsi(const WideOpenFileRecord& wide, AnsiOpenFileRecord& ansi) {
    CopyRecord(wide, ansi, forms::ToAnsi);
}

void CopyToWide(const AnsiOpenFileRecord& ansi, WideOpenFileRecord& wide) {
    CopyRecord(ansi, wide, forms::FromAnsi);
}

}  // namespace API
