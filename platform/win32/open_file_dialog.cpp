// GetOpenFileNameA on Windows: the system's common open-file dialog (comdlg32), given the
// program's record field by field. The record's texts, the path it receives included, are in
// the ANSI code page, as the system's A function takes and gives them.
#include "platform/open_file_dialog.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace platform {

bool GetOpenFileNameA(OPENFILENAMEA* record) {
    if (record == nullptr) {
        return false;
    }
    using win32::ToSystem;
    ::OPENFILENAMEA system{};
    // The layout that ends with lpTemplateName is the record's own; the system takes its size.
    static_assert(offsetof(::OPENFILENAMEA, lpTemplateName) + sizeof(void*) == 76 ||
                  sizeof(void*) != 4);
    system.lStructSize = record->lStructSize;
    system.hwndOwner = ToSystem<::HWND>(record->hwndOwner);
    system.hInstance = ToSystem<::HINSTANCE>(record->hInstance);
    system.lpstrFilter = record->lpstrFilter;
    system.lpstrCustomFilter = record->lpstrCustomFilter;
    system.nMaxCustFilter = record->nMaxCustFilter;
    system.nFilterIndex = record->nFilterIndex;
    system.lpstrFile = record->lpstrFile;
    system.nMaxFile = record->nMaxFile;
    system.lpstrFileTitle = record->lpstrFileTitle;
    system.nMaxFileTitle = record->nMaxFileTitle;
    system.lpstrInitialDir = record->lpstrInitialDir;
    system.lpstrTitle = record->lpstrTitle;
    // The record's hook is not a window procedure of the system's calling convention, so it is
    // never handed over, nor is a template.
    system.Flags =
        record->Flags & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE);
    system.lpstrDefExt = record->lpstrDefExt;
    system.lCustData = record->lCustData;
    system.lpfnHook = nullptr;
    system.lpTemplateName = nullptr;

    // A path that does not fit fails the call, and the system then writes the size it needs
    // into the first two bytes of lpstrFile (FNERR_BUFFERTOOSMALL): they are put back, so that a
    // failed call leaves the record as it was.
    char kept[2] = {};
    const std::size_t keptBytes =
        record->lpstrFile != nullptr ? std::min<std::uint32_t>(record->nMaxFile, 2) : 0;
    if (keptBytes > 0) {
        std::memcpy(kept, record->lpstrFile, keptBytes);
    }

    const bool chosen = ::GetOpenFileNameA(&system) != FALSE;
    if (!chosen && keptBytes > 0) {
        std::memcpy(record->lpstrFile, kept, keptBytes);
    }
    if (chosen) {
        // The texts were written in place; these numbers are the system's answer.
        record->nFilterIndex = system.nFilterIndex;
        record->nFileOffset = system.nFileOffset;
        record->nFileExtension = system.nFileExtension;
        record->Flags =
            (record->Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) |
            system.Flags;
    }
    return chosen;
}

}  // namespace platform
