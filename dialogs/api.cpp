#include "dialogs/api.h"

#include <string>
#include <utility>

#include "dialogs/open_file_record.h"
#include "platform/instance.h"

namespace API {
namespace {

// The record's path comes in the ANSI code page, which the program's manifest makes UTF-8 on
// Windows (and which is UTF-8 on Linux). A buffer of 255 bytes held 254 bytes of path in the
// Chinese code page, where a Chinese character takes 2 bytes: up to 127 Chinese characters. In
// UTF-8 they take 3 each, 381 bytes: the buffer has room for those, their closing NUL, and one
// byte more, so that a path that fills the buffer to its end (which a dialog that cuts what does
// not fit leaves) is known not to have fitted.
constexpr std::uint32_t kFileBufferSize = 383;

OpenFileDialogFunction& TheDialogFunction() {
    static OpenFileDialogFunction dialog = platform::GetOpenFileNameA;
    return dialog;
}

// "BMP Images|*.bmp" as the dialog takes it: "BMP Images", NUL, "*.bmp", NUL, and one more NUL
// that closes the list.
forms::String DialogFilter(const forms::String& filter) {
    forms::String pairs = filter;
    for (char16_t& c : pairs) {
        if (c == u'|') {
            c = u'\0';
        }
    }
    return pairs + u'\0' + u'\0';
}

// The path that the dialog wrote into its buffer: the text up to the first NUL, without the
// spaces that the buffer was filled with.
forms::String ChosenPath(const forms::String& buffer) {
    return forms::Trim(buffer.substr(0, buffer.find(u'\0')));
}

}  // namespace

OpenFileDialogFunction SetOpenFileDialogFunction(OpenFileDialogFunction dialog) {
    if (!dialog) {
        dialog = platform::GetOpenFileNameA;
    }
    return std::exchange(TheDialogFunction(), std::move(dialog));
}

forms::String VariantText(const Variant& value) {
    if (const auto* text = std::get_if<forms::String>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return forms::CStr(*number);
    }
    return forms::String();
}

forms::String ShowOpenFile(const std::int32_t& OwnerHwnd, const forms::String& Filter,
                           const forms::String& Title, const Variant& InitDir) {
    using Record = platform::OPENFILENAMEW;
    const std::u16string blanks(kFileBufferSize - 1, u' ');

    WideOpenFileRecord wide;
    Record& fields = wide.Fields();
    fields.lStructSize = platform::OPENFILENAME_SIZE_VERSION_400;
    fields.hwndOwner = OwnerHwnd;
    fields.hInstance = platform::InstanceHandle();
    wide.SetText(&Record::lpstrFilter, DialogFilter(Filter));
    wide.SetText(&Record::lpstrFile, blanks);
    fields.nMaxFile = kFileBufferSize;
    wide.SetText(&Record::lpstrFileTitle, blanks);
    fields.nMaxFileTitle = kFileBufferSize;
    wide.SetText(&Record::lpstrTitle, Title);
    wide.SetText(&Record::lpstrInitialDir, VariantText(InitDir));
    fields.Flags = 0;

    AnsiOpenFileRecord ansi;
    CopyToAnsi(wide, ansi);
    const OpenFileDialogFunction dialog = TheDialogFunction();
    const bool chosen = dialog(&ansi.Fields());
    CopyToWide(ansi, wide);

    if (!chosen) {
        return forms::String();
    }
    // A path that reaches the buffer's last byte (no NUL before it, and not the spaces the
    // buffer was filled with) may have been cut: as one that does not fit, it is no choice at
    // all, never a name to open or to show.
    using AnsiRecord = platform::OPENFILENAMEA;
    const std::string path = ansi.GetText(&AnsiRecord::lpstrFile).value_or(std::string());
    if (path.find('\0') == std::string::npos && !path.empty() && path.back() != ' ') {
        return forms::String();
    }
    return ChosenPath(wide.GetText(&Record::lpstrFile).value_or(forms::String()));
}

}  // namespace API
