// SPDX-License-Identifier: LGPL-2.1-or-later
#include "engine/scratch.h"

#include <hwy/aligned_allocator.h>

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <utility>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace engine {
namespace {

// Blocks are made in whole pages, so that sizes a little apart share them.
constexpr std::size_t kBlockGrain = 4096;

struct Kept {
    struct Entry {
        std::uint8_t* data = nullptr;
        std::size_t capacity = 0;
    };
    std::mutex mutex;
    std::array<Entry, kKeptScratchBlocks> entries{};
    bool closed = false;  // the library is being unloaded: nothing more is kept
};

void Free(std::uint8_t* data) {
    hwy::FreeAlignedBytes(data, nullptr, nullptr);
}

#ifndef _WIN32
void LockForFork();
void UnlockAfterFork();
#endif

// Never destroyed, so that a blur still running while the program ends finds its mutex; the
// blocks themselves are freed by GiveBackAtUnload below.
Kept& TheKept() {
    static Kept* const kept = [] {
        auto* made = new Kept;
#ifndef _WIN32
        // A thread that forks while another takes a block must not leave the child a locked
        // mutex: the lock is held across the fork, and released on both sides.
        pthread_atfork(LockForFork, UnlockAfterFork, UnlockAfterFork);
#endif
        return made;
    }();
    return *kept;
}

#ifndef _WIN32
void LockForFork() {
    TheKept().mutex.lock();
}
void UnlockAfterFork() {
    TheKept().mutex.unlock();
}
#endif

struct GiveBackAtUnload {
    GiveBackAtUnload() { TheKept(); }  // made before this object, so destroyed never
    ~GiveBackAtUnload() {
        Kept& kept = TheKept();
        const std::lock_guard lock(kept.mutex);
        kept.closed = true;
        for (Kept::Entry& entry : kept.entries) {
            Free(std::exchange(entry.data, nullptr));
            entry.capacity = 0;
        }
    }
};
const GiveBackAtUnload giveBackAtUnload;

std::atomic<int> failAfter{-1};

// False when a failure is injected for this call.
bool MayTake() {
    int left = failAfter.load();
    while (left >= 0) {
        if (left == 0) {
            return false;
        }
        if (failAfter.compare_exchange_weak(left, left - 1)) {
            return true;
        }
    }
    return true;
}

void GiveBack(std::uint8_t* data, std::size_t capacity) {
    if (data == nullptr) {
        return;
    }
    if (capacity <= kKeptScratchBytes) {
        Kept& kept = TheKept();
        const std::lock_guard lock(kept.mutex);
        if (!kept.closed) {
            // An empty place, else the place of the smallest block if this one is larger.
            Kept::Entry* place = &kept.entries[0];
            for (Kept::Entry& entry : kept.entries) {
                if (entry.capacity < place->capacity) {
                    place = &entry;
                }
            }
            if (place->capacity < capacity) {
                std::swap(place->data, data);
                std::swap(place->capacity, capacity);
            }
        }
    }
    Free(data);
}

}  // namespace

ScratchBlock::ScratchBlock(ScratchBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ScratchBlock& ScratchBlock::operator=(ScratchBlock&& other) noexcept {
    if (this != &other) {
        GiveBack(data_, capacity_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

ScratchBlock::~ScratchBlock() {
    GiveBack(data_, capacity_);
}

ScratchBlock TakeScratch(std::size_t bytes) {
    if (bytes == 0) {
        return {};
    }
    if (!MayTake()) {
        throw std::bad_alloc();
    }
    {
        // The smallest kept block that is large enough.
        Kept& kept = TheKept();
        const std::lock_guard lock(kept.mutex);
        Kept::Entry* best = nullptr;
        for (Kept::Entry& entry : kept.entries) {
            if (entry.capacity >= bytes && (best == nullptr || entry.capacity < best->capacity)) {
                best = &entry;
            }
        }
        if (best != nullptr) {
            const std::size_t capacity = std::exchange(best->capacity, 0);
            return {std::exchange(best->data, nullptr), bytes, capacity};
        }
    }
    if (bytes > ~std::size_t{0} - kBlockGrain) {
        throw std::bad_alloc();
    }
    const std::size_t capacity = (bytes + kBlockGrain - 1) / kBlockGrain * kBlockGrain;
    auto* data = static_cast<std::uint8_t*>(hwy::AllocateAlignedBytes(capacity, nullptr, nullptr));
    if (data == nullptr) {
        throw std::bad_alloc();
    }
    return {data, bytes, capacity};
}

KeptScratch KeptScratchNow() {
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    KeptScratch now{0, 0};
    for (const Kept::Entry& entry : kept.entries) {
        if (entry.data != nullptr) {
            ++now.blocks;
            now.bytes += entry.capacity;
        }
    }
    return now;
}

void FailScratchAfter(int successes) {
    failAfter.store(successes < 0 ? -1 : successes);
}

}  // namespace engine
