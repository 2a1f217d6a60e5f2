// <windows.h> for the Win32 implementation of the platform layer, and the conversions between
// the platform layer's 32-bit handles and the system's handle types.
//
// The platform interface names its constants as the system does (platform::SRCCOPY,
// platform::BI_RGB, platform::OPENFILENAME_SIZE_VERSION_400), which <windows.h> defines as
// macros. So the interfaces that declare them come first, here, and no other project header
// includes <windows.h>; after it, code writes the system's macro (SRCCOPY), which has the same
// value, since platform::SRCCOPY would be the macro's expansion.
#pragma once

#include "platform/gdi.h"
#include "platform/open_file_dialog.h"

// Texts go through the wide (W) functions; the system's names without A or W mean those.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The parts of the system this layer uses beyond <windows.h>' lean core: the picture object
// and the common dialogs.
#include <commdlg.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>

namespace platform::win32 {

// A 32-bit program's handles are 32-bit values; the platform layer keeps them as such, as the
// program's own variables do. The round trip is exact because this is a 32-bit program: every
// handle type (a window, a device context, a GDI object, a module, whose handle is its load
// address, a kernel object) is a pointer-sized value, and a pointer has 32 bits, which the
// std::int32_t keeps bit for bit (intptr_t is 32 bits too, so nothing is widened or cut). An
// address above 2 GiB (the program is large-address aware) becomes a negative number, and
// comes back the same: handles are only ever compared for equality and with 0, never ordered.
// A 64-bit build could not do this: only window and GDI handles are sure to fit in 32 bits
// there, and a module's address need not.
static_assert(
    sizeof(void*) == sizeof(std::int32_t) && sizeof(std::intptr_t) == 4,
    "the platform layer's 32-bit handles hold the system's handles on 32-bit Windows only");

template <class Handle>
Handle ToSystem(std::int32_t handle) {
    return reinterpret_cast<Handle>(static_cast<std::intptr_t>(handle));
}

template <class Handle>
std::int32_t FromSystem(Handle handle) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(handle));
}

}  // namespace platform::win32
