// Lines on standard error that tell which stage of a run (reading, blurring, writing) is under
// way, for a stage that keeps the user waiting.
#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cli {

class Progress {
  public:
    // On a terminal a stage's line appears once it has run for `delay`; with `verbose`, every
    // stage's line appears as it begins, wherever standard error goes; else none at all.
    static constexpr std::chrono::milliseconds kDelay{1000};
    explicit Progress(bool verbose);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Ends the stage under way, if any, and begins the one that `text` describes
    // ("读取 photo.jpg", printed as "quorblend-cli：正在读取 photo.jpg…"), a file's name shown
    // escaped as in the error messages.
    void Begin(const QString& text);
    // Ends the stage under way: nothing is printed for it after this returns.
    void End();

  private:
    void Watch();
    void PrintStage(const QString& text) const;

    enum class Mode { Quiet, Terminal, Verbose };
    const Mode mode_;
    int stream_ = -1;  // standard error as it was when the run began
    std::mutex mutex_;
    std::condition_variable changed_;
    QString text_;        // the stage under way; empty between stages
    unsigned stage_ = 0;  // counts the stages begun
    bool stopping_ = false;
    std::thread watcher_;  // on a terminal only
};

// The lines of a run over several files, from several threads: on standard error as it was when
// the run began (the decoders' hiding of their messages may point standard error itself
// elsewhere meanwhile), and on a terminal a bar under them with the files done, of how many,
// and the time left.
class Console {
  public:
    Console(int files, bool verbose);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // A line on standard output, or on standard error ("quorblend-cli：" and `text`, a name's
    // control characters shown escaped).
    void Output(const QString& line);
    void Error(const QString& text);
    // With --verbose, a stage's line as Progress prints it; else nothing.
    void Stage(const QString& text);
    // One more file is done, written or not.
    void Done();

  private:
    void Write(const QByteArray& bytes) const;
    void Clear() const;
    void Draw() const;

    const int files_;
    const bool verbose_;
    bool bar_ = false;
    int stream_ = -1;
    int done_ = 0;
    std::chrono::steady_clock::time_point start_;
    mutable std::mutex mutex_;
};

}  // namespace cli
