// main() for test programs that need a QApplication: Qt's offscreen platform unless the
// environment names another, Qt's own dialogs in place of the desktop's (so that tests can find
// and drive them), and the GDI leak check of every test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

#include "tests/support/gdi_leak_check.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    testsupport::InstallGdiLeakCheck();
    return RUN_ALL_TESTS();
}
