// The system tick count: milliseconds since an arbitrary start, as a 32-bit count that wraps.
#pragma once

#include <cstdint>

namespace platform {

std::uint32_t GetTickCount();

}  // namespace platform
