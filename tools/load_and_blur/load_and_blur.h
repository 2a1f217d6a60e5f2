// What the window does with a file that anyone may hand it, in one call: the file's bytes
// decoded by the picture loader, imported into an image buffer, blurred, and copied into a
// second bitmap, as the picture box's persistent image receives it. The fuzz target and the
// regression test of the inputs it found both go through here.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

namespace load_and_blur {

// How the bytes reach the picture loader: as a file it may seek in, or as standard input comes,
// a stream read piece by piece that must show a picture in its first bytes and not exceed the
// loader's cap.
enum class Source { Seekable, Stream };

enum class LoadAndBlurOutcome {
    Refused,     // the loader refused the bytes with its error
    Blurred,     // the picture was imported, blurred and copied out
    LoadedOnly,  // the picture was loaded, but has more pixels than the caller lets be blurred
};

// The whole of `file` is the file. Its last two bytes, read as signed numbers, are also the
// blur's horizontal and vertical radius, so that both ends of the radius range are reached.
// A picture of more than `maxPixelsToBlur` pixels is loaded and
// no more. Aborts when a step that must succeed on a loaded picture fails, or when the copy differs
// from the blurred buffer.
LoadAndBlurOutcome LoadAndBlur(
    std::span<const std::uint8_t> file,
    std::int64_t maxPixelsToBlur = std::numeric_limits<std::int64_t>::max(),
    Source source = Source::Seekable);

}  // namespace load_and_blur
