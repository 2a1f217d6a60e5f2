// The test process's own memory, as Linux counts it: what is resident now, and the highest
// that has been resident since the last reset.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace testsupport {

// Whether a peak of resident memory is the program's own: under AddressSanitizer every block
// carries red zones, freed blocks wait in quarantine and realloc always copies, so a ceiling
// only holds in a build without it (where the peaks are still printed).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeaksAreTheProgramsOwn = false;
#else
inline constexpr bool kPeaksAreTheProgramsOwn = true;
#endif

// Resident bytes now, from /proc/self/statm (its second field, in pages).
inline std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t sizePages = 0;
    std::int64_t residentPages = 0;
    statm >> sizePages >> residentPages;
    return residentPages * sysconf(_SC_PAGESIZE);
}

// Starts a new peak from what is resident now (writing 5 to /proc/self/clear_refs). False
// where the kernel does not allow it; the peak then counts from the start of the process.
inline bool ResetPeakResident() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return static_cast<bool>(clearRefs);
}

// The highest resident bytes since the last reset (VmHWM of /proc/self/status).
inline std::int64_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoll(line.substr(6)) * 1024;  // given in kB
        }
    }
    return -1;
}

}  // namespace testsupport
