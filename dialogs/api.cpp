#include "dialogs/api.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "dialogs/open_file_record.h"
#include "platform/windows.h"

namespace API {
namespace {

// Room for a path of 254 bytes and its closing NUL.
constexpr std::uint32_t kFileBufferSize = 255;

OpenFileDialogFunction& DialogFunction() {
    static OpenFileDialogFunction dialog = platform::GetOpenFileNameA;
    return dialog;
}

// "BMP Images|*.bmp" as the dialog takes it: "BMP Images", NUL, "*.bmp", NUL, and one more NUL
// that closes the list.
std::u16string DialogFilter(const QString& filter) {
    std::u16string pairs = filter.toStdU16String();
    for (char16_t& c : pairs) {
        if (c == u'|') {
            c = u'\0';
        }
    }
    return pairs + u'\0' + u'\0';
}

// The path that the dialog wrote into its buffer: the text up to the first NUL, without the
// spaces that the buffer was filled with.
QString ChosenPath(const std::u16string& buffer) {
    const std::u16string_view written(buffer.data(), std::min(buffer.find(u'\0'), buffer.size()));
    const std::size_t first = written.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) {
        return QString();
    }
    const std::size_t last = written.find_last_not_of(u' ');
    return QString::fromStdU16String(std::u16string(written.substr(first, last - first + 1)));
}

}  // namespace

OpenFileDialogFunction SetOpenFileDialogFunction(OpenFileDialogFunction dialog) {
    if (!dialog) {
        dialog = platform::GetOpenFileNameA;
    }
    return std::exchange(DialogFunction(), std::move(dialog));
}

QString ShowOpenFile(const std::int32_t& OwnerHwnd, const QString& Filter, const QString& Title,
                     const QVariant& InitDir) {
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
    wide.SetText(&Record::lpstrTitle, Title.toStdU16String());
    wide.SetText(&Record::lpstrInitialDir, InitDir.toString().toStdU16String());
    fields.Flags = 0;

    AnsiOpenFileRecord ansi;
    CopyToAnsi(wide, ansi);
    const OpenFileDialogFunction dialog = DialogFunction();
    const bool chosen = dialog(&ansi.Fields());
    CopyToWide(ansi, wide);

    if (!chosen) {
        return QString();
    }
    return ChosenPath(wide.GetText(&Record::lpstrFile).value_or(std::u16string()));
}

}  // namespace API
