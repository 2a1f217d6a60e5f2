// libFuzzer entry: every input is a picture, its radii, threads and SIMD target, blurred and
// compared with the plain reference blur. See tools/fuzz/blur_round.h.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/fuzz/blur_round.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = blur_fuzz::RunRound(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "blur_fuzzer: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
