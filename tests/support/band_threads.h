// Threads for the tests of the blur cut into bands. Under QEMU user mode on this project's
// build machines a dynamically linked program hangs in its first pthread_create, so a build
// whose tests run under an emulator (QUORBLEND_TESTS_WITHOUT_THREADS) blurs every band on the
// calling thread: the bands' bytes are still checked, the pool's threads are not.
#pragma once

namespace testsupport {

#ifdef QUORBLEND_TESTS_WITHOUT_THREADS
inline constexpr bool kTestsHaveThreads = false;
#else
inline constexpr bool kTestsHaveThreads = true;
#endif

// As many threads as bands where tests may start threads, else one.
inline int BandThreads(int bands) {
    return kTestsHaveThreads ? bands : 1;
}

}  // namespace testsupport
