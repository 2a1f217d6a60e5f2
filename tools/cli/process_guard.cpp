#include "tools/cli/process_guard.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/qt/conversion_threads.h"

namespace cli {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

// The temporaries to remove, one a file being written (several are, on threads of their own):
// a slot's folder and name are written while it is taken, before it is armed.
struct Temporary {
    std::atomic<bool> taken{false};
    std::atomic<bool> armed{false};
    std::atomic<int> dir{-1};
    char name[256] = {};
};
constexpr int kTemporaries = 64;
Temporary temporaries[kTemporaries];

// Only calls that are safe in a signal handler.
void OnEndingSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    // The kernel sends SIGXFSZ from the process itself when a write passes the file size limit;
    // that write then fails with EFBIG.
    if (signal == SIGXFSZ && info != nullptr && info->si_code == SI_USER &&
        info->si_pid == getpid()) {
        errno = savedErrno;
        return;
    }
    for (Temporary& temporary : temporaries) {
        if (temporary.armed.load()) {
            unlinkat(temporary.dir.load(), temporary.name, 0);
        }
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);  // ends the process, as the signal would have
    errno = savedErrno;
}

}  // namespace

void OpenClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // The lowest free number is this one, the lower ones being open by now.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

void CatchEndingSignals() {
    for (const int signal : kEndingSignals) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
            continue;  // ignored by whoever started the tool: it stays ignored
        }
        struct sigaction caught {};
        caught.sa_sigaction = OnEndingSignal;
        caught.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&caught.sa_mask);
        for (const int other : kEndingSignals) {
            sigaddset(&caught.sa_mask, other);
        }
        sigaction(signal, &caught, nullptr);
    }
}

int RemoveOnSignal(int dir, const char* name) {
    for (int slot = 0; slot < kTemporaries; ++slot) {
        Temporary& temporary = temporaries[slot];
        bool free = false;
        if (temporary.taken.compare_exchange_strong(free, true)) {
            std::strncpy(temporary.name, name, sizeof temporary.name - 1);
            temporary.name[sizeof temporary.name - 1] = '\0';
            temporary.dir.store(dir);
            temporary.armed.store(true);
            return slot;
        }
    }
    return -1;  // more files at once than slots: this one is not removed
}

void KeepOnSignal(int slot) {
    if (slot >= 0 && slot < kTemporaries) {
        temporaries[slot].armed.store(false);
        temporaries[slot].taken.store(false);
    }
}

int ThreadsThatStart(int wanted, std::int64_t pixels) {
    const int processor = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const auto bands = std::max<std::int64_t>(pixels >> 18, 1);
    return picture_loader::ThreadsThatStart(
        static_cast<int>(std::min<std::int64_t>(wanted <= 0 ? processor : wanted, bands)));
}

}  // namespace cli
