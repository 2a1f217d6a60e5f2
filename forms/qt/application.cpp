#include "forms/application.h"

#include <QAccessible>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "forms/error_report.h"
#include "forms/port.h"
#include "forms/qt/application.h"
#include "forms/qt/form_window.h"
#include "forms/screen.h"
#include "platform/qt/conversion_threads.h"
#include "platform/qt/decoder_messages.h"
#include "platform/qt/picture_loader.h"

namespace forms::qt {
namespace {

// Qt's platforms that show windows on an X or a Wayland display server; the others (offscreen,
// minimal, vnc, linuxfb, eglfs...) need none.
bool NeedsDisplayServer(const QString& platform) {
    const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();  // "name:options"
    return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
}

// Qt starts threads of its own on first use, and where one cannot be started (too little
// memory, ulimit -v) what waits for it waits for ever: the pool's, on which it converts large
// pictures, and the one through which the accessibility bridge reaches D-Bus (on X11 and
// Wayland), which every widget with a text asks for, the error box's too. Both are started now,
// the bridge's first, or the program says why it cannot run and ends at once; Qt's pool, with
// a piece it lost, would wait for it at exit.
void StartQtThreads() {
    // A thread started and ended now leaves its stack to the bridge's. Where none starts, not
    // even the error box could be shown.
    if (picture_loader::ThreadsThatStart(2) < 2) {
        std::fputs("quorblend：内存不足，无法启动线程\n", stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    QAccessible::isActive();
    if (!picture_loader::KeepConversionThreads()) {
        ReportUncaughtError(std::make_exception_ptr(std::runtime_error("内存不足，无法启动线程")));
        std::_Exit(1);
    }
}

}  // namespace

bool InstallChineseQtTexts(const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    const QString from =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), from) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return false;
    }
    translator.release()->setParent(QCoreApplication::instance());
    QLocale::setDefault(
        QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    return true;
}

bool CanShowWindows(const QStringList& arguments, const QProcessEnvironment& environment) {
    // Qt takes "-platform name" (or "--platform name") before QT_QPA_PLATFORM, and tries the
    // platforms of a list "a;b" in turn; without either it uses its default, xcb or wayland.
    QString platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-platform") ||
            arguments[i] == QLatin1String("--platform")) {
            platforms = arguments[i + 1];
        }
    }
    for (const QString& platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!NeedsDisplayServer(platform)) {
            return true;
        }
    }
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

}  // namespace forms::qt

namespace forms {

class Application::Impl {
  public:
    Impl(int& argc, char** argv) : application(argc, argv) {}

    // Before the threads Qt starts with the application (the reader of its X11 connection).
    struct SmallThreads {
        SmallThreads() { picture_loader::KeepThreadsSmall(); }
    } smallThreads;
    QApplication application;
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {
    // The desktop entry's name without ".desktop": the desktop finds the entry and its icon
    // from the window (Wayland's app ID).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORBLEND_APP_ID));
    qt::InstallChineseQtTexts();
    Screen::ReadPrimaryScreen();
    picture_loader::HideDecoderMessages();
    qt::StartQtThreads();
}

bool CheckDisplay(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (qt::CanShowWindows(arguments, QProcessEnvironment::systemEnvironment())) {
        return true;
    }
    std::fputs(
        "quorblend：找不到图形显示（DISPLAY 和 WAYLAND_DISPLAY 都未设置），需要在桌面会话中运行；"
        "没有桌面时可用 xvfb-run make run\n",
        stderr);
    return false;
}

Application::~Application() = default;

namespace port {

int RunMessageLoop(std::unique_ptr<Form> form) {
    // Closing the window ends the message loop; the window is destroyed after it.
    form->Implementation().window->closed = [] { QCoreApplication::quit(); };
    form->Show();
    const int exitCode = QCoreApplication::exec();
    form.reset();
    return exitCode;
}

void QuitMessageLoop(int exitCode) {
    QCoreApplication::exit(exitCode);
}

}  // namespace port

}  // namespace forms
