// The program's one use of the common dialogs: asking the user for a file to open.
#pragma once

#include <cstdint>
#include <functional>
#include <variant>

#include "forms/texts.h"
#include "platform/open_file_dialog.h"

namespace API {

// A variant as the dialog's InitDir takes it: nothing, a text or a number.
using Variant = std::variant<std::monostate, forms::String, std::int32_t>;

// The text form of a variant: the empty text for nothing, the decimal digits of a number.
forms::String VariantText(const Variant& value);

// Shows the modal open-file dialog owned by the window `OwnerHwnd`, captioned `Title`, starting
// in the folder that is the text form of `InitDir` (the empty text: the dialog's own choice),
// and offering the file types of `Filter`: descriptions and their pattern lists alternately,
// each item separated from the next by "|" ("BMP Images|*.bmp|JPG Images|*.jpg"), the first
// one selected. Returns the full path of the chosen file, or the empty text when the user
// cancels, the path does not fit into 254 bytes in the local 8-bit encoding, or the dialog
// cannot be shown. The named file need not exist.
forms::String ShowOpenFile(const std::int32_t& OwnerHwnd, const forms::String& Filter,
                           const forms::String& Title, const Variant& InitDir);

// The function that ShowOpenFile hands its record to; platform::GetOpenFileNameA unless a test
// puts another in its place. Returns the one it replaces; an empty function restores
// platform::GetOpenFileNameA.
using OpenFileDialogFunction = std::function<bool(platform::OPENFILENAMEA*)>;
OpenFileDialogFunction SetOpenFileDialogFunction(OpenFileDialogFunction dialog);

}  // namespace API
