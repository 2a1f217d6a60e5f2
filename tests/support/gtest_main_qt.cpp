// The main() of the test programs that need Qt widgets: one QApplication for the whole
// program, on Qt's offscreen platform unless told otherwise, Qt's own dialogs in place of the
// desktop's (so that tests can find and drive them), and the GDI leak check.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/gdi_leak_check.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::InstallGdiLeakCheck();
    return RUN_ALL_TESTS();
}
