// Acting on the real program in a real X server as a person does: xdotool for the mouse, the
// keyboard and the window's title, the X server's own pixels for what the screen shows.
#pragma once

#include <gtest/gtest.h>

#include <QtGui/qguiapplication_platform.h>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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

// Asks the window to close, as a window manager's close box does: the WM_DELETE_WINDOW
// message of the window-manager protocol.
inline void CloseWindow(const QString& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr) << "not on an X server";
    xcb_connection_t* connection = x11->connection();
    auto atom = [&](const char* name) {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window.toUInt();
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Waits until `window` has the keyboard focus. A window is on the screen a little before the
// program gives it the focus, and keys pressed in between go to the window that had it.
inline bool WaitForFocus(const QString& window, int timeoutMs = 15000) {
    return WaitFor([&] { return Xdotool({"getwindowfocus"}) == window; }, timeoutMs);
}

// Presses `keys` ("Return", "ctrl+a") in `window`, once it has the focus.
inline testing::AssertionResult Key(const QString& window, const QString& keys) {
    if (!WaitForFocus(window)) {
        return testing::AssertionFailure()
               << "window " << window.toStdString() << " never had the keyboard focus";
    }
    Xdotool({"key", keys});
    return testing::AssertionSuccess();
}

// Whether the text field with the focus in `window` holds `text`: the field's whole text is
// copied to the clipboard with its own keys, which must then hold `text` within a few seconds.
// `holds` is what the clipboard last held.
inline bool FieldHolds(const QString& window, const QString& text, QString& holds) {
    if (!Key(window, QStringLiteral("ctrl+a")) || !Key(window, QStringLiteral("ctrl+c"))) {
        return false;
    }
    return WaitFor(
        [&] {
            holds = QGuiApplication::clipboard()->text();
            return holds == text;
        },
        5000);
}

// Types `text` into the text field with the focus in `window`, in place of what it held, and
// checks that the field holds it; when keys were lost on the way, the text is typed again, once.
inline testing::AssertionResult TypeInto(const QString& window, const QString& text) {
    QString holds;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto focused = Key(window, QStringLiteral("ctrl+a")); !focused) {
            return focused;
        }
        Xdotool({"type", "--delay", "5", text});
        if (FieldHolds(window, text, holds)) {
            return testing::AssertionSuccess();
        }
    }
    return testing::AssertionFailure() << "typed \"" << text.toStdString()
                                       << "\", the field holds \"" << holds.toStdString() << "\"";
}

inline void Click(QPoint at) {
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    Xdotool({"click", "1"});
}

}  // namespace e2e
