/*
 * Runs the linked GoogleTest tests, failing those that leak GDI objects.
 */
#include <gtest/gtest.h>

#include "tests/support/gdi_leak_check.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::InstallGdiLeakCheck();
    return RUN_ALL_TESTS();
}
