// SPDX-License-Identifier: LGPL-2.1-or-later
#include "engine/box_blur_threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/box_blur.h"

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
class Pool {
  public:
    static Pool& Shared() {
        static Pool pool;
        return pool;
    }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    ~Pool() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) {
            worker.join();
        }
    }

    // task(0) .. task(count - 1), on the calling thread and up to threads - 1 of the pool's;
    // returns when all are done, and rethrows the first exception any of them threw.
    void Run(int count, int threads, const std::function<void(int)>& task) {
        const std::lock_guard oneJob(jobMutex_);
        const int helpers = std::clamp(std::min(threads, count) - 1, 0, kMostThreads - 1);
        std::unique_lock lock(mutex_);
        while (static_cast<int>(workers_.size()) < helpers) {
            const int id = static_cast<int>(workers_.size());
            workers_.emplace_back([this, id] { Work(id); });
        }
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

  private:
    Pool() = default;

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

void BoxBlurInBands(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                    int radiusX, int radiusY, int bands, int threads) {
    bands = std::clamp(bands, 1, height);
    if (bands == 1 || !BoxBlurCutsIntoBands()) {
        BoxBlur(pixels, width, height, stride, bytesPerPixel, radiusX, radiusY);
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(bytesPerPixel) * width;
    auto row = [&](int r) { return pixels + static_cast<std::ptrdiff_t>(r) * stride; };

    // Band b holds rows first(b)..first(b + 1) - 1, and its copies of the rows beyond it lie
    // one after the other in `edges`: those above it, then those below it.
    auto first = [&](int b) { return static_cast<int>(std::int64_t{height} * b / bands); };
    std::vector<BandEdges> band(static_cast<std::size_t>(bands));
    std::vector<std::size_t> aboveAt(band.size()), belowAt(band.size());
    std::size_t edgeRows = 0;
    for (int b = 0; b < bands; ++b) {
        BandEdges& e = band[static_cast<std::size_t>(b)];
        e.first = first(b);
        e.last = first(b + 1);
        aboveAt[static_cast<std::size_t>(b)] = edgeRows;
        edgeRows += static_cast<std::size_t>(e.first - std::max(0, e.first - radiusY));
        belowAt[static_cast<std::size_t>(b)] = edgeRows;
        edgeRows += static_cast<std::size_t>(std::min(height, e.last + radiusY) - e.last);
    }
    const auto edges = std::make_unique_for_overwrite<std::uint8_t[]>(edgeRows * rowBytes);
    auto aboveOf = [&](int b) {
        return edges.get() + aboveAt[static_cast<std::size_t>(b)] * rowBytes;
    };
    auto belowOf = [&](int b) {
        return edges.get() + belowAt[static_cast<std::size_t>(b)] * rowBytes;
    };
    for (int b = 0; b < bands; ++b) {
        band[static_cast<std::size_t>(b)].above = aboveOf(b);
        band[static_cast<std::size_t>(b)].below = belowOf(b);
    }

    // Every copy is taken before any band is overwritten, then the bands are blurred.
    Pool& pool = Pool::Shared();
    const int useThreads = ThreadsToUse(threads);
    pool.Run(bands, useThreads, [&](int b) {
        const BandEdges& e = band[static_cast<std::size_t>(b)];
        std::uint8_t* above = aboveOf(b);
        for (int r = std::max(0, e.first - radiusY); r < e.first; ++r, above += rowBytes) {
            std::memcpy(above, row(r), rowBytes);
        }
        std::uint8_t* below = belowOf(b);
        for (int r = e.last; r < std::min(height, e.last + radiusY); ++r, below += rowBytes) {
            std::memcpy(below, row(r), rowBytes);
        }
    });
    pool.Run(bands, useThreads, [&](int b) {
        BoxBlurBand(pixels, width, height, stride, bytesPerPixel, radiusX, radiusY,
                    band[static_cast<std::size_t>(b)]);
    });
}

}  // namespace engine
