#include "platform/win32/win32_api.h"
#include "platform/windows.h"

namespace platform {

HANDLE InstanceHandle() {
    return win32::FromSystem(::GetModuleHandleW(nullptr));
}

}  // namespace platform
