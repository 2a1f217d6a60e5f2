/*
 * Registers two widgets and checks that their handles are nonzero, distinct and lead back to the
 * same widgets, and that a lookup gives null after unregistering and for handle 0.
 */
#include "platform_qt/window_handles.h"

#include <gtest/gtest.h>

#include <QWidget>

TEST(WindowHandles, NameTheirWindowUntilUnregistered) {
    QWidget a;
    QWidget b;
    const platform::HWND ha = platform_qt::RegisterWindow(&a);
    const platform::HWND hb = platform_qt::RegisterWindow(&b);
    EXPECT_NE(ha, 0);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(platform_qt::WindowObject(ha), &a);
    EXPECT_EQ(platform_qt::WindowObject(hb), &b);
    platform_qt::UnregisterWindow(ha);
    EXPECT_EQ(platform_qt::WindowObject(ha), nullptr);
    EXPECT_EQ(platform_qt::WindowObject(0), nullptr);
    platform_qt::UnregisterWindow(hb);
}
