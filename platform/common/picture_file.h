// The rules of a picture file that every port keeps alike: the largest picture that is loaded,
// the size a file's header announces before anything is decoded, and the texts of a refusal.
// Plain C++: the Linux loader (platform/qt), the Windows one (forms/win32) and the command-line
// tool say the same, by construction.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The largest picture that is loaded: 64 Mi pixels of 4 bytes. It keeps every bitmap made from
// a picture (the picture box's persistent image, the image buffer) well within the 2^31 - 1
// bytes of a DIB section.
inline constexpr std::int64_t kMaxPictureBytes = std::int64_t{256} * 1024 * 1024;
inline constexpr std::int64_t kMaxPicturePixels = kMaxPictureBytes / 4;

// Whether a picture of width x height pixels is over kMaxPicturePixels. Sides up to 2^62 each;
// a side of 0 or less is no size, and never too large.
bool PictureTooLarge(std::int64_t width, std::int64_t height);

// The size that a GIF's, a BMP's, a PNG's or a JPEG's header gives, in its first bytes `head`.
// -1 for a side the header does not give for certain (another format, a header cut short, a
// GIF's or a JPEG's 0, which leaves the size to the images or the scan that follow); a PNG's 0
// stays 0, a picture without pixels.
struct HeaderSize {
    std::int64_t width = -1;
    std::int64_t height = -1;
    bool Known() const { return width >= 0 && height >= 0; }
};
HeaderSize SizeFromHeader(std::span<const std::uint8_t> head);

// "无法载入图片“name”：why", the one form of every refusal to load a picture. `shownName` is the
// file's name as the user is shown it (native separators, control characters escaped), UTF-8.
std::string PictureRefusal(std::string_view shownName, std::string_view why);
// Why a picture of width x height pixels is refused as too large.
std::string TooLargeReason(std::int64_t width, std::int64_t height);

}  // namespace platform
