// Bytes next to a page that may not be touched: a read or write one byte past them (or, for
// Guard::kBefore, one byte before them) stops the program at once, whatever the sanitizers see.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace testsupport {

// Only the side named by the guard is exact: the slack that rounds the size up to whole pages lies
// on the other side and stays accessible, so a stray access there can go unnoticed.
class GuardedBytes {
  public:
    enum class Guard { kAfter, kBefore };

    explicit GuardedBytes(std::size_t size, Guard guard = Guard::kAfter) : size_(size) {
        const std::size_t page = PageSize();
        // Rounded up: with 4096-byte pages, 5000 bytes take 2 pages and the mapping 3. A size of 0
        // maps the guard page alone.
        const std::size_t pages = (size + page - 1) / page;
        mapped_ = (pages + 1) * page;
#ifdef _WIN32
        base_ = static_cast<std::uint8_t*>(
            VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (base_ == nullptr) {
            std::abort();
        }
#else
        void* base =
            mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            std::abort();
        }
        base_ = static_cast<std::uint8_t*>(base);
#endif
        std::uint8_t* const guardPage = guard == Guard::kAfter ? base_ + pages * page : base_;
        // With kAfter the last byte touches the guard, so 5000 bytes start at offset 8192 - 5000 =
        // 3192, and the pointer is only as aligned as the size allows. With kBefore the data
        // starts on a page boundary.
        data_ = guard == Guard::kAfter ? guardPage - size : base_ + page;
#ifdef _WIN32
        DWORD old = 0;
        if (!VirtualProtect(guardPage, page, PAGE_NOACCESS, &old)) {
            std::abort();
        }
#else
        if (mprotect(guardPage, page, PROT_NONE) != 0) {
            std::abort();
        }
#endif
    }

    // A copy would release the same mapping a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    ~GuardedBytes() {
#ifdef _WIN32
        // MEM_RELEASE requires a size of 0 and frees the whole reservation, guard page included;
        // munmap needs the full length instead.
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, mapped_);
#endif
    }

    std::uint8_t* Data() const {
        return data_;
    }
    std::size_t Size() const {
        return size_;
    }

  private:
    static std::size_t PageSize() {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
    }

    std::size_t size_;
    std::size_t mapped_ = 0;
    std::uint8_t* base_ = nullptr;
    std::uint8_t* data_ = nullptr;
};

}  // namespace testsupport
