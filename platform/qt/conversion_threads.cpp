#include "platform/qt/conversion_threads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <fcntl.h>
#include <pthread.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace picture_loader {

void KeepThreadsSmall() {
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
}

int ThreadsThatStart(int wanted) {
    // Each thread started waits until all are, so that they are alive at once.
    std::mutex mutex;
    std::condition_variable release;
    bool released = false;
    std::vector<std::thread> started;
    try {
        started.reserve(static_cast<std::size_t>(std::max(wanted - 1, 0)));
        while (static_cast<int>(started.size()) < wanted - 1) {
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
    KeepThreadsSmall();
    // A thread of Qt's takes a descriptor or two for its event dispatcher, and Qt ends the
    // process where it gets none: a few are left for the files the program opens itself.
    const int byDescriptors = (SpareDescriptors(64) - 8) / 2;
    if (byDescriptors <= 0) {
        return true;
    }
    const int threads = ThreadsThatStart(
        std::min({QThreadPool::globalInstance()->maxThreadCount(), 4, byDescriptors}));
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

}  // namespace picture_loader
