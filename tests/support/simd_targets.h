// Runs a parameterised test once on every SIMD target that the blur was built for and this
// processor has, forcing Highway's run-time dispatch to each in turn.
#pragma once

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <string>

#include "engine/box_blur.h"

namespace testsupport {

class OnEachSimdTarget : public ::testing::TestWithParam<std::int64_t> {
  protected:
    void SetUp() override {
        hwy::SetSupportedTargetsForTest(GetParam());
        ASSERT_EQ(engine::BoxBlur24Target(), GetParam())
            << "the blur does not run on " << hwy::TargetName(GetParam());
    }
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};

inline std::string SimdTargetName(const ::testing::TestParamInfo<std::int64_t>& info) {
    return hwy::TargetName(info.param);
}

}  // namespace testsupport

// Instantiates the tests of `Suite`, a fixture derived from OnEachSimdTarget, for each target.
#define QUORBLEND_ON_EACH_SIMD_TARGET(Suite)                                           \
    INSTANTIATE_TEST_SUITE_P(Simd, Suite,                                              \
                             ::testing::ValuesIn(hwy::SupportedAndGeneratedTargets()), \
                             ::testsupport::SimdTargetName)
