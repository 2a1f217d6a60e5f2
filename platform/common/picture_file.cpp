#include "platform/common/picture_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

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

// The first frame header (SOFn) that the decoder reads.
HeaderSize Jpeg(std::span<const std::uint8_t> b) {
    const MemoryBytes bytes(b);
    const JpegLayout layout = WalkJpeg(bytes, 0);
    if (!layout.frame || layout.width == 0 || layout.height == 0) {
        return {};  // a height defined later (DNL): the decoder decides
    }
    return {layout.width, layout.height};
}

// A number in a text header, saturated well past any picture's side.
bool TextNumber(std::span<const std::uint8_t> b, std::size_t& at, std::int64_t& value) {
    if (at >= b.size() || b[at] < '0' || b[at] > '9') {
        return false;
    }
    value = 0;
    while (at < b.size() && b[at] >= '0' && b[at] <= '9') {
        value = std::min<std::int64_t>(value * 10 + (b[at] - '0'), std::int64_t{1} << 40);
        ++at;
    }
    return true;
}

bool Space(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void SkipSpaces(std::span<const std::uint8_t> b, std::size_t& at) {
    while (at < b.size() && Space(b[at])) {
        ++at;
    }
}

// A size read from a text header: none where a side is 0.
HeaderSize SizeOf(const std::int64_t (&sides)[2]) {
    if (sides[0] == 0 || sides[1] == 0) {
        return {};
    }
    return {sides[0], sides[1]};
}

// PBM, PGM, PPM ("P1" to "P6"): the width and the height after the magic number, between
// blanks and comments ("#" to the end of the line).
HeaderSize Pnm(std::span<const std::uint8_t> b) {
    std::size_t at = 2;
    std::int64_t sides[2] = {};
    for (std::int64_t& side : sides) {
        while (at < b.size() && (Space(b[at]) || b[at] == '#')) {
            if (b[at] == '#') {
                while (at < b.size() && b[at] != '\n' && b[at] != '\r') {
                    ++at;
                }
            } else {
                ++at;
            }
        }
        if (!TextNumber(b, at, side)) {
            return {};
        }
    }
    return SizeOf(sides);
}

std::size_t Find(std::span<const std::uint8_t> b, std::string_view what, std::size_t from = 0) {
    return std::string_view(reinterpret_cast<const char*>(b.data()), b.size()).find(what, from);
}

// XBM: "#define name_width N" and "#define name_height N".
HeaderSize Xbm(std::span<const std::uint8_t> b) {
    std::int64_t sides[2] = {-1, -1};
    const std::string_view suffixes[2] = {"_width", "_height"};
    for (int i = 0; i < 2; ++i) {
        std::size_t at = Find(b, suffixes[i]);
        if (at == std::string_view::npos) {
            return {};
        }
        at += suffixes[i].size();
        SkipSpaces(b, at);
        if (!TextNumber(b, at, sides[i])) {
            return {};
        }
    }
    return SizeOf(sides);
}

// XPM: the first string of the array, "width height colours characters-per-pixel".
HeaderSize Xpm(std::span<const std::uint8_t> b) {
    const std::size_t brace = Find(b, "{");
    std::size_t at = brace == std::string_view::npos ? brace : Find(b, "\"", brace);
    if (at == std::string_view::npos) {
        return {};
    }
    ++at;
    std::int64_t sides[2] = {};
    for (std::int64_t& side : sides) {
        SkipSpaces(b, at);
        if (!TextNumber(b, at, side)) {
            return {};
        }
    }
    return SizeOf(sides);
}

bool XbmStart(std::span<const std::uint8_t> b) {
    std::size_t at = 0;
    SkipSpaces(b, at);
    return Find(b.subspan(at), "#define") == 0;
}

// Reads a file from an offset on, a piece at a time.
class Sequence {
  public:
    Sequence(const ByteSource& file, std::int64_t at) : file_(file), next_(at) {}

    bool Next(std::uint8_t& byte) {
        if (at_ == held_) {
            held_ = file_.ReadAt(next_, piece_);
            next_ += static_cast<std::int64_t>(held_);
            at_ = 0;
            if (held_ == 0) {
                return false;
            }
        }
        byte = piece_[at_++];
        return true;
    }
    // Passes over `count` bytes; false where the file ends first.
    bool Skip(std::int64_t count) {
        const auto inPiece = std::min<std::int64_t>(count, static_cast<std::int64_t>(held_ - at_));
        at_ += static_cast<std::size_t>(inPiece);
        count -= inPiece;
        if (count > 0) {
            next_ += count;
            return next_ <= file_.Size();
        }
        return true;
    }

  private:
    const ByteSource& file_;
    std::int64_t next_;
    std::array<std::uint8_t, 64 * 1024> piece_{};
    std::size_t held_ = 0;
    std::size_t at_ = 0;
};

bool JpegFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The frames that libjpeg decodes: baseline, extended and progressive, Huffman or arithmetic.
bool JpegFrameDecoded(std::uint8_t marker) {
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

// The markers with a length that libjpeg reads or passes over: tables (DHT, DAC, DQT, DRI),
// DNL, the application segments and comments.
bool JpegSegment(std::uint8_t marker) {
    return marker == 0xC4 || marker == 0xCC || marker == 0xDB || marker == 0xDD || marker == 0xDC ||
           (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

std::string Printable(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
        }
    }
    return shown;
}

std::uint32_t Big(const std::uint8_t* b) {
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

std::string JpegRefusal(const ByteSource& file) {
    // Components are at most 255: with the limit of 255 of them the walk stops soon enough.
    const JpegLayout layout = WalkJpeg(file, MaxJpegScans(255));
    if (!layout.frame) {
        return {};
    }
    if (layout.scans > MaxJpegScans(layout.components)) {
        return std::string(kDamagedReason);
    }
    const std::int64_t pixels = layout.width * layout.height;
    if ((layout.progressive || layout.scans > 1) && pixels <= kMaxPicturePixels &&
        JpegCoefficientBytes(layout) > DecodeAllowance(pixels)) {
        return "图片太大（" + std::to_string(layout.width) + " × " + std::to_string(layout.height) +
               " 像素），按它的编码（渐进式或多次扫描）解码要用的内存超出了可载入的大小";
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
    if (b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' && Space(b[2])) {
        return Pnm(b);
    }
    if (Find(b.first(std::min<std::size_t>(b.size(), 64)), "XPM") != std::string_view::npos) {
        return Xpm(b);
    }
    if (XbmStart(b)) {
        return Xbm(b);
    }
    return {};
}

std::size_t MemoryBytes::ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const {
    if (offset < 0 || offset >= Size()) {
        return 0;
    }
    const std::size_t count =
        std::min(into.size(), bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(into.data(), bytes_.data() + offset, count);
    return count;
}

std::int64_t DecodeAllowance(std::int64_t pixels) {
    return 4 * pixels + (std::int64_t{32} << 20);
}

std::int64_t MaxJpegScans(int components) {
    return 64 * std::int64_t{std::max(components, 1)};
}

JpegLayout WalkJpeg(const ByteSource& file, std::int64_t scanLimit) {
    JpegLayout layout;
    Sequence in(file, 0);
    std::uint8_t byte = 0;
    if (!in.Next(byte) || byte != 0xFF || !in.Next(byte) || byte != 0xD8) {
        return layout;
    }
    while (layout.scans <=
           (layout.frame ? std::min(scanLimit, MaxJpegScans(layout.components)) : scanLimit)) {
        // The next marker, as libjpeg finds it both between segments and in a scan's coded
        // data: every byte up to a 0xFF passed over, then any fill bytes; 0xFF 0x00 is a coded
        // 0xFF, not a marker.
        do {
            if (!in.Next(byte)) {
                return layout;
            }
        } while (byte != 0xFF);
        do {
            if (!in.Next(byte)) {
                return layout;
            }
        } while (byte == 0xFF);
        const std::uint8_t marker = byte;
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            continue;  // coded data, a restart marker, TEM: no length
        }
        if (marker == 0xD8 || marker == 0xD9) {
            return layout;  // a second start, which the decoder refuses, or the end
        }
        const bool frame = JpegFrame(marker);
        const bool scan = marker == 0xDA;
        if (!frame && !scan && !JpegSegment(marker)) {
            return layout;  // a marker the decoder does not know, and refuses
        }
        if ((frame && layout.frame) || (scan && !layout.frame)) {
            return layout;  // a second frame, a scan before the frame: refused too
        }
        std::uint8_t high = 0;
        std::uint8_t low = 0;
        if (!in.Next(high) || !in.Next(low)) {
            return layout;
        }
        // The length counts its own two bytes; libjpeg passes over a segment whose length is
        // less than that as if it had none.
        std::int64_t left = std::max((high << 8 | low) - 2, 0);
        if (frame) {
            std::uint8_t header[6 + 3 * 4] = {};
            const auto count = static_cast<int>(std::min<std::int64_t>(left, sizeof header));
            for (int i = 0; i < count; ++i) {
                if (!in.Next(header[i])) {
                    return layout;
                }
            }
            left -= count;
            if (count < 6) {
                return layout;  // the decoder refuses a frame header this short
            }
            layout.frame = true;
            layout.progressive =
                marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            layout.height = header[1] << 8 | header[2];
            layout.width = header[3] << 8 | header[4];
            layout.components = header[5];
            for (int c = 0; c < std::min(layout.components, 4); ++c) {
                if (6 + 3 * c + 3 <= count) {
                    const std::uint8_t sampling = header[6 + 3 * c + 1];
                    layout.horizontal[c] = std::clamp(sampling >> 4, 1, 4);
                    layout.vertical[c] = std::clamp(sampling & 0x0F, 1, 4);
                }
            }
            if (!JpegFrameDecoded(marker)) {
                return layout;  // lossless, hierarchical: the decoder stops here
            }
        } else if (scan) {
            ++layout.scans;
        }
        if (!in.Skip(left)) {
            return layout;
        }
    }
    return layout;
}

std::int64_t JpegCoefficientBytes(const JpegLayout& layout) {
    int maxH = 1;
    int maxV = 1;
    for (int c = 0; c < std::min(layout.components, 4); ++c) {
        maxH = std::max(maxH, layout.horizontal[c]);
        maxV = std::max(maxV, layout.vertical[c]);
    }
    std::int64_t bytes = 0;
    for (int c = 0; c < layout.components; ++c) {
        const int h = c < 4 ? std::max(layout.horizontal[c], 1) : 1;
        const int v = c < 4 ? std::max(layout.vertical[c], 1) : 1;
        const std::int64_t width = (layout.width * h + maxH - 1) / maxH;
        const std::int64_t height = (layout.height * v + maxV - 1) / maxV;
        const std::int64_t blocksAcross = ((width + 7) / 8 + h - 1) / h * h;
        const std::int64_t blocksDown = ((height + 7) / 8 + v - 1) / v * v;
        bytes += blocksAcross * blocksDown * 128;
    }
    return bytes;
}

PngChunks WalkPngChunks(const ByteSource& file) {
    PngChunks found;
    const std::int64_t size = file.Size();
    std::int64_t at = 8;
    while (true) {
        std::uint8_t header[8] = {};
        if (file.ReadAt(at, header) < sizeof header) {
            return found;  // cut short: the decoder says what it can make of it
        }
        const std::uint32_t length = Big(header);
        const std::string type(reinterpret_cast<const char*>(header + 4), 4);
        const std::int64_t left = size - at - 8;
        if (length > 0x7FFFFFFFu || std::int64_t{length} + 4 > left) {
            found.refusal = "数据块“" + Printable(type) + "”声明了 " + std::to_string(length) +
                            " 字节，超过了文件余下的 " +
                            std::to_string(std::max<std::int64_t>(left - 4, 0)) +
                            " 字节，图片数据已损坏";
            return found;
        }
        // Image data, of the picture (IDAT) or of an animation's later frames (fdAT), is read
        // a piece at a time; any other chunk is taken into memory whole.
        if (type != "IDAT" && type != "fdAT" && length > kMaxPngSideChunk) {
            found.refusal = "数据块“" + Printable(type) + "”有 " + std::to_string(length >> 20) +
                            " MiB，超出了可载入的 " + std::to_string(kMaxPngSideChunk >> 20) +
                            " MiB";
            return found;
        }
        if (type == "tRNS") {
            found.transparency = true;
        }
        if (type == "IEND") {
            return found;
        }
        at += 12 + std::int64_t{length};
    }
}

bool BmpUncompressed(std::span<const std::uint8_t> b) {
    if (b.size() < 26 || !StartsWith(b, "BM")) {
        return false;
    }
    const std::uint32_t headerSize = Little(b, 14, 4);
    if (headerSize == 12) {
        return true;
    }
    if (headerSize < 40 || b.size() < 34) {
        return false;
    }
    const std::uint32_t compression = Little(b, 30, 4);
    return compression == 0 || compression == 3 || compression == 6;  // RGB, (ALPHA)BITFIELDS
}

std::int64_t BmpMissingBytes(const ByteSource& file) {
    std::uint8_t b[38] = {};
    const std::size_t held = file.ReadAt(0, b);
    const std::span<const std::uint8_t> head(b, held);
    if (held < 30 || !StartsWith(head, "BM")) {
        return 0;
    }
    const HeaderSize size = Bmp(head);
    if (!size.Known() || PictureTooLarge(size.width, size.height)) {
        return 0;  // refused before any decoder reads it
    }
    const std::int64_t pixelsAt = Little(head, 10, 4);
    const std::uint32_t headerSize = Little(head, 14, 4);
    const std::uint32_t bits = headerSize == 12 ? Little(head, 24, 2) : Little(head, 28, 2);
    std::int64_t needed = 0;
    if (BmpUncompressed(head)) {
        const std::int64_t rowBytes = (size.width * bits + 31) / 32 * 4;
        needed = rowBytes * size.height;
    } else if (held >= 38 && (Little(head, 30, 4) == 1 || Little(head, 30, 4) == 2)) {
        // Run-length coded: as far as the size the header announces, within what the largest
        // uncompressed picture takes.
        needed = std::min<std::int64_t>(Little(head, 34, 4), kMaxPictureBytes);
    }
    return std::max<std::int64_t>(pixelsAt + needed - file.Size(), 0);
}

std::string StructureRefusal(const ByteSource& file) {
    std::uint8_t b[8] = {};
    const std::size_t held = file.ReadAt(0, b);
    if (held >= 2 && b[0] == 0xFF && b[1] == 0xD8) {  // a stray byte may follow
        return JpegRefusal(file);
    }
    if (held == 8 && StartsWith(b, "\x89PNG\r\n\x1a\n")) {
        return WalkPngChunks(file).refusal;
    }
    // A BMP that lacks some of its pixels shows what it has; one that ends with its headers
    // holds nothing to show.
    if (held >= 2 && StartsWith(b, "BM") && BmpMissingBytes(file) > 0) {
        std::uint8_t headerSize[4] = {};
        if (file.ReadAt(14, headerSize) == 4 &&
            file.Size() <= 14 + static_cast<std::int64_t>(Little(headerSize, 0, 4))) {
            return std::string(kDamagedReason);
        }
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
