#include "platform/instance.h"

// <windows.h> comes after every project header (see platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace platform {

HANDLE InstanceHandle() {
    return win32::FromSystem(::GetModuleHandleW(nullptr));
}

}  // namespace platform
