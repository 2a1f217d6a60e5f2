#include "tools/cli/progress.h"

#include <unistd.h>

#include <cstdio>

#include "platform/qt/picture_loader.h"
#include "tools/cli/print.h"

namespace cli {
namespace {

void PrintStage(const QString& text) {
    Print(stderr, QStringLiteral("quorblend-cli：正在%1…\n").arg(picture_loader::Printable(text)));
    std::fflush(stderr);
}

}  // namespace

Progress::Progress(bool verbose)
    : mode_(verbose                 ? Mode::Verbose
            : isatty(STDERR_FILENO) ? Mode::Terminal
                                    : Mode::Quiet) {
    if (mode_ == Mode::Terminal) {
        watcher_ = std::thread([this] { Watch(); });
    }
}

Progress::~Progress() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        text_.clear();
    }
    changed_.notify_all();
    if (watcher_.joinable()) {
        watcher_.join();
    }
}

void Progress::Begin(const QString& text) {
    if (mode_ == Mode::Verbose) {
        PrintStage(text);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        text_ = text;
        ++stage_;
    }
    changed_.notify_all();
}

void Progress::End() {
    {
        const std::lock_guard lock(mutex_);
        text_.clear();
        ++stage_;
    }
    changed_.notify_all();
}

// Waits for each stage in turn; one still under way after the delay gets its line, printed
// with the lock held so that End() returns only once the line is out.
void Progress::Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (text_.isEmpty()) {
            changed_.wait(lock);
            continue;
        }
        const unsigned stage = stage_;
        if (!changed_.wait_for(lock, kDelay, [&] { return stopping_ || stage_ != stage; })) {
            PrintStage(text_);
            changed_.wait(lock, [&] { return stopping_ || stage_ != stage; });
        }
    }
}

}  // namespace cli
