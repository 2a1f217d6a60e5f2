// quorblend-cli: the window's blur on picture files, from the command line.
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/qt/conversion_threads.h"
#include "platform/qt/decoder_messages.h"
#include "platform/qt/file_names.h"
#include "platform/qt/picture_loader.h"
#include "platform/screen_metrics.h"
#include "tools/cli/arguments.h"
#include "tools/cli/commands.h"
#include "tools/cli/failure.h"
#include "tools/cli/print.h"
#include "tools/cli/process_guard.h"

namespace {

// The arguments as given, each byte of a file name that is not UTF-8 kept, so that the name
// still names its file (QCoreApplication::arguments() would replace such bytes).
QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << picture_loader::FileNameFromNative(QByteArray(argv[i]));
    }
    return arguments;
}

int Run(const cli::Arguments& arguments) {
    switch (arguments.command) {
        case cli::Command::Blur:
            return cli::Blur(arguments);
        case cli::Command::Time:
            return cli::Time(arguments);
        case cli::Command::Version:
            cli::Print(stdout, cli::VersionText());
            return cli::kSuccess;
        case cli::Command::Help:
            break;
    }
    cli::Print(stdout, cli::HelpText());
    return cli::kSuccess;
}

}  // namespace

int main(int argc, char* argv[]) {
    cli::OpenClosedStandardStreams();
    cli::CatchEndingSignals();
    // No display needed: pictures are read and written with Qt Gui's image readers and writers.
    QCoreApplication app(argc, argv);
    // 96 dots per inch, whatever the screen: every picture comes into the buffer at its own
    // size in pixels.
    platform::SetTwipsPerPixel(15.0f, 15.0f);
    picture_loader::HideDecoderMessages();
    // A colour profile that Qt does not read (a grey one) is still carried over, by other means.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.icc.warning=false"));
    if (!picture_loader::KeepConversionThreads()) {
        // Ends at once: Qt's thread pool would wait at exit for the piece it lost.
        cli::Print(stderr, QStringLiteral("quorblend-cli：内存不足，无法启动线程\n"));
        std::fflush(stderr);
        std::_Exit(cli::kInput);
    }
    try {
        const int status = Run(cli::ParseArguments(Arguments(argc, argv)));
        if (std::fflush(stdout) != 0) {
            throw cli::Failure{cli::kOutput, QStringLiteral("无法写出到标准输出")};
        }
        return status;
    } catch (const cli::Failure& failure) {
        // One line, whatever the reason holds: a name's control characters are shown escaped.
        cli::Print(
            stderr,
            QStringLiteral("quorblend-cli：%1\n").arg(picture_loader::Printable(failure.reason)));
        return failure.status;
    } catch (const std::bad_alloc&) {
        cli::Print(stderr, QStringLiteral("quorblend-cli：内存不足，图片太大\n"));
        return cli::kInput;
    }
}
