// SPDX-License-Identifier: LGPL-2.1-or-later
// The working memory of the blur's bands (column sums, the ring of overwritten rows, the
// reciprocals near the edges), kept between calls: a blur takes a block large enough from those
// given back by calls before it, or a new one, and gives it back when done. Kept are at most
// kKeptScratchBlocks blocks of up to kKeptScratchBytes each, about what a few concurrent blurs
// of a large picture need, so that a program blurring again and again takes no fresh pages from
// the system for them; larger or surplus blocks go back to the system at once, and all kept ones
// when the library is unloaded (or the program ends). A block in use then is freed when it is
// given back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr std::size_t kKeptScratchBytes = std::size_t{4} << 20;
inline constexpr int kKeptScratchBlocks = 16;

// A block of scratch memory, aligned for any vector (64 bytes at least), uninitialized.
class ScratchBlock {
  public:
    ScratchBlock() = default;
    ScratchBlock(ScratchBlock&& other) noexcept;
    ScratchBlock& operator=(ScratchBlock&& other) noexcept;
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;
    ~ScratchBlock();

    std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

  private:
    friend ScratchBlock TakeScratch(std::size_t bytes);
    ScratchBlock(std::uint8_t* data, std::size_t size, std::size_t capacity)
        : data_(data), size_(size), capacity_(capacity) {}

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A block of at least `bytes` bytes (none for 0); throws std::bad_alloc when there is no
// memory.
ScratchBlock TakeScratch(std::size_t bytes);

// For tests. The blocks kept now and their bytes.
struct KeptScratch {
    int blocks;
    std::size_t bytes;
};
KeptScratch KeptScratchNow();
// Lets `successes` more calls of TakeScratch succeed, then fails every later one with
// std::bad_alloc as though memory had run out, whether or not it would have had to ask the
// system; a negative count fails none (as at the start).
void FailScratchAfter(int successes);

}  // namespace engine
