// The SIMD target whose form of the blur runs now: the best one that the engine is built for
// and that Highway's run-time dispatch may choose (hwy::SetSupportedTargetsForTest narrows it).
#pragma once

#include <cstdint>

namespace testsupport {

// HWY_AVX2, HWY_SSE4, ...; HWY_SCALAR where the blur runs its scalar form.
std::int64_t BlurTarget();

}  // namespace testsupport
