// quorblend-cli: the window's blur on picture files, from the command line.
#include <QCoreApplication>

#include <cstdio>
#include <new>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "platform/screen_metrics.h"

namespace {

void PrintLine(std::FILE* stream, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stream);
}

int Run(const cli::Arguments& arguments) {
    switch (arguments.command) {
        case cli::Command::Blur:
            return cli::Blur(arguments);
        case cli::Command::Time:
            return cli::Time(arguments);
        case cli::Command::Version:
            std::fputs(cli::VersionText().toUtf8().constData(), stdout);
            return cli::kSuccess;
        case cli::Command::Help:
            break;
    }
    std::fputs(cli::HelpText().toUtf8().constData(), stdout);
    return cli::kSuccess;
}

}  // namespace

int main(int argc, char* argv[]) {
    // No display needed: pictures are read and written with Qt Gui's image readers and writers.
    QCoreApplication app(argc, argv);
    // 96 dots per inch, whatever the screen: every picture comes into the buffer at its own
    // size in pixels.
    platform::SetTwipsPerPixel(15.0f, 15.0f);
    try {
        const int status = Run(cli::ParseArguments(QCoreApplication::arguments().mid(1)));
        if (std::fflush(stdout) != 0) {
            throw cli::Failure{cli::kOutput, QStringLiteral("无法写出到标准输出")};
        }
        return status;
    } catch (const cli::Failure& failure) {
        PrintLine(stderr, QStringLiteral("quorblend-cli：") + failure.reason);
        return failure.status;
    } catch (const std::bad_alloc&) {
        PrintLine(stderr, QStringLiteral("quorblend-cli：内存不足，图片太大"));
        return cli::kInput;
    }
}
