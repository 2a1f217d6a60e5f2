/*
 * Finds a picture's size from its first bytes without decoding any pixels, and words the refusals.
 * SizeFromHeader picks the format by signature and checks the length, then the format's reader
 * takes the sides from fixed offsets or, for a JPEG, walks the markers. Sides left at -1 mean the
 * header does not settle the size.
 */
#include "platform/common/picture_file.h"

namespace platform {
namespace {

// Reads up to 4 bytes, least significant first: 40 01 gives 0x0140, 320. There is no bounds check;
// the caller has made sure of the length.
std::uint32_t Little(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | b[at + static_cast<std::size_t>(i)];
    }
    return value;
}

std::uint32_t Big(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | b[at + static_cast<std::size_t>(i)];
    }
    return value;
}

bool StartsWith(std::span<const std::uint8_t> b, std::string_view prefix) {
    if (b.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The cast matters for the PNG signature: where char is signed, its 0x89 would be negative
        // and never equal the byte 137.
        if (b[i] != static_cast<std::uint8_t>(prefix[i])) {
            return false;
        }
    }
    return true;
}

HeaderSize Gif(std::span<const std::uint8_t> b) {
    const std::uint32_t width = Little(b, 6, 2);
    const std::uint32_t height = Little(b, 8, 2);
    if (width == 0 || height == 0) {
        return {};  // the images' own sizes decide
    }
    return {width, height};
}

HeaderSize Bmp(std::span<const std::uint8_t> b) {
    const std::uint32_t headerSize = Little(b, 14, 4);
    if (headerSize == 12) {  // BITMAPCOREHEADER
        return {Little(b, 18, 2), Little(b, 20, 2)};
    }
    if (headerSize >= 40) {
        const auto width = static_cast<std::int32_t>(Little(b, 18, 4));
        const auto height = static_cast<std::int32_t>(Little(b, 22, 4));
        // A negative height is a top-down picture; -2^31 is 2^31 rows, far too many.
        if (width > 0 && height != 0) {
            return {width, height < 0 ? -std::int64_t{height} : height};
        }
    }
    return {};
}

// The first frame header (SOFn) among the markers that open the file.
HeaderSize Jpeg(std::span<const std::uint8_t> b) {
    std::size_t at = 2;
    while (at + 9 <= b.size() && b[at] == 0xFF) {
        const std::uint8_t marker = b[at + 1];
        // C4, C8 and CC lie within the SOF range but are not frame headers.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const std::uint32_t height = Big(b, at + 5, 2);
            const std::uint32_t width = Big(b, at + 7, 2);
            if (width == 0 || height == 0) {
                return {};  // a height defined later (DNL): the decoder decides
            }
            return {width, height};
        }
        // The length counts its own two bytes but not the marker's: a segment of length 16 at
        // offset 2 leads to offset 20.
        at += 2 + Big(b, at + 2, 2);
    }
    return {};
}

}  // namespace

// The limit itself is allowed: 8192 x 8192 is exactly 64 Mi pixels and passes, 8193 x 8192 does
// not.
bool PictureTooLarge(std::int64_t width, std::int64_t height) {
    // Each side first: the product of two large sides may not fit in 64 bits.
    return width > 0 && height > 0 &&
           (width > kMaxPicturePixels || height > kMaxPicturePixels ||
            width * height > kMaxPicturePixels);
}

// Each minimum length reaches the last byte read at a fixed offset, such as 22 + 4 = 26 for a BMP;
// Jpeg checks its own bounds as it goes.
HeaderSize SizeFromHeader(std::span<const std::uint8_t> b) {
    if (b.size() >= 10 && (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a"))) {
        return Gif(b);
    }
    if (b.size() >= 26 && StartsWith(b, "BM")) {
        return Bmp(b);
    }
    if (b.size() >= 24 && StartsWith(b, "\x89PNG\r\n\x1a\n") && Big(b, 12, 4) == 0x49484452) {
        return {Big(b, 16, 4), Big(b, 20, 4)};  // IHDR
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        return Jpeg(b);
    }
    return {};
}

std::string PictureRefusal(std::string_view shownName, std::string_view why) {
    std::string text = "无法载入图片“";
    text += shownName;
    text += "”：";
    text += why;
    return text;
}

std::string TooLargeReason(std::int64_t width, std::int64_t height) {
    return "图片太大（" + std::to_string(width) + " × " + std::to_string(height) +
           " 像素），超出了可载入的大小";
}

}  // namespace platform
