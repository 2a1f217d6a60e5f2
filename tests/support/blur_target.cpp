// Compiled once per SIMD target of the engine, as the engine is, so that Highway's dispatch
// here chooses among the same targets as the engine's.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "tests/support/blur_target.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <cstdint>

#include "engine/box_blur_common-inl.h"
#include "tests/support/blur_target.h"

HWY_BEFORE_NAMESPACE();
namespace testsupport::HWY_NAMESPACE {

std::int64_t FormThatBlurs() {
    return ENGINE_BLUR_HAS_VECTORS() ? HWY_TARGET : HWY_SCALAR;
}

}  // namespace testsupport::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace testsupport {

HWY_EXPORT(FormThatBlurs);

std::int64_t BlurTarget() {
    return HWY_DYNAMIC_DISPATCH(FormThatBlurs)();
}

}  // namespace testsupport
#endif
