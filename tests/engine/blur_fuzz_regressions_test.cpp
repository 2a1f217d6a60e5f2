// The seeds of the blur's differential fuzz target and every input that once showed a fault,
// through the fuzz target's own round (tools/fuzz/blur_round.h), each on every SIMD target this
// processor has: exact bytes, nothing outside the picture touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/fuzz/blur_round.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PublicBlurFuzzRegressions, EverySeedAndKeptInputOnEveryTarget) {
    const std::filesystem::path root = QUORBLEND_SOURCE_DIR;
    int inputs = 0;
    for (const auto& folder :
         {root / "tools/fuzz/blur-seeds", root / "tests/data/blur-fuzz-regressions"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".md") {
                continue;
            }
            std::vector<std::uint8_t> input = ReadFile(entry.path());
            input.resize(std::max<std::size_t>(input.size(), 12));
#ifdef QUORBLEND_TESTS_WITHOUT_THREADS
            input[9] = 0;  // one thread: this build's tests start none
#endif
            const std::size_t targets = blur_fuzz::TargetsOfThisProcessor().size();
            for (std::size_t target = 0; target < targets; ++target) {
                input[10] = static_cast<std::uint8_t>(target);
                EXPECT_EQ(blur_fuzz::RunRound(input.data(), input.size()), "")
                    << entry.path().filename().string();
            }
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0);
}

}  // namespace
