#include "platform/ticks.h"

// <windows.h> comes after every project header (see platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace platform {

std::uint32_t GetTickCount() {
    return ::GetTickCount();
}

}  // namespace platform
