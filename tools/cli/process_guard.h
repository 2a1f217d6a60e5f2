// What the tool sets up about its process before any work: standard streams that are open, and
// the signals that end it, which must not leave a partial temporary file behind.
#pragma once

#include <cstdint>

namespace cli {

// Opens /dev/null on each standard stream (0, 1, 2) that is closed, so that no file the tool
// opens takes one of their numbers: a picture read as standard input, an output written where
// standard error goes (and where the decoders' messages are sent to /dev/null). Call first,
// before anything opens a file.
void OpenClosedStandardStreams();

// Catches the signals that end the tool (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ), except any
// its parent ignores: the temporary named by RemoveOnSignal is removed, then the tool ends with
// the signal as before. A SIGXFSZ of the file size limit (ulimit -f) does not end it: the write
// that passed the limit fails, and the tool says so.
void CatchEndingSignals();

// From now on until KeepOnSignal with the slot returned, a signal that ends the tool first
// removes `name` in the folder open as `dir`. `name` is copied; files written at once on several
// threads each have a slot of their own (up to 64; -1 where none is left).
int RemoveOnSignal(int dir, const char* name);
void KeepOnSignal(int slot);

// How many of `wanted` threads (counting the caller's own) can be started now, for a blur of
// `pixels` pixels, which is cut into bands of no fewer than about a quarter of a million pixels:
// where memory for the threads' stacks is short (ulimit -v) the blur runs on fewer, whose bands
// give the same bytes. At least 1.
int ThreadsThatStart(int wanted, std::int64_t pixels);

}  // namespace cli
