// One round of the blur's differential fuzz target: an input decoded into a picture (width,
// height, bytes a pixel, bytes between rows, where it lies, its bytes), radii, a number of
// threads and a SIMD target, blurred through the library's public entry points (or cut into
// bands of the input's choosing, or with memory running out after some requests), and compared
// byte for byte with a plain reference: the floor of the mean over the box cut to the picture,
// summed from a table of prefix sums. The picture lies next to a page that may not be touched
// (right after its last byte, or right before its first), and the bytes between its rows and
// around it must come out as they were. Shared by the fuzz target and the replay of its
// regression inputs in the tests. POSIX only.
//
// The input: bytes 0-1 the width, 2-3 the height (little-endian, 1 + value mod 1200, cut to
// fit the size limit below), 4 the bytes a pixel (1, 3, 4 by value mod 3), 5 the fill bytes
// after each row (mod 33), 6 the offset of the picture from a page (mod 64), 7 and 8 the radii
// (1 + value mod 100), 9 the threads (mod 6: 0 quorblend_box_blur; 1-4 that many threads, 5 the
// processor's, on quorblend_box_blur_on_threads), 10 the SIMD target (an index into those this
// processor runs, mod their count), 11 flags: bits 0-1 the pixels (0 the input's bytes from byte
// 12 on, repeated; 1 all 255; 2 all 0 but every 7th byte 255; 3 from a generator seeded with the
// input's bytes), bit 2 the guard page before the picture (else after it), bit 3 a large
// picture (of 1 byte a pixel, above the size at which the blur cuts into bands), bit 4 cut into
// 2-9 bands (byte 12 mod 8 + 2) through the engine's band entry point instead, bits 5-7 memory
// that runs out after value - 1 requests (0: never). Byte 12 bit 3: the scalar form instead,
// from a copy of the picture into it (it is what runs where Highway has no vector target the
// blur takes, such as SVE; a clang build's lowest target, EMU128, runs the vector form).
#pragma once

#include <hwy/targets.h>
#include <quorblend/quorblend.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/box_blur.h"
#include "engine/box_blur_threads.h"
#include "engine/scratch.h"

namespace blur_fuzz {

inline constexpr std::size_t kSmallBytes = std::size_t{1} << 15;
// Large: room for a picture of 1 byte a pixel that the public entry point cuts into two bands.
inline constexpr std::size_t kLargeBytes = std::size_t{640} << 10;
inline constexpr std::size_t kMargin = 64;  // checked bytes on the side away from the guard

struct Round {
    int width, height, bpp, fill, offset, radiusX, radiusY, threads;
    std::int64_t target;
    int pixels;
    bool guardBefore, large, bands, scalar;
    int bandCount;
    int failAfter;  // -1: never

    int Stride() const { return width * bpp + fill; }
    std::size_t Bytes() const {
        return static_cast<std::size_t>(Stride()) * (height - 1) +
               static_cast<std::size_t>(width) * bpp;
    }
    std::string Describe() const {
        return std::to_string(width) + " x " + std::to_string(height) + " x " +
               std::to_string(bpp) + " + " + std::to_string(fill) + ", offset " +
               std::to_string(offset) + ", radii " + std::to_string(radiusX) + ", " +
               std::to_string(radiusY) + ", threads " + std::to_string(threads) + ", target " +
               hwy::TargetName(target) +
               (bands ? ", " + std::to_string(bandCount) + " bands" : "") +
               (failAfter >= 0 ? ", memory out after " + std::to_string(failAfter) : "") +
               (scalar ? ", the scalar form" : "") +
               (guardBefore ? ", guard before" : ", guard after");
    }
};

inline std::vector<std::int64_t> TargetsOfThisProcessor() {
    std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
    std::sort(targets.begin(), targets.end());
    return targets;
}

inline Round Decode(const std::uint8_t* data, std::size_t size) {
    auto byte = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0u; };
    Round r{};
    r.width = 1 + static_cast<int>((byte(0) | byte(1) << 8) % 1200);
    r.height = 1 + static_cast<int>((byte(2) | byte(3) << 8) % 1200);
    static constexpr int kBpp[] = {1, 3, 4};
    r.bpp = kBpp[byte(4) % 3];
    r.fill = static_cast<int>(byte(5) % 33);
    r.offset = static_cast<int>(byte(6) % 64);
    r.radiusX = 1 + static_cast<int>(byte(7) % 100);
    r.radiusY = 1 + static_cast<int>(byte(8) % 100);
    r.threads = static_cast<int>(byte(9) % 6);
    static const std::vector<std::int64_t> targets = TargetsOfThisProcessor();
    r.target = targets[byte(10) % targets.size()];
    const unsigned flags = byte(11);
    r.pixels = static_cast<int>(flags & 3);
    r.guardBefore = (flags & 4) != 0;
    r.large = (flags & 8) != 0;
    r.bands = (flags & 16) != 0;
    r.bandCount = 2 + static_cast<int>(byte(12) % 8);
    r.scalar = (byte(12) & 8) != 0;
    r.failAfter = static_cast<int>(flags >> 5) - 1;
    // Cut to the size limit: first the height, then the width.
    const std::size_t limit = r.large ? kLargeBytes : kSmallBytes;
    const auto rowBytes = static_cast<std::size_t>(r.width * r.bpp + r.fill);
    if (rowBytes * static_cast<std::size_t>(r.height) > limit) {
        r.height = static_cast<int>(std::max<std::size_t>(1, limit / rowBytes));
    }
    if (rowBytes > limit) {
        r.width = static_cast<int>((limit - static_cast<std::size_t>(r.fill)) /
                                   static_cast<std::size_t>(r.bpp));
    }
    return r;
}

// Pages for the picture and its margin, one of them never to be touched, made once.
class GuardedPages {
  public:
    GuardedPages() {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        usable_ = (kLargeBytes + 64 + 2 * kMargin + page_ - 1) / page_ * page_;
        void* base = mmap(nullptr, usable_ + 2 * page_, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            std::abort();
        }
        base_ = static_cast<std::uint8_t*>(base);
        // A page never to be touched before the usable ones and one after them.
        if (mprotect(base_, page_, PROT_NONE) != 0 ||
            mprotect(base_ + page_ + usable_, page_, PROT_NONE) != 0) {
            std::abort();
        }
    }
    // Where a picture of `bytes` bytes lies: right after the first guard page, `offset` bytes
    // on, or ending right at the last one.
    std::uint8_t* PlaceOf(std::size_t bytes, bool guardBefore, int offset) const {
        return guardBefore ? base_ + page_ + offset : base_ + page_ + usable_ - bytes;
    }
    std::uint8_t* UsableBegin() const { return base_ + page_; }
    std::uint8_t* UsableEnd() const { return base_ + page_ + usable_; }

  private:
    std::size_t page_ = 0;
    std::size_t usable_ = 0;
    std::uint8_t* base_ = nullptr;
};

inline std::vector<std::uint8_t> Pixels(const Round& r, const std::uint8_t* data,
                                        std::size_t size) {
    std::vector<std::uint8_t> bytes(r.Bytes());
    const std::uint8_t* content = size > 12 ? data + 12 : nullptr;
    const std::size_t contentSize = size > 12 ? size - 12 : 0;
    std::uint32_t state = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        state = (state ^ data[i]) * 16777619u;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        switch (r.pixels) {
            case 0:
                bytes[i] = contentSize > 0 ? content[i % contentSize] : 0x80;
                break;
            case 1:
                bytes[i] = 255;
                break;
            case 2:
                bytes[i] = i % 7 == 6 ? 255 : 0;
                break;
            default:
                state = state * 1664525u + 1013904223u;
                bytes[i] = static_cast<std::uint8_t>(state >> 24);
                break;
        }
    }
    return bytes;
}

// The floor of the mean over the box cut to the picture, from prefix sums over rows and
// columns; the fill bytes as they were.
inline std::vector<std::uint8_t> Reference(const Round& r, const std::vector<std::uint8_t>& in) {
    const std::size_t w = static_cast<std::size_t>(r.width), h = static_cast<std::size_t>(r.height);
    const std::size_t b = static_cast<std::size_t>(r.bpp),
                      stride = static_cast<std::size_t>(r.Stride());
    // sums[(y * (w + 1) + x) * b + c]: channel c over rows < y and columns < x.
    std::vector<std::int64_t> sums((h + 1) * (w + 1) * b, 0);
    auto at = [&](std::size_t y, std::size_t x, std::size_t c) -> std::int64_t& {
        return sums[(y * (w + 1) + x) * b + c];
    };
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            for (std::size_t c = 0; c < b; ++c) {
                at(y + 1, x + 1, c) =
                    in[y * stride + x * b + c] + at(y, x + 1, c) + at(y + 1, x, c) - at(y, x, c);
            }
        }
    }
    std::vector<std::uint8_t> out = in;
    for (std::size_t y = 0; y < h; ++y) {
        const std::size_t y0 = y >= static_cast<std::size_t>(r.radiusY) ? y - r.radiusY : 0;
        const std::size_t y1 = std::min(h, y + r.radiusY + 1);
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t x0 = x >= static_cast<std::size_t>(r.radiusX) ? x - r.radiusX : 0;
            const std::size_t x1 = std::min(w, x + r.radiusX + 1);
            const auto count = static_cast<std::int64_t>((y1 - y0) * (x1 - x0));
            for (std::size_t c = 0; c < b; ++c) {
                const std::int64_t sum =
                    at(y1, x1, c) - at(y0, x1, c) - at(y1, x0, c) + at(y0, x0, c);
                out[y * stride + x * b + c] = static_cast<std::uint8_t>(sum / count);
            }
        }
    }
    return out;
}

// "" when the blur kept the header's word, else what went wrong.
inline std::string RunRound(const std::uint8_t* data, std::size_t size) {
    static const GuardedPages pages;
    const Round r = Decode(data, size);
    const std::vector<std::uint8_t> picture = Pixels(r, data, size);
    std::uint8_t* const pixels = pages.PlaceOf(picture.size(), r.guardBefore, r.offset);
    // The margin on the side away from the guard, and the offset, hold a pattern of their own.
    std::uint8_t* const marginBegin =
        r.guardBefore ? pages.UsableBegin() : std::max(pages.UsableBegin(), pixels - kMargin);
    std::uint8_t* const marginEnd =
        r.guardBefore ? std::min(pages.UsableEnd(), pixels + picture.size() + kMargin)
                      : pages.UsableEnd();
    for (std::uint8_t* p = marginBegin; p < marginEnd; ++p) {
        *p = static_cast<std::uint8_t>(0xA5 ^ (p - marginBegin));
    }
    std::copy(picture.begin(), picture.end(), pixels);

    hwy::SetSupportedTargetsForTest(r.target);
    engine::FailScratchAfter(r.failAfter);
    const quorblend_image image{pixels, r.width, r.height, r.Stride(), r.bpp};
    int status = QUORBLEND_OK;
    if (r.scalar) {
        engine::BoxBlurScalar(picture.data(), pixels, r.width, r.height, r.Stride(), r.bpp,
                              r.radiusX, r.radiusY);
    } else if (r.bands) {
        try {
            engine::BoxBlurInBands(pixels, r.width, r.height, r.Stride(), r.bpp, r.radiusX,
                                   r.radiusY, r.bandCount, r.threads == 0 ? 1 : r.threads);
        } catch (const std::bad_alloc&) {
            status = QUORBLEND_ERROR_NO_RESOURCES;
        }
    } else if (r.threads == 0) {
        status = quorblend_box_blur(image, r.radiusX, r.radiusY);
    } else {
        status = quorblend_box_blur_on_threads(image, r.radiusX, r.radiusY,
                                               r.threads == 5 ? 0 : r.threads);
    }
    engine::FailScratchAfter(-1);
    hwy::SetSupportedTargetsForTest(0);

    std::string fault;
    if (status != QUORBLEND_OK && !(status == QUORBLEND_ERROR_NO_RESOURCES && r.failAfter >= 0)) {
        fault = "status " + std::to_string(status);
    }
    const std::vector<std::uint8_t> expected =
        status == QUORBLEND_OK ? Reference(r, picture) : picture;
    for (std::size_t i = 0; fault.empty() && i < expected.size(); ++i) {
        if (pixels[i] != expected[i]) {
            fault = "byte " + std::to_string(i) + " is " + std::to_string(pixels[i]) + ", not " +
                    std::to_string(expected[i]);
        }
    }
    for (std::uint8_t* p = marginBegin; fault.empty() && p < marginEnd; ++p) {
        if ((p < pixels || p >= pixels + picture.size()) &&
            *p != static_cast<std::uint8_t>(0xA5 ^ (p - marginBegin))) {
            fault = "a byte outside the picture was written, " +
                    std::to_string(p < pixels ? pixels - p : p - (pixels + picture.size())) +
                    (p < pixels ? " before it" : " after it");
        }
    }
    return fault.empty() ? fault : fault + " (" + r.Describe() + ")";
}

}  // namespace blur_fuzz
