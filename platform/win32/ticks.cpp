#include "platform/ticks.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace platform {

std::uint32_t GetTickCount() {
    return ::GetTickCount();
}

}  // namespace platform
