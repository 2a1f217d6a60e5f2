/*
 * Reports a run's progress on standard error through a private copy of its descriptor, so lines
 * still show while descriptor 2 points elsewhere. Progress passes the current stage to a watcher
 * thread through fields shared under a mutex; without verbose, only a stage that outlasts the
 * delay is printed. Console is called by the working threads directly, and its mutex makes
 * clearing the bar, printing a line and redrawing one step.
 */
#include "tools/cli/progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "platform/qt/file_names.h"

namespace cli {

// Straight to the descriptor taken at the start: while a decoder or encoder runs, standard error
// itself may be pointed at /dev/null to keep the codecs' own messages out.
void Progress::PrintStage(const QString& text) const {
    const QByteArray line =
        QStringLiteral("quorblend-cli：正在%1…\n").arg(picture_loader::Printable(text)).toUtf8();
    // The write below bypasses stdio, so whatever its buffer still holds must leave first to keep
    // the order.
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
    // The copy gets number 3 or higher, so it cannot land on a closed standard stream, and the
    // destructor can tell it from the fallback, descriptor 2 itself, which must stay open.
    stream_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (stream_ < 0) {
        stream_ = STDERR_FILENO;
    }
    if (mode_ == Mode::Terminal) {
        // Started last, because Watch() prints through stream_, which must be set by then.
        watcher_ = std::thread([this] { Watch(); });
    }
}

Progress::~Progress() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so the watcher cannot miss it between testing the flag and going to
        // sleep.
        stopping_ = true;
        text_.clear();
    }
    changed_.notify_all();
    if (watcher_.joinable()) {
        // Joined before stream_ is closed, as the watcher may still be writing to it.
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
        // End() counts too, so two stages in a row with the same text still differ for the
        // watcher.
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
        // False means the delay ran out with the same stage still under way; a stage that ended
        // sooner gets no line.
        if (!changed_.wait_for(lock, kDelay, [&] { return stopping_ || stage_ != stage; })) {
            PrintStage(text_);
            // Sleeps out the rest of the stage, or its line would be repeated after each further
            // delay.
            changed_.wait(lock, [&] { return stopping_ || stage_ != stage; });
        }
    }
}

namespace {

// To a descriptor, whole unless it fails: a line that cannot be shown is not worth failing the
// run for.
void WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return;
        }
        done += wrote;
    }
}

constexpr int kBarWidth = 30;

}  // namespace

Console::Console(int files, bool verbose)
    : files_(files), verbose_(verbose), start_(std::chrono::steady_clock::now()) {
    stream_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (stream_ < 0) {
        stream_ = STDERR_FILENO;
    }
    bar_ = !verbose && isatty(stream_);
    const std::lock_guard lock(mutex_);
    Draw();
}

Console::~Console() {
    {
        const std::lock_guard lock(mutex_);
        Clear();
    }
    if (stream_ > STDERR_FILENO) {
        close(stream_);
    }
}

void Console::Write(const QByteArray& bytes) const {
    WriteAll(stream_, bytes);
}

void Console::Clear() const {
    if (bar_) {
        Write("\r\x1b[K");
    }
}

void Console::Draw() const {
    if (!bar_) {
        return;
    }
    // Rounded down to whole cells: 3 of 8 files give 3 * 30 / 8 = 11 filled and 19 empty. With no
    // files the bar is full, which avoids dividing by zero.
    const int filled = files_ == 0 ? kBarWidth : done_ * kBarWidth / files_;
    QString line = QStringLiteral("\r[%1%2] %3/%4 个文件")
                       .arg(QString(filled, QChar(u'#')), QString(kBarWidth - filled, QChar(u'-')))
                       .arg(done_)
                       .arg(files_);
    if (done_ > 0 && done_ < files_) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // Mean time per finished file times the files left: 3 of 10 done in 30 seconds give 10 * 7
        // = 70, shown as 1 分 10 秒.
        const long left = std::lround(elapsed / done_ * (files_ - done_));
        line += QStringLiteral("，剩余约 %1")
                    .arg(left < 60 ? QStringLiteral("%1 秒").arg(left)
                                   : QStringLiteral("%1 分 %2 秒").arg(left / 60).arg(left % 60));
    }
    // The erase removes what a longer earlier line left on the right.
    Write(line.toUtf8() + "\x1b[K");
}

void Console::Output(const QString& line) {
    const std::lock_guard lock(mutex_);
    Clear();
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Flushed before the bar returns through its own descriptor, or the bar could overtake the
    // line.
    std::fflush(stdout);
    Draw();
}

void Console::Error(const QString& text) {
    const std::lock_guard lock(mutex_);
    Clear();
    Write(QStringLiteral("quorblend-cli：%1\n").arg(picture_loader::Printable(text)).toUtf8());
    Draw();
}

void Console::Stage(const QString& text) {
    if (!verbose_) {
        return;
    }
    const std::lock_guard lock(mutex_);
    // Needs no clearing or redrawing, since verbose also rules out the bar.
    Write(QStringLiteral("quorblend-cli：正在%1…\n").arg(picture_loader::Printable(text)).toUtf8());
}

void Console::Done() {
    const std::lock_guard lock(mutex_);
    ++done_;
    Draw();
}

}  // namespace cli
