#include "platform/ticks.h"

#include <chrono>

namespace platform {

std::uint32_t GetTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return static_cast<std::uint32_t>(ms);  // wraps modulo 2^32, as the tick count does
}

}  // namespace platform
