#include "tools/cli/process_guard.h"

#include <QSemaphore>
#include <QThreadPool>

#include <fcntl.h>
#include <pthread.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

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
    const int asked =
        static_cast<int>(std::min<std::int64_t>(wanted <= 0 ? processor : wanted, bands));
    // Each thread started waits until all are, so that they are alive at once, as the blur's.
    std::mutex mutex;
    std::condition_variable release;
    bool released = false;
    std::vector<std::thread> started;
    try {
        started.reserve(static_cast<std::size_t>(std::max(asked - 1, 0)));
        while (static_cast<int>(started.size()) < asked - 1) {
            started.emplace_back([&] {
                std::unique_lock lock(mutex);
                release.wait(lock, [&] { return released; });
            });
        }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    release.notify_all();
    for (std::thread& thread : started) {
        thread.join();
    }
    return 1 + static_cast<int>(started.size());
}

namespace {

// How many more files the process may open, up to `enough`.
int SpareDescriptors(int enough) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return enough;
    }
    const auto most = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 4096));
    int open = 0;
    for (int fd = 0; fd < most; ++fd) {
        open += fcntl(fd, F_GETFD) >= 0 ? 1 : 0;
    }
    return std::min(enough, most - open);
}

}  // namespace

bool KeepConversionThreads() {
#ifdef __GLIBC__
    // Under a limit of the address space (ulimit -v), each thread's own malloc arena (64 MiB of
    // addresses reserved, however little it holds) would count against it: one arena for all.
    rlimit space{};
    // So would each thread's stack of 8 MiB (the stack limit), where the blur's and Qt's
    // threads need far less: 1 MiB each.
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        mallopt(M_ARENA_MAX, 1);
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) == 0) {
            if (pthread_attr_setstacksize(&attributes, std::size_t{1} << 20) == 0) {
                pthread_setattr_default_np(&attributes);
            }
            pthread_attr_destroy(&attributes);
        }
    }
#endif
    // A thread of Qt's takes a descriptor or two for its event dispatcher, and Qt ends the
    // process where it gets none: a few are left for the files the tool opens itself.
    const int byDescriptors = (SpareDescriptors(64) - 8) / 2;
    if (byDescriptors <= 0) {
        return true;
    }
    const int threads = ThreadsThatStart(
        std::min({QThreadPool::globalInstance()->maxThreadCount(), 4, byDescriptors}),
        std::int64_t{1} << 40);
    QThreadPool& pool = *QThreadPool::globalInstance();
    pool.setExpiryTimeout(-1);
    pool.setMaxThreadCount(threads);
    // Each task holds its thread until all have started, so that each gets one of its own. A
    // task whose thread never started may still run later on another: what it uses outlives
    // this call.
    static QSemaphore started;
    static QSemaphore go;
    static QSemaphore done;
    for (int i = 0; i < threads; ++i) {
        pool.start([] {
            started.release();
            go.acquire();
            done.release();
        });
    }
    const bool all = started.tryAcquire(threads, 5000);
    go.release(threads);
    if (all) {
        // Not the pool's waitForDone, which ends its threads.
        done.acquire(threads);
    }
    return all;
}

}  // namespace cli
