// Acting on the real program in a real X server as a person does: xdotool for the mouse, the
// keyboard and the window's title, the X server's own pixels for what the screen shows.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QThread>

#include <functional>

namespace e2e {

// Runs xdotool and returns what it printed, trimmed; fails the test when it does not finish.
inline QString Xdotool(const QStringList& arguments, int timeoutMs = 15000) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "xdotool " << arguments.join(' ').toStdString() << " did not finish";
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Waits up to `timeoutMs` for `done`, looking again every 50 ms.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

// The first visible window whose title matches the regular expression, or "" when none comes.
inline QString FindWindow(const QString& title, int timeoutMs = 15000) {
    QString id;
    WaitFor(
        [&] {
            id = Xdotool({"search", "--onlyvisible", "--name", title}).section('\n', 0, 0);
            return !id.isEmpty();
        },
        timeoutMs);
    return id;
}

inline QString WindowTitle(const QString& window) {
    return Xdotool({"getwindowname", window});
}

// The window's inner area on the screen.
inline QRect WindowGeometry(const QString& window) {
    QRect r;
    for (const QString& line : Xdotool({"getwindowgeometry", "--shell", window}).split('\n')) {
        const QString key = line.section('=', 0, 0);
        const int value = line.section('=', 1).toInt();
        if (key == "X") {
            r.moveLeft(value);
        } else if (key == "Y") {
            r.moveTop(value);
        } else if (key == "WIDTH") {
            r.setWidth(value);
        } else if (key == "HEIGHT") {
            r.setHeight(value);
        }
    }
    return r;
}

// What the screen shows in `area`.
inline QImage Grab(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline void Click(QPoint at) {
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    Xdotool({"click", "1"});
}

}  // namespace e2e
