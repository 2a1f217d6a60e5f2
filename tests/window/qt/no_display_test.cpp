// Starting the program where it cannot show its window: one line that says so, and a failure
// status, instead of Qt's long abort.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

#include "forms/qt/application.h"

namespace {

// Starts from an empty environment and not from the test process's own, so a case holds just the
// variables it names and the display of the machine running the tests plays no part.
QProcessEnvironment Environment(std::initializer_list<std::pair<const char*, const char*>> set) {
    QProcessEnvironment environment;
    for (const auto& [name, value] : set) {
        environment.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    }
    return environment;
}

TEST(NoDisplay, WindowsCanBeShownWithADisplayOrAPlatformThatNeedsNone) {
    struct Case {
        QStringList arguments;
        QProcessEnvironment environment;
        bool canShow;
    };
    // An empty DISPLAY counts as none. In a list separated by semicolons one usable platform is
    // enough: "wayland;offscreen" can show windows, "wayland-egl;xcb" cannot without a display.
    // Text after a colon, as in "vnc:size=800x600", does not hide the platform's name. A platform
    // given as an argument wins over the variable, and "-platform" without a value changes
    // nothing.
    const Case cases[] = {
        {{}, Environment({}), false},
        {{}, Environment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}), false},
        {{}, Environment({{"DISPLAY", ":0"}}), true},
        {{}, Environment({{"WAYLAND_DISPLAY", "wayland-0"}}), true},
        {{}, Environment({{"QT_QPA_PLATFORM", "offscreen"}}), true},
        {{}, Environment({{"QT_QPA_PLATFORM", "vnc:size=800x600"}}), true},
        {{}, Environment({{"QT_QPA_PLATFORM", "xcb"}}), false},
        {{}, Environment({{"QT_QPA_PLATFORM", "wayland-egl;xcb"}}), false},
        {{}, Environment({{"QT_QPA_PLATFORM", "wayland;offscreen"}}), true},
        {{}, Environment({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}), true},
        {{"quorblend", "-platform", "offscreen"}, Environment({}), true},
        {{"quorblend", "--platform", "xcb"},
         Environment({{"QT_QPA_PLATFORM", "offscreen"}}),
         false},
        {{"quorblend", "-platform"}, Environment({}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            (c.arguments.join(' ') + " | " + c.environment.toStringList().join(' ')).toStdString());
        EXPECT_EQ(forms::qt::CanShowWindows(c.arguments, c.environment), c.canShow);
    }
}

TEST(NoDisplay, TheProgramSaysSoInOneLineAndFails) {
    // The arguments to start with and the value of QT_QPA_PLATFORM, where nullptr leaves it unset.
    // Unlike the cases above, these arguments leave out the program's name, which QProcess adds
    // itself.
    const std::pair<QStringList, const char*> starts[] = {
        {{}, nullptr},
        {{}, "xcb"},
        {{"-platform", "xcb"}, nullptr},
    };
    for (const auto& [arguments, platform] : starts) {
        SCOPED_TRACE(arguments.join(' ').toStdString() +
                     " QT_QPA_PLATFORM=" + (platform ? platform : "(none)"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The rest of the system's environment stays. These three have to go, or a desktop on the
        // test machine would let the program open its window and run on until the wait below gives
        // up.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        if (platform) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUORBLEND_EXECUTABLE), arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        // An abort ends the process by a signal, which QProcess reports as CrashExit; the exit
        // code means something just after a normal exit.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
        EXPECT_EQ(program.exitCode(), 1);
        const QString said = QString::fromUtf8(program.readAllStandardError());
        // Together these mean one complete line: a message from Qt before it would break the
        // start, and one after it would add a second newline.
        EXPECT_TRUE(said.startsWith(QStringLiteral("quorblend：找不到图形显示")) &&
                    said.count(QLatin1Char('\n')) == 1 && said.endsWith(QLatin1Char('\n')))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("桌面会话")) && said.contains("xvfb-run make run"))
            << said.toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
}

}  // namespace
