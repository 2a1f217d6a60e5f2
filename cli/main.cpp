// quorblend-cli: the window's blur on picture files, from the command line.
#include <QCoreApplication>

#include <cstdio>
#include <new>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/print.h"
#include "platform/screen_metrics.h"

namespace {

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
        cli::Print(stderr, QStringLiteral("quorblend-cli：%1\n").arg(failure.reason));
        return failure.status;
    } catch (const std::bad_alloc&) {
        cli::Print(stderr, QStringLiteral("quorblend-cli：内存不足，图片太大\n"));
        return cli::kInput;
    }
}
