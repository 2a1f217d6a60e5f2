#include "tools/cli/progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/qt/file_names.h"

namespace cli {

// Straight to the descriptor taken at the start: while a decoder or encoder runs, standard error
// itself may be pointed at /dev/null to keep the codecs' own messages out.
void Progress::PrintStage(const QString& text) const {
    const QByteArray line =
        QStringLiteral("quorblend-cli：正在%1…\n").arg(picture_loader::Printable(text)).toUtf8();
    std::fflush(stderr);
    for (qsizetype done = 0; done < line.size();) {
        const ssize_t wrote =
            ::write(stream_, line.constData() + done, static_cast<std::size_t>(line.size() - done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return;  // a line that cannot be shown is not worth failing the run for
        }
        done += wrote;
    }
}

Progress::Progress(bool verbose)
    : mode_(verbose                 ? Mode::Verbose
            : isatty(STDERR_FILENO) ? Mode::Terminal
                                    : Mode::Quiet) {
    if (mode_ == Mode::Quiet) {
        return;
    }
    stream_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (stream_ < 0) {
        stream_ = STDERR_FILENO;
    }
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
    if (stream_ > STDERR_FILENO) {
        close(stream_);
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
