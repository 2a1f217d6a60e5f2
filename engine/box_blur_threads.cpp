// SPDX-License-Identifier: LGPL-2.1-or-later
#include "engine/box_blur_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/box_blur.h"
#include "engine/row_window.h"
#include "engine/scratch.h"

#ifndef _WIN32
#include <pthread.h>
#endif

namespace engine {
namespace {

// A band smaller than this is not worth a thread of its own: handing it out costs some tens of
// microseconds, a quarter of a million pixels about a quarter of a millisecond of blurring.
constexpr std::int64_t kLeastBandPixels = std::int64_t{1} << 18;
// Nor is a band of few rows against its radius: it sums 2 * radiusY + 1 rows before its first
// output row and copies 2 * radiusY rows of its neighbours.
constexpr int kLeastBandRowsPerRadius = 4;
// More threads than any command line sensibly asks for.
constexpr int kMostThreads = 256;

// Threads kept waiting for work between blurs. The thread that hands out a job takes part in
// it; one job runs at a time.
//
// The pool is never destroyed: a caller may still be blurring while the program ends. What
// ends with the library (when it is unloaded, or the program ends) is its threads: Stop lets
// them finish the tasks they hold and joins them, and later jobs run on the calling thread
// alone. A child forked from a process with a pool gets none of it (its threads are not there,
// its mutexes may be held by threads of the parent's): it starts a pool of its own.
class Pool {
  public:
    static Pool& Shared();

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // task(0) .. task(count - 1), on the calling thread and up to threads - 1 of the pool's (as
    // many as could be started); returns when all are done, and rethrows the first exception any
    // of them threw.
    void Run(int count, int threads, const std::function<void(int)>& task) {
        const std::lock_guard oneJob(jobMutex_);
        int helpers = std::clamp(std::min(threads, count) - 1, 0, kMostThreads - 1);
        std::unique_lock lock(mutex_);
        while (!stopping_ && static_cast<int>(workers_.size()) < helpers) {
            const int id = static_cast<int>(workers_.size());
            try {
                workers_.emplace_back([this, id] { Work(id); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the job runs on those there are
            }
        }
        helpers = stopping_ ? 0 : std::min(helpers, static_cast<int>(workers_.size()));
        task_ = &task;
        count_ = count;
        next_ = 0;
        unfinished_ = count;
        helpers_ = helpers;
        failure_ = nullptr;
        ++generation_;
        lock.unlock();
        wake_.notify_all();

        lock.lock();
        RunTasks(lock);
        done_.wait(lock, [&] { return unfinished_ == 0; });
        task_ = nullptr;
        if (failure_) {
            std::rethrow_exception(std::exchange(failure_, nullptr));
        }
    }

    // Ends the threads once they are done with the tasks they hold; a job under way is finished
    // by its calling thread.
    void Stop() {
        std::vector<std::thread> workers;
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            workers.swap(workers_);
        }
        wake_.notify_all();
        for (std::thread& worker : workers) {
            worker.join();
        }
    }

  private:
    Pool() = default;
    ~Pool() = default;

    void Work(int id) {
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && id < helpers_); });
            if (stopping_) {
                return;
            }
            seen = generation_;
            RunTasks(lock);
        }
    }

    // Takes tasks of the current job until none are left; `lock` holds mutex_ on entry and exit.
    void RunTasks(std::unique_lock<std::mutex>& lock) {
        while (next_ < count_) {
            const int index = next_++;
            const std::function<void(int)>& task = *task_;
            lock.unlock();
            std::exception_ptr failure;
            try {
                task(index);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            if (failure && !failure_) {
                failure_ = failure;
            }
            if (--unfinished_ == 0) {
                done_.notify_all();
            }
        }
    }

    std::mutex jobMutex_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    const std::function<void(int)>* task_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    int unfinished_ = 0;
    int helpers_ = 0;
    std::uint64_t generation_ = 0;
    std::exception_ptr failure_;
    bool stopping_ = false;
};

// The pool of this process, made at its first use; none in a child until it blurs on threads.
std::atomic<Pool*> sharedPool{nullptr};

#ifndef _WIN32
void ForgetThePoolInTheChild() {
    sharedPool.store(nullptr);  // the parent's, left as it is: its threads are not here
}
#endif

Pool& Pool::Shared() {
    Pool* pool = sharedPool.load();
    if (pool == nullptr) {
        auto* made = new Pool;
        if (sharedPool.compare_exchange_strong(pool, made)) {
            pool = made;
        } else {
            delete made;
        }
    }
    return *pool;
}

// Has a child forked from the process forget the pool, from the time the library is loaded, and
// stops the threads of the pool when the library is unloaded or the program ends. The fork
// handler is not registered at the first blur on threads: a child forked while another thread
// of the parent ran that registration (a function's static, guarded) would wait for ever on the
// guard when it blurred on threads itself.
struct StopThePoolAtUnload {
    StopThePoolAtUnload() {
#ifndef _WIN32
        pthread_atfork(nullptr, nullptr, ForgetThePoolInTheChild);
#endif
    }
    ~StopThePoolAtUnload() {
        if (Pool* pool = sharedPool.load()) {
            pool->Stop();
        }
    }
};
const StopThePoolAtUnload stopThePoolAtUnload;

int ThreadsToUse(int threads) {
    return std::clamp(threads <= 0 ? BlurThreadsOfThisProcessor() : threads, 1, kMostThreads);
}

}  // namespace

int BlurThreadsOfThisProcessor() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int BlurBandsFor(int width, int height, int radiusY, int threads) {
    const int wanted = ThreadsToUse(threads);
    if (wanted == 1 || !BoxBlurCutsIntoBands()) {
        return 1;
    }
    const std::int64_t byPixels = std::int64_t{width} * height / kLeastBandPixels;
    const int byRows = height / (kLeastBandRowsPerRadius * (radiusY + 1));
    return static_cast<int>(
        std::clamp<std::int64_t>(std::min<std::int64_t>(byPixels, byRows), 1, wanted));
}

void BoxBlur24OnThreads(std::uint8_t* pixels, int width, int height, int stride, int radiusX,
                        int radiusY, int threads) {
    BoxBlurOnThreads(pixels, width, height, stride, 3, radiusX, radiusY, threads);
}

void BoxBlur24InBands(std::uint8_t* pixels, int width, int height, int stride, int radiusX,
                      int radiusY, int bands, int threads) {
    BoxBlurInBands(pixels, width, height, stride, 3, radiusX, radiusY, bands, threads);
}

void BoxBlurOnThreads(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                      int radiusX, int radiusY, int threads) {
    const int bands = BlurBandsFor(width, height, radiusY, threads);
    BoxBlurInBands(pixels, width, height, stride, bytesPerPixel, radiusX, radiusY, bands, bands);
}

namespace {

// The bands of one picture, each with its memory: the band's scratch for BoxBlurBandIn,
// followed by its copies of the rows beyond it, those above, then those below.
struct BandWork {
    BandEdges edges;
    std::size_t scratchBytes = 0;
    ScratchBlock memory;
};

// BoxBlurInBands when every band has its memory: all of it is taken, and every copy made,
// before any band is overwritten, then the bands are blurred. False, with the picture as it
// was, where some band's memory could not be had.
bool BlurInBandsWithAllMemory(std::uint8_t* pixels, int width, int height, int stride,
                              int bytesPerPixel, int radiusX, int radiusY, int bands, int threads) {
    const std::size_t rowBytes = static_cast<std::size_t>(bytesPerPixel) * width;
    auto row = [&](int r) { return pixels + static_cast<std::ptrdiff_t>(r) * stride; };
    std::vector<BandWork> work;
    std::function<void(int)> blur;
    Pool* pool = nullptr;
    try {
        // Band b holds rows first(b)..first(b + 1) - 1.
        auto first = [&](int b) { return static_cast<int>(std::int64_t{height} * b / bands); };
        work.resize(static_cast<std::size_t>(bands));
        for (int b = 0; b < bands; ++b) {
            BandWork& w = work[static_cast<std::size_t>(b)];
            w.edges.first = first(b);
            w.edges.last = first(b + 1);
            w.scratchBytes =
                BoxBlurBandScratchBytes(width, height, bytesPerPixel, radiusX, radiusY, w.edges);
        }
        const std::function<void(int)> prepare = [&](int b) {
            BandWork& w = work[static_cast<std::size_t>(b)];
            const int aboveFirst = std::max(0, w.edges.first - radiusY);
            const int belowEnd = RowWindowOf(w.edges.last - 1, radiusY, height).bottom + 1;
            const auto edgeRows =
                static_cast<std::size_t>(w.edges.first - aboveFirst + belowEnd - w.edges.last);
            // The scratch of BoxBlurBandIn is a whole number of 64-byte lines.
            const std::size_t at = (w.scratchBytes + 63) / 64 * 64;
            if (edgeRows > (~std::size_t{0} - at) / std::max<std::size_t>(rowBytes, 1)) {
                throw std::bad_alloc();
            }
            w.memory = TakeScratch(at + edgeRows * rowBytes);
            std::uint8_t* copy = w.memory.Data() + at;
            w.edges.above = copy;
            for (int r = aboveFirst; r < w.edges.first; ++r, copy += rowBytes) {
                std::memcpy(copy, row(r), rowBytes);
            }
            w.edges.below = copy;
            for (int r = w.edges.last; r < belowEnd; ++r, copy += rowBytes) {
                std::memcpy(copy, row(r), rowBytes);
            }
        };
        blur = [&](int b) {
            const BandWork& w = work[static_cast<std::size_t>(b)];
            BoxBlurBandIn(pixels, width, height, stride, bytesPerPixel, radiusX, radiusY, w.edges,
                          w.memory.Data());
        };
        pool = &Pool::Shared();
        pool->Run(bands, threads, prepare);
    } catch (const std::bad_alloc&) {
        return false;
    }
    pool->Run(bands, threads, blur);  // takes no memory
    return true;
}

}  // namespace

void BoxBlurInBands(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                    int radiusX, int radiusY, int bands, int threads) {
    bands = std::clamp(bands, 1, height);
    // Where the bands cannot all have their memory, the picture is blurred whole on this thread,
    // in the memory of one band: the same bytes.
    if (bands == 1 || !BoxBlurCutsIntoBands() ||
        !BlurInBandsWithAllMemory(pixels, width, height, stride, bytesPerPixel, radiusX, radiusY,
                                  bands, ThreadsToUse(threads))) {
        BoxBlur(pixels, width, height, stride, bytesPerPixel, radiusX, radiusY);
    }
}

}  // namespace engine
