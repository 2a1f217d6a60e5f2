// The division of whole windows in single precision (engine/box_blur_division-inl.h), on every
// SIMD target: compiled here once per target, as the engine compiles it, and dispatched to each
// target in turn.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "tests/engine/whole_window_float_test.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/box_blur_common-inl.h"
#include "engine/box_blur_division-inl.h"

HWY_BEFORE_NAMESPACE();
namespace engine::HWY_NAMESPACE {

// floor(s / pixels) for each sum s of `sums`, written to `quotients`, as the blur divides its
// whole windows of `pixels` pixels in single precision on this target; false, with nothing
// written, where it divides that count in integers instead.
bool WholeWindowFloatQuotients(std::uint32_t pixels, const std::uint32_t* sums, std::size_t count,
                               std::uint8_t* quotients) {
#if ENGINE_BLUR_HAS_VECTORS()
    const float byFloat = FloatMultiplierFor(pixels);
    if (byFloat == 0.0f) {
        return false;
    }
    const D32 d;
    alignas(64) std::uint32_t in[kLanes] = {};
    alignas(64) std::uint32_t out[kLanes];
    for (std::size_t i = 0; i < count; i += kLanes) {
        const std::size_t here = std::min(kLanes, count - i);
        std::memcpy(in, sums + i, here * sizeof(std::uint32_t));
        hn::Store(FloatQuotientsOf(hn::Load(d, in), pixels, byFloat), d, out);
        for (std::size_t j = 0; j < here; ++j) {
            quotients[i + j] = static_cast<std::uint8_t>(out[j]);  // the blur keeps the low byte
        }
    }
    return true;
#else
    (void)pixels, (void)sums, (void)count, (void)quotients;
    return false;
#endif
}

}  // namespace engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <gtest/gtest.h>

#include "tests/support/simd_targets.h"

namespace engine {
HWY_EXPORT(WholeWindowFloatQuotients);

// On the target that the dispatch chooses now. (Called from within the namespace, as a build
// with a single target dispatches statically, to N_NEON::... and the like.)
bool WholeWindowFloatQuotientsNow(std::uint32_t pixels, const std::uint32_t* sums,
                                  std::size_t count, std::uint8_t* quotients) {
    return HWY_DYNAMIC_DISPATCH(WholeWindowFloatQuotients)(pixels, sums, count, quotients);
}
}  // namespace engine

namespace {

class WholeWindowsInFloat : public testsupport::OnEachSimdTarget {};

// Every sum that a window of each count can hold: the counts of square windows of the smallest
// radii and of the largest, of a window of 101 rows by 201 columns (at the top and bottom of a
// picture blurred at radius 100), and those around 22974, below which a separate multiply and
// add always has a multiplier.
TEST_P(WholeWindowsInFloat, DivideExactlyForEverySum) {
    const std::uint32_t counts[] = {3,     9,     25,        49,        101 * 201,     22973,
                                    22974, 32761, 183 * 183, 200 * 201, 201 * 201 - 1, 201 * 201};
    constexpr std::uint32_t kBlock = 1 << 16;
    std::vector<std::uint32_t> sums(kBlock);
    std::vector<std::uint8_t> quotients(kBlock);
    int inFloat = 0;
    for (const std::uint32_t count : counts) {
        const std::uint32_t largest = 255 * count;
        bool divided = true;
        for (std::uint32_t first = 0; divided && first <= largest; first += kBlock) {
            const std::uint32_t n = std::min(kBlock, largest - first + 1);
            for (std::uint32_t i = 0; i < n; ++i) {
                sums[i] = first + i;
            }
            divided = engine::WholeWindowFloatQuotientsNow(count, sums.data(), n, quotients.data());
            for (std::uint32_t i = 0; divided && i < n; ++i) {
                ASSERT_EQ(quotients[i], sums[i] / count) << sums[i] << " / " << count;
            }
        }
        inFloat += divided ? 1 : 0;
    }
    RecordProperty("counts divided in float", inFloat);
}

QUORBLEND_ON_EACH_SIMD_TARGET(WholeWindowsInFloat);

}  // namespace
#endif  // HWY_ONCE
