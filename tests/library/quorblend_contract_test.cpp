// The promises of the library's header on the paths where the blur's special cases meet: exact
// bytes on every SIMD target (one row, windows near the end of the whole-window stretch, radii at
// and past the width, window counts around 256), no byte touched outside the picture (with a
// page that may not be touched right after its last byte, or right before its first), all or
// nothing when memory runs out, a forked child that can blur, and working memory kept between
// calls.
#include <gtest/gtest.h>
#include <quorblend/quorblend.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/scratch.h"
#include "tests/support/band_threads.h"
#include "tests/support/guarded_bytes.h"
#ifndef _WIN32
#include "tests/support/process_memory.h"
#endif
#include "tests/support/reference_blur.h"
#include "tests/support/simd_targets.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef QUORBLEND_SHARED_LIBRARY
#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <thread>
#endif

namespace {

constexpr std::uint8_t kFill = 0x5A;  // the bytes between rows

struct Shape {
    int width, height, bpp, fillBytes, radiusX, radiusY;
    enum Content { kRandom, kWhite } content = kRandom;

    int Stride() const { return width * bpp + fillBytes; }
    // The bytes the picture occupies: its last row ends after its pixels.
    std::size_t Bytes() const {
        return static_cast<std::size_t>(Stride()) * (height - 1) +
               static_cast<std::size_t>(width) * bpp;
    }
    std::string Describe() const {
        return std::to_string(width) + " x " + std::to_string(height) + " of " +
               std::to_string(bpp) + " bytes, stride " + std::to_string(Stride()) + ", radii " +
               std::to_string(radiusX) + ", " + std::to_string(radiusY);
    }
};

std::vector<std::uint8_t> PictureOf(const Shape& s, std::mt19937& rng) {
    std::vector<std::uint8_t> bytes(s.Bytes(), kFill);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < s.height; ++y) {
        for (int i = 0; i < s.width * s.bpp; ++i) {
            bytes[static_cast<std::size_t>(y) * s.Stride() + i] =
                s.content == Shape::kWhite ? 255 : static_cast<std::uint8_t>(byte(rng));
        }
    }
    return bytes;
}

std::vector<std::uint8_t> Expected(const Shape& s, const std::vector<std::uint8_t>& picture) {
    return testsupport::ReferenceBlur(picture, s.width, s.height, s.Stride(), s.radiusX, s.radiusY,
                                      s.bpp);
}

// "" where the bytes are the same, else the first that differs.
std::string FirstDifference(const std::uint8_t* got, const std::vector<std::uint8_t>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (got[i] != expected[i]) {
            return "byte " + std::to_string(i) + " is " + std::to_string(got[i]) + ", not " +
                   std::to_string(expected[i]);
        }
    }
    return "";
}

int Blur(const Shape& s, std::uint8_t* pixels, int threads) {
    const quorblend_image image{pixels, s.width, s.height, s.Stride(), s.bpp};
    return threads == 1 ? quorblend_box_blur(image, s.radiusX, s.radiusY)
                        : quorblend_box_blur_on_threads(image, s.radiusX, s.radiusY, threads);
}

// The exactness cases, for each SIMD target.
std::vector<Shape> ExactnessCases() {
    std::vector<Shape> cases = {
        // One row of 1-byte pixels at radiusX 100: the windows near the end of the stretch of
        // whole windows once took the reciprocal of 200 columns for their 201.
        {204, 1, 1, 0, 100, 1, Shape::kWhite},
        {300, 1, 1, 0, 100, 1, Shape::kWhite},
        {1000, 1, 1, 3, 100, 100, Shape::kWhite},
        {260, 2, 1, 3, 100, 1},
        {230, 3, 1, 0, 100, 2},
        // Windows of 255 (15 x 17), 256 (16 x 16, cut), 258 (6 x 43) and 259 (7 x 37) pixels.
        {64, 40, 1, 1, 8, 7},
        {16, 16, 1, 0, 15, 15},
        {80, 6, 1, 0, 21, 5},
        {80, 30, 1, 2, 18, 3},
    };
    // Every width from 201 to 236: the first (W - 200) mod 16 in 4..15 broke.
    for (int width = 201; width <= 236; ++width) {
        cases.push_back({width, 1, 1, width % 3, 100, 1, Shape::kWhite});
        cases.push_back({width, 1, 1, 0, 100, 3, Shape::kRandom});
    }
    for (const int bpp : {1, 3, 4}) {
        for (Shape shape : std::vector<Shape>{
                 // One column, one row, one pixel.
                 {1, 300, bpp, 2, 1, 100},
                 {1, 1, bpp, 0, 100, 100},
                 {300, 1, bpp, 1, 100, 1, Shape::kWhite},
                 {300, 1, bpp, 1, 99, 1},
                 // Radii at, just past and far past the width and the height.
                 {100, 5, bpp, 1, 100, 5},
                 {101, 4, bpp, 0, 100, 3},
                 {99, 2, bpp, 0, 100, 100},
                 {3, 3, bpp, 0, 100, 100},
                 {201, 1, bpp, 0, 100, 1},
                 {202, 2, bpp, 3, 100, 1, Shape::kWhite},
                 {203, 3, bpp, 0, 100, 2, Shape::kWhite},
                 // Window counts 255..259 for this pixel size too.
                 {64, 40, bpp, 1, 8, 7},
                 {80, 30, bpp, 2, 18, 3},
             }) {
            cases.push_back(shape);
        }
    }
    return cases;
}

class PublicBlurExactnessOnEachTarget : public testsupport::OnEachSimdTarget {};

TEST_P(PublicBlurExactnessOnEachTarget, TheFloorOfTheMeanWhereTheSpecialPathsMeet) {
    std::mt19937 rng(28);
    for (const Shape& s : ExactnessCases()) {
        SCOPED_TRACE(s.Describe());
        const std::vector<std::uint8_t> picture = PictureOf(s, rng);
        const std::vector<std::uint8_t> expected = Expected(s, picture);
        for (const int threads : {1, testsupport::BandThreads(3)}) {
            std::vector<std::uint8_t> out = picture;
            ASSERT_EQ(Blur(s, out.data(), threads), QUORBLEND_OK);
            ASSERT_EQ(FirstDifference(out.data(), expected), "") << threads << " threads";
        }
    }
}

QUORBLEND_ON_EACH_SIMD_TARGET(PublicBlurExactnessOnEachTarget);

// The memory contract: nothing read or written outside the bytes the picture occupies, which
// end (or begin) at a page that may not be touched; the bytes between rows left as they were.
class PublicBlurMemoryOnEachTarget : public testsupport::OnEachSimdTarget {};

TEST_P(PublicBlurMemoryOnEachTarget, NothingOutsideThePictureIsTouched) {
    std::mt19937 rng(29);
    for (const int bpp : {1, 3, 4}) {
        for (const Shape& s : std::vector<Shape>{
                 {1, 1, bpp, 0, 1, 1},
                 {1, 9, bpp, 3, 2, 100},
                 {37, 1, bpp, 5, 100, 1},
                 {5, 4, bpp, 7, 1, 3},
                 {17, 7, bpp, 1, 4, 2},
                 {64, 3, bpp, 0, 1, 100},
                 {204, 1, bpp, 4, 100, 1},
                 {67, 11, bpp, 3, 5, 5},
                 {257, 31, bpp, 13, 20, 20},
                 // Large enough to be cut into bands.
                 {1030, 520, bpp, 9, 1, 1},
             }) {
            SCOPED_TRACE(s.Describe());
            const std::vector<std::uint8_t> picture = PictureOf(s, rng);
            const std::vector<std::uint8_t> expected = Expected(s, picture);
            for (const auto guard : {testsupport::GuardedBytes::Guard::kAfter,
                                     testsupport::GuardedBytes::Guard::kBefore}) {
                for (const int threads : {1, testsupport::BandThreads(4)}) {
                    testsupport::GuardedBytes memory(picture.size(), guard);
                    std::copy(picture.begin(), picture.end(), memory.Data());
                    ASSERT_EQ(Blur(s, memory.Data(), threads), QUORBLEND_OK);
                    ASSERT_EQ(FirstDifference(memory.Data(), expected), "")
                        << threads << " threads";
                }
            }
        }
    }
}

QUORBLEND_ON_EACH_SIMD_TARGET(PublicBlurMemoryOnEachTarget);

// Runs out of memory after each number of successful requests in turn: the blur either gives
// the exact bytes (with fewer threads, or on one) or reports QUORBLEND_ERROR_NO_RESOURCES with
// the picture as it was; never anything between.
TEST(PublicBlurOutOfMemory, AllOrNothing) {
    std::mt19937 rng(30);
    for (const int bpp : {1, 4}) {
        const Shape s{1024, 1024, bpp, 4, 1, 1};
        SCOPED_TRACE(s.Describe());
        const std::vector<std::uint8_t> picture = PictureOf(s, rng);
        const std::vector<std::uint8_t> expected = Expected(s, picture);
        for (const int threads : {1, testsupport::BandThreads(4)}) {
            for (int successes = 0; successes <= 6; ++successes) {
                std::vector<std::uint8_t> out = picture;
                engine::FailScratchAfter(successes);
                const int status = Blur(s, out.data(), threads);
                engine::FailScratchAfter(-1);
                if (status == QUORBLEND_OK) {
                    ASSERT_EQ(FirstDifference(out.data(), expected), "")
                        << threads << " threads, " << successes;
                } else {
                    ASSERT_EQ(status, QUORBLEND_ERROR_NO_RESOURCES);
                    ASSERT_EQ(FirstDifference(out.data(), picture), "")
                        << threads << " threads, " << successes;
                }
                // Without any memory it fails; with a band's worth for each of the four
                // bands it blurs; one thread needs one.
                if (successes == 0) {
                    EXPECT_EQ(status, QUORBLEND_ERROR_NO_RESOURCES);
                }
                if (successes >= (threads == 1 ? 1 : 4)) {
                    EXPECT_EQ(status, QUORBLEND_OK) << threads << " threads, " << successes;
                }
            }
        }
    }
}

#ifndef _WIN32
// A child forked while another thread of the parent blurs on threads (its pool busy, its locks
// held) blurs on threads of its own, and does not hang.
TEST(PublicBlurOnThreads, AChildForkedWhileAnotherThreadBlursBlursToo) {
    if (!testsupport::kTestsHaveThreads) {
        GTEST_SKIP() << "this build's tests start no threads";
    }
    std::mt19937 rng(31);
    const Shape s{1024, 600, 3, 0, 2, 2};
    const std::vector<std::uint8_t> picture = PictureOf(s, rng);
    const std::vector<std::uint8_t> expected = Expected(s, picture);
    std::atomic<bool> done{false};
    std::thread blurring([&] {
        std::vector<std::uint8_t> out = picture;
        while (!done.load()) {
            Blur(s, out.data(), 4);
        }
    });
    for (int child = 0; child < 10; ++child) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::vector<std::uint8_t> out = picture;
            const bool right = Blur(s, out.data(), 4) == QUORBLEND_OK && out == expected;
            _exit(right ? 0 : 1);
        }
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        pid_t ended = 0;
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (ended == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_NE(ended, 0) << "child " << child << " hangs";
        EXPECT_TRUE(ended == 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "child " << child << " ended with status " << status;
        if (ended == 0) {
            break;  // the others would hang as well
        }
    }
    done = true;
    blurring.join();
}

// Blurring again and again takes no fresh pages from the system: the working memory of the
// bands is kept between calls (checked where the program's page faults are its own).
TEST(PublicBlurWorkingMemory, IsKeptBetweenCallsWithoutPageFaults) {
    std::mt19937 rng(32);
    for (const int radius : {3, 20, 50, 100}) {
        const Shape s{1920, 1080, 3, 0, radius, radius};
        std::vector<std::uint8_t> out = PictureOf(s, rng);
        for (const int threads : {1, testsupport::BandThreads(4)}) {
            // The first calls take the memory, and start the pool's threads, each of which
            // faults its stack in the first time it runs a band: calls until one takes no fresh
            // page, at most ten (a blur that took fresh memory every time would fault in each).
            constexpr int kCalls = 5;
            for (int call = 0; call < 2 * kCalls; ++call) {
                rusage start{}, end{};
                getrusage(RUSAGE_SELF, &start);
                ASSERT_EQ(Blur(s, out.data(), threads), QUORBLEND_OK);
                getrusage(RUSAGE_SELF, &end);
                if (end.ru_minflt == start.ru_minflt) {
                    break;
                }
            }
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            for (int call = 0; call < kCalls; ++call) {
                ASSERT_EQ(Blur(s, out.data(), threads), QUORBLEND_OK);
            }
            getrusage(RUSAGE_SELF, &after);
            const long faults = after.ru_minflt - before.ru_minflt;
            RecordProperty("page faults, r = " + std::to_string(radius) + ", " +
                               std::to_string(threads) + " threads",
                           std::to_string(faults));
            // Under AddressSanitizer its allocator's quarantine and shadow pages fault too.
            if (testsupport::kPeaksAreTheProgramsOwn) {
                EXPECT_LT(faults, kCalls) << "r = " << radius << ", " << threads << " threads";
            }
        }
    }
    const engine::KeptScratch kept = engine::KeptScratchNow();
    EXPECT_GT(kept.blocks, 0);
    EXPECT_LE(kept.blocks, engine::kKeptScratchBlocks);
    EXPECT_LE(kept.bytes, engine::kKeptScratchBytes * engine::kKeptScratchBlocks);
}
#endif

#if defined(QUORBLEND_SHARED_LIBRARY) && !defined(__SANITIZE_ADDRESS__)
// The shared library loaded, blurring (its pool started, its working memory kept), then
// unloaded: its threads end and the memory it kept goes back (in use by the whole process, as
// the allocator counts it, is again about what it was before the library was loaded).
TEST(PublicBlurWorkingMemory, IsGivenBackWhenTheLibraryIsUnloaded) {
    auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
    };
    const std::int64_t before = inUse();
    void* library = dlopen(QUORBLEND_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using OnThreads = int (*)(quorblend_image, int, int, int);
    const auto onThreads =
        reinterpret_cast<OnThreads>(dlsym(library, "quorblend_box_blur_on_threads"));
    ASSERT_NE(onThreads, nullptr) << dlerror();
    {
        std::mt19937 rng(33);
        const Shape s{1920, 1080, 3, 0, 100, 100};
        std::vector<std::uint8_t> picture = PictureOf(s, rng);
        const quorblend_image image{picture.data(), s.width, s.height, s.Stride(), s.bpp};
        for (const int threads : {1, testsupport::BandThreads(4)}) {
            ASSERT_EQ(onThreads(image, s.radiusX, s.radiusY, threads), QUORBLEND_OK);
        }
    }
    const std::int64_t kept = inUse() - before;
    EXPECT_GT(kept, std::int64_t{512} << 10) << "the working memory of a blur at radius 100";
    ASSERT_EQ(dlclose(library), 0) << dlerror();
    EXPECT_LT(inUse() - before, std::int64_t{256} << 10)
        << kept << " bytes were in use after the blurs";
}
#endif

}  // namespace
