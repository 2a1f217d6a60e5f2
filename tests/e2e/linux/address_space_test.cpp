// The real program under a limit of its address space (ulimit -v) too small for the threads Qt
// starts as it goes: at every limit it shows its window and answers, or ends, and never waits
// for ever for a thread that could not be started.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdio>

#include "tests/e2e/linux/e2e_support.h"

namespace {

constexpr int kMiB = 1024 * 1024;

struct Outcome {
    bool ended = false;       // false: it still ran after the time it was given
    int status = -1;          // its exit status when it ended normally, or -1 (a signal)
    bool showedMain = false;  // its main window came, and closing it ended the program with 0
};

// Starts the program with `mib` MiB of address space and asks every window it shows to close,
// as a window manager's close box does (an error box, a message box, then the main window),
// until it ends; gives up, killing it, after 30 s.
Outcome RunWithin(int mib) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_QPA_PLATFORMTHEME", "");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral("prlimit"), {"--as=" + QString::number(qint64{mib} * kMiB), "--",
                                              QStringLiteral(QUORBLEND_EXECUTABLE)});
    Outcome outcome;
    if (!program.waitForStarted()) {
        ADD_FAILURE() << "prlimit did not start";
        return outcome;
    }
    const QString pid = QString::number(program.processId());  // prlimit runs the program
    bool closedMain = false;
    QElapsedTimer timer;
    timer.start();
    while (!program.waitForFinished(100)) {
        if (timer.elapsed() > 30000) {
            program.kill();
            program.waitForFinished();
            return outcome;
        }
        const QString shown = e2e::Xdotool({"search", "--onlyvisible", "--pid", pid}, 5000);
        for (const QString& window : shown.split('\n', Qt::SkipEmptyParts)) {
            closedMain = closedMain || e2e::WindowTitle(window) == QLatin1String("Quorblend");
            e2e::CloseWindow(window);
        }
    }
    outcome.ended = true;
    outcome.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    outcome.showedMain = closedMain && outcome.status == 0;
    return outcome;
}

TEST(AddressSpace, UnderAnyLimitTheProgramShowsItsWindowOrEndsAndNeverWaitsForEver) {
    if (!RunWithin(4096).showedMain) {
        GTEST_SKIP() << "the program does not run under a limit of its address space here";
    }
    // The least limit at which the program's libraries load (the loader ends with 127 where they
    // do not), to 4 MiB; it comes as far as Qt's start some MiB above.
    int low = 16;
    int high = 4096;
    while (high - low > 4) {
        const int middle = (low + high) / 2;
        const Outcome outcome = RunWithin(middle);
        ASSERT_TRUE(outcome.ended) << "still running after 30 s, with " << middle << " MiB";
        (outcome.status == 127 ? low : high) = middle;
    }
    // From there up, in steps of 4 MiB, through the limits where Qt starts but not all of its
    // threads (where the conversions of the built-in photo waited for ever), until the window has
    // come and gone at 8 limits in a row.
    int working = 0;
    int mib = high;
    for (; working < 8 && mib < high + 512; mib += 4) {
        const Outcome outcome = RunWithin(mib);
        ASSERT_TRUE(outcome.ended) << "still running after 30 s, with " << mib << " MiB";
        working = outcome.showedMain ? working + 1 : 0;
    }
    EXPECT_EQ(working, 8) << "the window never came up to " << mib << " MiB";
    std::printf("[   NOTE   ] the libraries load in %d MiB; the window comes from %d MiB\n", high,
                mib - 4 * 8);
}

}  // namespace
