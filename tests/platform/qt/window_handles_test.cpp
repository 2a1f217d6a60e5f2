/*
 * Registers two widgets and checks that their handles are distinct, lead back to them, and lead to
 * null once unregistered.
 */
#include "platform/qt/window_handles.h"

#include <gtest/gtest.h>

#include <QWidget>

TEST(WindowHandles, NameTheirWindowUntilUnregistered) {
    QWidget a;
    QWidget b;
    const platform::HWND ha = platform::qt::RegisterWindow(&a);
    const platform::HWND hb = platform::qt::RegisterWindow(&b);
    EXPECT_NE(ha, 0);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(platform::qt::WindowObject(ha), &a);
    EXPECT_EQ(platform::qt::WindowObject(hb), &b);
    platform::qt::UnregisterWindow(ha);
    EXPECT_EQ(platform::qt::WindowObject(ha), nullptr);
    EXPECT_EQ(platform::qt::WindowObject(0), nullptr);
    // Unregistered before the widgets are destroyed, so no handle outlives its window.
    platform::qt::UnregisterWindow(hb);
}
