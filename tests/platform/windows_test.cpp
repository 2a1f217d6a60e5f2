/*
 * Checks that each registered object gets its own nonzero handle, that the handle looks up that
 * same pointer until it is unregistered, and that handle 0 names nothing.
 */
#include "platform/windows.h"

#include <gtest/gtest.h>

TEST(WindowHandles, NameTheirWindowUntilUnregistered) {
    int a = 0, b = 0;
    const platform::HWND ha = platform::RegisterWindow(&a);
    const platform::HWND hb = platform::RegisterWindow(&b);
    EXPECT_NE(ha, 0);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(platform::WindowObject(ha), &a);
    EXPECT_EQ(platform::WindowObject(hb), &b);
    platform::UnregisterWindow(ha);
    EXPECT_EQ(platform::WindowObject(ha), nullptr);
    EXPECT_EQ(platform::WindowObject(0), nullptr);
    platform::UnregisterWindow(hb);
    EXPECT_NE(platform::InstanceHandle(), 0);
}
