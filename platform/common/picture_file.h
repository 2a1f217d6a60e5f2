// The rules of a picture file that every port keeps alike: the largest picture that is loaded,
// the size a file's header announces before anything is decoded, and the texts of a refusal.
// and the structures that would take a decoder unbounded time or memory, or have it read past the
// file. Plain C++: the Linux loader (platform/qt), the Windows one (platform/win32) and the
// command-line tool say and check the same, by construction.
#pragma once

#include <cstddef>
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

// The size that a GIF's, a BMP's, a PNG's or a JPEG's header gives, in its first bytes `head`,
// or the header of a picture in a text format (PBM, PGM, PPM, XBM, XPM). -1 for a side the
// header does not give for certain (another format, a header cut short, a GIF's or a JPEG's 0,
// which leaves the size to the images or the scan that follow); a PNG's 0 stays 0, a picture
// without pixels.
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
// Why a picture is refused whose data no decoder can make sense of.
inline constexpr std::string_view kDamagedReason = "图片数据已损坏，或用了不受支持的编码，无法解码";

// A file's bytes as the structure checks read them: at any offset, a piece at a time, so that a
// loader that reads the file as it goes and one that holds it whole share the checks.
class ByteSource {
  public:
    virtual std::int64_t Size() const = 0;
    // Copies up to into.size() bytes from `offset` on and says how many: fewer only at the end
    // of the file (or where it cannot be read).
    virtual std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const = 0;

  protected:
    ~ByteSource() = default;
};

// The bytes of a file held in memory.
class MemoryBytes final : public ByteSource {
  public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const override;

  private:
    std::span<const std::uint8_t> bytes_;
};

// The bytes that the decode itself may take at most besides the decoded picture's own 4 bytes a
// pixel, so that loading a picture of P pixels stays within 8 bytes a pixel and 64 MiB, with
// room left for the program itself.
std::int64_t DecodeAllowance(std::int64_t pixels);

// What a JPEG's markers say, read as libjpeg reads them: bytes that are not a marker where one
// must be are passed over, as are fill bytes (0xFF) before a marker and the markers without a
// length (restarts, TEM); the walk ends where the decoder ends, at the end marker, at a marker
// it refuses (an unknown one, a second start or frame, a scan before the frame) or at the end of
// the file.
struct JpegLayout {
    bool frame = false;  // a frame header (SOFn) was found
    std::int64_t width = 0;
    std::int64_t height = 0;
    int components = 0;
    int horizontal[4] = {};  // sampling factors of the first four components, 1 to 4
    int vertical[4] = {};
    bool progressive = false;
    std::int64_t scans = 0;  // counted up to one more than the walk's limit
};
// Walks a JPEG's markers and the coded data between them, as far as the decoder reads or
// `scanLimit` scans (with a frame, at most MaxJpegScans of its components).
JpegLayout WalkJpeg(const ByteSource& file, std::int64_t scanLimit);
// The most scans that a JPEG may have: one for each coefficient band of each component, far
// more than any encoder writes (libjpeg's progressive script writes 10 for colour).
std::int64_t MaxJpegScans(int components);
// The bytes that libjpeg holds for the whole picture's coefficients when a JPEG has more than
// one scan: 64 coefficients of 2 bytes for each block of 8 x 8 of each component.
std::int64_t JpegCoefficientBytes(const JpegLayout& layout);

// What a walk of a PNG's chunks by their lengths found: why it is refused (a chunk announcing
// more than the file has left, or a chunk other than image data over kMaxPngSideChunk), and
// whether a transparency chunk (tRNS) came before the refusal or the end.
inline constexpr std::uint32_t kMaxPngSideChunk = std::uint32_t{16} << 20;
struct PngChunks {
    std::string refusal;  // empty when none
    bool transparency = false;
};
PngChunks WalkPngChunks(const ByteSource& file);

// How many bytes of pixel data a BMP's header asks for beyond the end of the file: the rows of
// an uncompressed one, the announced size of a run-length coded one. 0 for a complete file or
// another format. A decoder given the file alone would read them from whatever lies beyond it.
std::int64_t BmpMissingBytes(const ByteSource& file);
// Whether a BMP's pixels are stored uncompressed (each pixel given, once the file is whole).
bool BmpUncompressed(std::span<const std::uint8_t> head);

// Why a file is refused from its structure before any decoder reads it, or empty: a JPEG of far
// more scans than an encoder writes (damaged) or whose coefficients would take more memory than
// a picture of its size may (too large), a PNG whose chunks fail WalkPngChunks, a BMP that ends
// with its headers, whose pixels are all missing (damaged).
std::string StructureRefusal(const ByteSource& file);

}  // namespace platform
