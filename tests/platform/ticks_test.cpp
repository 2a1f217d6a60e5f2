#include "platform/ticks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(TickCount, CountsMillisecondsForward) {
    const std::uint32_t start = platform::GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Unsigned subtraction gives the true difference across a wrap too.
    const std::uint32_t elapsed = platform::GetTickCount() - start;
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 10000u);
}
