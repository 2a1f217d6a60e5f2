#include "platform/instance.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace platform {

HANDLE InstanceHandle() {
    return win32::FromSystem(::GetModuleHandleW(nullptr));
}

}  // namespace platform
