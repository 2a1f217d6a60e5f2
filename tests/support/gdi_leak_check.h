// A GoogleTest listener that fails any test after which a GDI object is still alive.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "platform/gdi.h"

namespace testsupport {

class GdiLeakCheck : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo&) override { before_ = platform::LiveGdiObjects(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const std::size_t after = platform::LiveGdiObjects();
        if (after != before_) {
            ADD_FAILURE() << info.test_suite_name() << "." << info.name() << " left "
                          << static_cast<long long>(after) - static_cast<long long>(before_)
                          << " GDI object(s) alive";
        }
    }

  private:
    std::size_t before_ = 0;
};

// Installs the listener; call from main() after InitGoogleTest.
inline void InstallGdiLeakCheck() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new GdiLeakCheck);
}

}  // namespace testsupport
