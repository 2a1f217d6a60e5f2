// The picture-file rules that the Linux loader, the Windows one and the command-line tool share.
#include "platform/common/picture_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using platform::HeaderSize;
using platform::SizeFromHeader;

// Takes ints so that character literals, hex values above 127 and computed values can stand in one
// list; a list of std::uint8_t would refuse the computed ints in Jpeg as narrowing. Each value
// keeps its low 8 bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (const int v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    return bytes;
}

// Overwrites in place, lowest byte first, so `b` must already hold at + bytes bytes. A width of
// 640 (0x0280) put at 6 in two bytes gives 0x80, 0x02. Negative sides arrive cast to unsigned:
// -200 becomes 0xFFFFFF38 and is stored as 38 FF FF FF.
void PutLittle(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The 13 bytes up to the end of the screen descriptor, with no image after them. Each side has two
// bytes, so 65535 is the largest that can be written; a greater one would lose its high bits.
std::vector<std::uint8_t> Gif(int width, int height) {
    std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0};
    PutLittle(b, 6, static_cast<std::uint32_t>(width), 2);
    PutLittle(b, 8, static_cast<std::uint32_t>(height), 2);
    return b;
}

// The vector is 54 bytes (14 of file header, 40 of info header) whatever `headerSize` says: that
// number is only written into its field. Bmp(124, ...) therefore claims a longer header than it
// holds.
std::vector<std::uint8_t> Bmp(std::uint32_t headerSize, std::int32_t width, std::int32_t height) {
    std::vector<std::uint8_t> b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLittle(b, 14, headerSize, 4);
    // The 12-byte header keeps its sides in 16 bits, the height right after the width at 20. Other
    // sizes, the unknown 20 among them, are written with 32-bit sides, where a negative height
    // means rows stored from the top.
    if (headerSize == 12) {
        PutLittle(b, 18, static_cast<std::uint32_t>(width), 2);
        PutLittle(b, 20, static_cast<std::uint32_t>(height), 2);
    } else {
        PutLittle(b, 18, static_cast<std::uint32_t>(width), 4);
        PutLittle(b, 22, static_cast<std::uint32_t>(height), 4);
    }
    return b;
}

// Stops after the two sides, 24 bytes in, before the rest of the header chunk. That is enough for
// SizeFromHeader; PngWith adds the missing bytes before it appends chunks.
std::vector<std::uint8_t> Png(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> b =
        Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    for (const std::uint32_t v : {width, height}) {
        // PNG numbers are stored highest byte first, the reverse of PutLittle: 8192 (0x2000)
        // becomes 00 00 20 00.
        for (int shift = 24; shift >= 0; shift -= 8) {
            b.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
    return b;
}

// A JPEG whose frame header (marker `frame`) follows an APP0 segment and a table of 4 bytes.
std::vector<std::uint8_t> Jpeg(int frame, int width, int height) {
    // Segment lengths count their own two bytes: 6 for the four letters, 4 for the two zero bytes
    // of the table. These parts come to 16 bytes, so the frame marker's 0xFF is at offset 16,
    // where the stray-byte case inserts. Changing them means changing that offset too.
    std::vector<std::uint8_t> b =
        Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F', 0xFF, 0xC4, 0, 4, 0, 0});
    // The length 11 is its own 2 bytes, 1 of precision, 2 of height, 2 of width, 1 for the
    // component count and 3 for the single component. The height comes before the width, unlike
    // the parameters.
    const std::vector<std::uint8_t> sof = Bytes({0xFF, frame, 0, 11, 8, height >> 8, height & 0xFF,
                                                 width >> 8, width & 0xFF, 1, 1, 0x11, 0});
    b.insert(b.end(), sof.begin(), sof.end());
    return b;
}

// `b` with a byte that is not a marker put in at `at`.
std::vector<std::uint8_t> Stray(std::vector<std::uint8_t> b, std::size_t at,
                                std::uint8_t byte = 0) {
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), byte);
    return b;
}

std::vector<std::uint8_t> Text(std::string_view text) {
    return {text.begin(), text.end()};
}

// The sides are 64-bit because some expected values do not fit in an int, such as 2^31 rows or
// 2^40 columns. An unknown size is written as -1 for both sides.
struct Case {
    const char* what;
    std::vector<std::uint8_t> head;
    std::int64_t width;
    std::int64_t height;
};

TEST(PictureFileTest, SizeFromHeaderReadsEachFormatAndLeavesTheUncertainUnknown) {
    // A zero side is judged by format: in a GIF, BMP or JPEG it leaves both sides unknown, while a
    // PNG reports the 0. The BMP height INT32_MIN has no positive counterpart in 32 bits, so its
    // sign must be dropped in 64. The XPM number of twenty nines is beyond 64 bits and is expected
    // as 2^40, which PictureTooLarge still refuses.
    const std::vector<Case> cases = {
        {"GIF", Gif(640, 480), 640, 480},
        {"GIF of the largest sides", Gif(65535, 65535), 65535, 65535},
        {"GIF with no screen size: the images decide", Gif(0, 480), -1, -1},
        {"GIF cut short", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, -1, -1},
        {"BMP, BITMAPCOREHEADER", Bmp(12, 300, 200), 300, 200},
        {"BMP, BITMAPINFOHEADER", Bmp(40, 300, 200), 300, 200},
        {"BMP, top-down", Bmp(124, 300, -200), 300, 200},
        {"BMP of no width", Bmp(40, 0, 200), -1, -1},
        {"BMP of a negative width", Bmp(40, -5, 200), -1, -1},
        {"BMP, top-down of 2^31 rows", Bmp(40, 0x7FFFFFFF, INT32_MIN), 0x7FFFFFFF,
         std::int64_t{1} << 31},
        {"BMP of an unknown header", Bmp(20, 300, 200), -1, -1},
        {"PNG", Png(8192, 8192), 8192, 8192},
        {"PNG of no width: no pixels", Png(0, 10), 0, 10},
        {"JPEG, baseline", Jpeg(0xC0, 1024, 768), 1024, 768},
        {"JPEG, progressive", Jpeg(0xC2, 4096, 2048), 4096, 2048},
        {"JPEG whose height comes later", Jpeg(0xC0, 1024, 0), -1, -1},
        {"JPEG with no frame header", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F'}), -1,
         -1},
        {"JPEG with a stray byte before its frame header", Stray(Jpeg(0xC0, 1024, 768), 16), 1024,
         768},
        {"PPM", Text("P6\n# a comment\n100000 100000\n255\n"), 100000, 100000},
        {"PBM, sides on lines of their own", Text("P1\n3\n2\n0 1 0 1 0 1\n"), 3, 2},
        {"PGM without sides", Text("P5\n#\n"), -1, -1},
        {"XBM", Text("#define t_width 30000\n#define t_height 20000\nstatic char t_bits[] = {"),
         30000, 20000},
        {"XPM", Text("/* XPM */\nstatic char *x[] = {\n\"40000 30000 1 1\",\n"), 40000, 30000},
        {"XPM of sides beyond any picture", Text("/* XPM */\n{\"99999999999999999999 1 1 1\""),
         std::int64_t{1} << 40, 1},
        {"text", Bytes({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}), -1, -1},
        {"nothing", {}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HeaderSize size = SizeFromHeader(c.head);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        // A width of 0 counts as known, as for the PNG without pixels; the cases with -1 do not.
        EXPECT_EQ(size.Known(), c.width >= 0);
    }
}

// The limit is on the product, not on a side: 8192 x 8192 and 67108864 x 1 are both exactly 64 Mi
// pixels and pass, while one more column of 8192 pixels does not.
TEST(PictureFileTest, TheLargestPictureIs64MiPixelsOfAnyShape) {
    EXPECT_EQ(platform::kMaxPicturePixels, std::int64_t{8192} * 8192);
    EXPECT_FALSE(platform::PictureTooLarge(8192, 8192));
    EXPECT_FALSE(platform::PictureTooLarge(std::int64_t{64} << 20, 1));
    EXPECT_TRUE(platform::PictureTooLarge(8193, 8192));
    EXPECT_TRUE(platform::PictureTooLarge(65535, 65535));
    EXPECT_TRUE(platform::PictureTooLarge(0x7FFFFFFF, std::int64_t{1} << 31));
    // A single pixel above the limit, so a comparison that is off by one shows here.
    EXPECT_TRUE(platform::PictureTooLarge((std::int64_t{64} << 20) + 1, 1));
    // Sides whose product would not fit in 64 bits.
    EXPECT_TRUE(platform::PictureTooLarge(std::int64_t{1} << 40, std::int64_t{1} << 40));
    // No size is never too large: the decoder decides.
    EXPECT_FALSE(platform::PictureTooLarge(0, std::int64_t{1} << 40));
    EXPECT_FALSE(platform::PictureTooLarge(-1, -1));
}

// The messages are compared whole, so a change of wording or punctuation in the shared code has to
// be made here as well. TooLargeReason gives just the reason; PictureRefusal puts the file name
// and the sentence around it.
TEST(PictureFileTest, RefusalsNameTheFileAndSayWhy) {
    EXPECT_EQ(platform::PictureRefusal("C:\\图片\\a.bmp", "文件不存在"),
              "无法载入图片“C:\\图片\\a.bmp”：文件不存在");
    EXPECT_EQ(platform::PictureRefusal("a.bmp", platform::TooLargeReason(65535, 65535)),
              "无法载入图片“a.bmp”：图片太大（65535 × 65535 像素），超出了可载入的大小");
}

// A JPEG's parts: a marker with its segment (the length counted in).
void Segment(std::vector<std::uint8_t>& b, int marker, const std::vector<std::uint8_t>& data) {
    // The length leaves out the two marker bytes: the four letters of JFIF give 6, stored as 00
    // 06. Data may be at most 65533 bytes, since the length has 16 bits and the casts would drop
    // anything above them.
    const std::size_t length = data.size() + 2;
    b.insert(b.end(),
             {0xFF, static_cast<std::uint8_t>(marker), static_cast<std::uint8_t>(length >> 8),
              static_cast<std::uint8_t>(length & 0xFF)});
    b.insert(b.end(), data.begin(), data.end());
}

// The data of a frame header without marker and length, which Segment adds. Each entry of
// `sampling` is one component's factors, horizontal in the high four bits and vertical in the low
// four: 0x22 is 2 x 2. Three components give 6 + 3 * 3 = 15 bytes, so Segment writes a length of
// 17.
std::vector<std::uint8_t> Frame(int width, int height, const std::vector<int>& sampling) {
    std::vector<std::uint8_t> data = {8,
                                      static_cast<std::uint8_t>(height >> 8),
                                      static_cast<std::uint8_t>(height & 0xFF),
                                      static_cast<std::uint8_t>(width >> 8),
                                      static_cast<std::uint8_t>(width & 0xFF),
                                      static_cast<std::uint8_t>(sampling.size())};
    for (std::size_t c = 0; c < sampling.size(); ++c) {
        data.insert(data.end(),
                    {static_cast<std::uint8_t>(c + 1), static_cast<std::uint8_t>(sampling[c]), 0});
    }
    return data;
}

// One scan of the first component and a few bytes of coded data, with a coded 0xFF (0xFF 0x00)
// and a restart marker among them.
void Scan(std::vector<std::uint8_t>& b) {
    Segment(b, 0xDA, {1, 1, 0, 0, 0x3F, 0});
    // Neither 0xFF here ends the scan: 0xFF 0x00 stands for a coded 0xFF, and 0xFF 0xD0 is a
    // restart inside the data. A walk that stopped at either would count wrongly or lose its
    // place.
    b.insert(b.end(), {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56});
}

// Raw bytes for three places in the file Progressive builds. They are inserted as they are, so a
// case that wants a whole segment supplies the marker and length itself, and a malformed one is
// possible.
struct JpegParts {
    std::vector<std::uint8_t> beforeFrame;  // after the start marker
    std::vector<std::uint8_t> beforeScans;  // after the frame header
    std::vector<std::uint8_t> between;      // between scans
};

JpegParts BeforeFrame(std::vector<std::uint8_t> bytes) {
    return {std::move(bytes), {}, {}};
}
JpegParts BeforeScans(std::vector<std::uint8_t> bytes) {
    return {{}, std::move(bytes), {}};
}
JpegParts Between(std::vector<std::uint8_t> bytes) {
    return {{}, {}, std::move(bytes)};
}

// A progressive JPEG of width x height with `scans` scans, the parts put in where they go.
std::vector<std::uint8_t> Progressive(int width, int height, const std::vector<int>& sampling,
                                      int scans, const JpegParts& parts = {{}, {}, {}}) {
    std::vector<std::uint8_t> b = {0xFF, 0xD8};
    Segment(b, 0xE0, Text("JFIF"));
    b.insert(b.end(), parts.beforeFrame.begin(), parts.beforeFrame.end());
    Segment(b, 0xC2, Frame(width, height, sampling));
    b.insert(b.end(), parts.beforeScans.begin(), parts.beforeScans.end());
    // `between` follows the last scan as well, so it also stands before the end marker. Fill bytes
    // given there come directly before the 0xFF of the next marker.
    for (int i = 0; i < scans; ++i) {
        Scan(b);
        b.insert(b.end(), parts.between.begin(), parts.between.end());
    }
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// All cases share one file of five scans and differ in the bytes inserted. Bytes that a decoder
// skips must leave the count at 5; bytes at which it gives up must end the walk where they stand.
TEST(PictureFileTest, TheJpegWalkReadsTheMarkersAsTheDecoderDoes) {
    struct WalkCase {
        const char* what;
        JpegParts parts;
        // 0 differs from -1: with 0 the frame header was read and the walk stopped before the
        // first scan, so the size and sampling are still checked below.
        std::int64_t scans;  // as counted, or -1 when no frame is found
    };
    const std::vector<WalkCase> cases = {
        {"plain", {{}, {}, {}}, 5},
        {"a stray byte before the frame header", BeforeFrame(Bytes({0x00})), 5},
        {"stray bytes, fill bytes and a coded 0xFF before the frame header",
         BeforeFrame(Bytes({0x41, 0x42, 0xFF, 0x00, 0xFF, 0xFF, 0xFF})), 5},
        {"markers without a length before the frame header (TEM, a restart)",
         BeforeFrame(Bytes({0xFF, 0x01, 0xFF, 0xD3})), 5},
        {"a comment whose length is less than its own two bytes",
         BeforeFrame(Bytes({0xFF, 0xFE, 0x00, 0x01})), 5},
        {"stray bytes between the scans", Between(Bytes({0x00, 0x17})), 5},
        {"a table after the frame", BeforeScans(Bytes({0xFF, 0xC4, 0x00, 0x04, 0xFF, 0xFF})), 5},
        // Where the decoder stops, with an error, the walk stops too.
        {"an unknown marker after the frame", BeforeScans(Bytes({0xFF, 0xF1, 0x00, 0x02})), 0},
        {"a second start marker", BeforeScans(Bytes({0xFF, 0xD8})), 0},
        {"a second frame header", BeforeScans(Bytes({0xFF, 0xC0, 0x00, 0x08, 8, 0, 1, 0, 1, 0})),
         0},
        {"a scan before the frame header", BeforeFrame(Bytes({0xFF, 0xDA, 0x00, 0x02})), -1},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> jpeg =
            Progressive(640, 480, {0x22, 0x11, 0x11}, 5, c.parts);
        const platform::JpegLayout layout = platform::WalkJpeg(platform::MemoryBytes(jpeg), 1000);
        EXPECT_EQ(layout.frame, c.scans >= 0);
        if (c.scans >= 0) {
            EXPECT_EQ(layout.scans, c.scans);
            EXPECT_EQ(layout.width, 640);
            EXPECT_EQ(layout.height, 480);
            EXPECT_EQ(layout.components, 3);
            // The first component's 0x22 gives 2 from its high half; the second's 0x11 gives 1
            // from its low half.
            EXPECT_EQ(layout.horizontal[0], 2);
            EXPECT_EQ(layout.vertical[1], 1);
            EXPECT_TRUE(layout.progressive);
        }
    }
}

// An empty string means that the file's structure is accepted.
std::string Refusal(const std::vector<std::uint8_t>& file) {
    return platform::StructureRefusal(platform::MemoryBytes(file));
}

// Two separate limits are tried, each with and without a stray byte before the frame header, so
// that a shifted header cannot hide a file from them. The 8192 x 8192 pictures are within the
// pixel limit, so their refusal has to come from how they are coded.
TEST(PictureFileTest, AJpegOfTooManyScansOrCoefficientsIsRefusedWhereverItsFrameHeaderIs) {
    const std::string damaged(platform::kDamagedReason);
    // Just the start of the message; what follows it is not compared.
    const std::string tooLarge = "图片太大（8192 × 8192 像素），按它的编码";
    struct RefusalCase {
        const char* what;
        std::vector<std::uint8_t> file;
        std::string says;  // the refusal's start; empty for none
    };
    const JpegParts stray = BeforeFrame(Bytes({0x00}));
    // The accepted and refused cases bracket the limits. For scans, 150 pass and 2000 do not. For
    // 8192 x 8192, colour at half resolution needs 64 + 16 + 16 = 96 Mi coefficients and passes;
    // three full components need 192 Mi and four need 256 Mi, and both are refused.
    const std::vector<RefusalCase> cases = {
        {"150 scans of three components", Progressive(64, 48, {0x11, 0x11, 0x11}, 150), ""},
        {"2000 scans", Progressive(64, 48, {0x11, 0x11, 0x11}, 2000), damaged},
        {"2000 scans, a stray byte before the frame header",
         Progressive(64, 48, {0x11, 0x11, 0x11}, 2000, stray), damaged},
        {"2000 scans, fill bytes before each",
         Progressive(64, 48, {0x11}, 2000, Between(Bytes({0xFF, 0xFF}))), damaged},
        {"progressive 8192 x 8192, full-resolution colour",
         Progressive(8192, 8192, {0x11, 0x11, 0x11}, 1), tooLarge},
        {"the same, a stray byte before the frame header",
         Progressive(8192, 8192, {0x11, 0x11, 0x11}, 1, stray), tooLarge},
        {"progressive CMYK, a stray byte before the frame header",
         Progressive(8192, 8192, {0x11, 0x11, 0x11, 0x11}, 1, stray), tooLarge},
        {"progressive 8192 x 8192, colour at half resolution",
         Progressive(8192, 8192, {0x22, 0x11, 0x11}, 1, stray), ""},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refusal = Refusal(c.file);
        EXPECT_EQ(refusal.substr(0, c.says.size()), c.says);
        // Needed beside the prefix check, which compares two empty strings and passes whatever the
        // refusal is when `says` is empty.
        EXPECT_EQ(refusal.empty(), c.says.empty()) << refusal;
    }
}

// `length` is what the chunk claims and `present` the data bytes really there; giving a larger
// `length` makes a chunk that runs past the end of the file. The data and the CRC stay zero, so
// the CRC is not a computed one. `type` must have at least four characters.
std::vector<std::uint8_t> Chunk(std::string_view type, std::uint32_t length,
                                std::uint32_t present) {
    // The length, the type, the data (or as much of it as given) and the CRC.
    std::vector<std::uint8_t> b(8 + std::size_t{present} + 4, 0);
    for (int i = 0; i < 4; ++i) {
        b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
        b[static_cast<std::size_t>(4 + i)] =
            static_cast<std::uint8_t>(type[static_cast<std::size_t>(i)]);
    }
    return b;
}

std::vector<std::uint8_t> PngWith(const std::vector<std::vector<std::uint8_t>>& chunks) {
    std::vector<std::uint8_t> b = Png(2600, 2600);
    // Png stops at 24 bytes; 5 more of header data and 4 of CRC make 33, the signature and a whole
    // header chunk, so that the first chunk added starts where a walk looks for it.
    b.resize(b.size() + 5 + 4, 0);  // the rest of the header chunk and its CRC
    for (const std::vector<std::uint8_t>& chunk : chunks) {
        b.insert(b.end(), chunk.begin(), chunk.end());
    }
    const std::vector<std::uint8_t> end = Chunk("IEND", 0, 0);
    b.insert(b.end(), end.begin(), end.end());
    return b;
}

TEST(PictureFileTest, APngChunkMayNotPassTheFileNorTheCapUnlessItHoldsImageData) {
    // 19922944 bytes, above the 16 MiB that the refusal names, so among the large chunks the type
    // alone decides.
    constexpr std::uint32_t kLarge = 19 << 20;
    struct ChunkCase {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* says;  // a part of the refusal; empty for none
    };
    // Image data is exempt from the cap but not from the end of the file: the fdAT chunk claiming
    // 5000 bytes with 10 present is damaged. The zTXt length breaks both rules and is expected to
    // be reported as damage, not as too large. In the last case the type's control bytes must
    // appear escaped, so that they cannot break up the message.
    const std::vector<ChunkCase> cases = {
        {"small chunks", PngWith({Chunk("tEXt", 10, 10), Chunk("IDAT", 100, 100)}), ""},
        {"image data of 19 MiB", PngWith({Chunk("IDAT", kLarge, kLarge)}), ""},
        {"an animation frame's data of 19 MiB",
         PngWith({Chunk("IDAT", 100, 100), Chunk("fcTL", 26, 26), Chunk("fdAT", kLarge, kLarge)}),
         ""},
        {"text of 19 MiB", PngWith({Chunk("tEXt", kLarge, kLarge)}), "超出了可载入的 16 MiB"},
        {"a chunk longer than the rest of the file", PngWith({Chunk("zTXt", 0x7FFFFFF0u, 10)}),
         "已损坏"},
        {"image data longer than the rest of the file", PngWith({Chunk("fdAT", 5000, 10)}),
         "已损坏"},
        {"a type that is not text", PngWith({Chunk(std::string_view("a\nb\x01", 4), 999, 1)}),
         "“a\\x0Ab\\x01”"},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refusal = Refusal(c.file);
        EXPECT_EQ(refusal.empty(), std::string_view(c.says).empty()) << refusal;
        // Searching for an empty text succeeds at 0, so for accepted files the line above is the
        // real check.
        EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
    }
    EXPECT_TRUE(platform::WalkPngChunks(platform::MemoryBytes(PngWith({Chunk("tRNS", 6, 6)})))
                    .transparency);
}

// A BMP of width x height at `bits` bits a pixel, stored with `compression`, of `fileBytes`
// bytes in all; its pixels start at byte 54 and the run-length coded size says `codedBytes`.
std::vector<std::uint8_t> BmpFile(std::int32_t width, std::int32_t height, int bits,
                                  int compression, std::size_t fileBytes,
                                  std::uint32_t codedBytes = 0) {
    std::vector<std::uint8_t> b = Bmp(40, width, height);
    // The pixels start right after the 14 + 40 bytes of headers. Bmp leaves this field and the
    // three below at zero, which is why they are filled in here.
    PutLittle(b, 10, 54, 4);
    PutLittle(b, 28, static_cast<std::uint32_t>(bits), 2);
    PutLittle(b, 30, static_cast<std::uint32_t>(compression), 4);
    PutLittle(b, 34, codedBytes, 4);
    // Extends the file with zero bytes, or would cut into the headers if `fileBytes` were below
    // 54.
    b.resize(fileBytes, 0);
    return b;
}

TEST(PictureFileTest, ABmpSaysHowManyBytesOfItsPixelsAreMissing) {
    struct BmpCase {
        const char* what;
        std::vector<std::uint8_t> file;
        std::int64_t missing;
    };
    // Rows are padded to a multiple of 4 bytes: 33 pixels of 1 bit take 5 bytes, stored as 8, and
    // 10 pixels of 8 bits take 12, so ten rows lack 120. The cut file needs 16 * 96 = 1536 bytes
    // and has 6 * 96 + 50 = 626, so 910 are missing. Run-length coded files are measured against
    // the size they state, 120 - 20 = 100. A picture over the pixel limit reports 0.
    const std::vector<BmpCase> cases = {
        // Rows of 32 x 3 bytes; of 5 x 3 = 15 bytes padded to 16.
        {"24 bits, whole", BmpFile(32, 16, 24, 0, 54 + 16 * 96), 0},
        {"24 bits, cut after six rows and 50 bytes", BmpFile(32, 16, 24, 0, 54 + 6 * 96 + 50),
         10 * 96 - 50},
        {"24 bits, rows padded", BmpFile(5, 4, 24, 0, 54 + 3 * 16), 16},
        {"1 bit, top-down, rows of 8 bytes", BmpFile(33, -2, 1, 0, 54 + 16), 0},
        {"8 bits, no pixels at all", BmpFile(10, 10, 8, 0, 54), 120},
        {"run-length coded, shorter than it says", BmpFile(32, 16, 8, 1, 54 + 20, 120), 100},
        {"run-length coded, as long as it says", BmpFile(32, 16, 8, 1, 54 + 120, 120), 0},
        {"too large to be decoded at all", BmpFile(65535, 65535, 24, 0, 118), 0},
        {"not a BMP", Png(10, 10), 0},
    };
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::BmpMissingBytes(platform::MemoryBytes(c.file)), c.missing);
    }
    // One that ends with its headers has nothing to show; one whose pixels lie past the end of
    // the file shows them all missing.
    EXPECT_EQ(Refusal(BmpFile(4000, 4000, 24, 0, 54)), platform::kDamagedReason);
    // A picture that is partly there is not refused, although 910 bytes of it are missing.
    EXPECT_EQ(Refusal(BmpFile(32, 16, 24, 0, 54 + 6 * 96 + 50)), "");
    // Two bytes longer than its headers, unlike the refused file above; the pixel offset is then
    // moved to 4000, far beyond the 56 bytes.
    std::vector<std::uint8_t> pastTheEnd = BmpFile(2, 2, 24, 0, 56);
    PutLittle(pastTheEnd, 10, 4000, 4);
    EXPECT_EQ(Refusal(pastTheEnd), "");
    // Compression 3 stores plain pixels with colour masks, so it counts as uncompressed like 0; 1
    // is run-length coding. The files hold nothing but headers, so the answer has to come from
    // those.
    EXPECT_TRUE(platform::BmpUncompressed(BmpFile(4, 4, 24, 0, 54)));
    EXPECT_TRUE(platform::BmpUncompressed(BmpFile(4, 4, 32, 3, 54)));
    EXPECT_FALSE(platform::BmpUncompressed(BmpFile(4, 4, 8, 1, 54)));
}

}  // namespace
