// The threads on which Qt converts images, started at once and kept: Qt hands each piece of a
// large conversion (or smooth scaling) to a thread of its global pool, which it starts as it
// goes, and where one cannot be started (ulimit -v) the piece is lost and the conversion waits
// for ever.
#pragma once

namespace picture_loader {

// Under a limit of the address space (ulimit -v), makes every thread started from now on
// allocate from one malloc arena and take a stack of 1 MiB.
void KeepThreadsSmall();

// How many of `wanted` threads (counting the caller's own) can be started now and be alive at
// once: fewer where memory for their stacks is short. At least 1.
int ThreadsThatStart(int wanted);

// Starts the threads of Qt's global thread pool and keeps them for the program's life, after
// the application object is made, KeepThreadsSmall first. As many threads as can be started
// now, up to 4; false when one of them could not be after all, and then the pool is unusable
// (a piece handed to it may never run, and the pool waits for it at exit): the program must
// end at once, with std::_Exit.
bool KeepConversionThreads();

}  // namespace picture_loader
