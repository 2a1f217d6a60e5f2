// The picture loader: a file's or a stream's bytes checked against the picture-file rules
// (platform/common/picture_file.h) and the hostile structures that would take a decoder
// unbounded time or memory (a PNG's chunks, a JPEG's scans), then decoded by Qt's readers, with
// readers of its own where Qt's leave pixels unwritten (a BMP cut short, a 16-bit PNG).
#include "platform/qt/picture_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/error.h"
#include "platform/qt/decoder_messages.h"
#include "platform/qt/file_names.h"
#include "platform/screen_metrics.h"

namespace picture_loader {
namespace {

// QImage::Format_ARGB32 keeps each pixel as one 32-bit word 0xAARRGGBB, which is the byte
// order blue, green, red, alpha of a picture object on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

// What a stream's first bytes must show: enough for every header that Qt's readers recognise
// a format by.
constexpr qsizetype kRecognitionBytes = 4096;
// How far text is read for a picture in a text format to be recognised.
constexpr std::int64_t kTextRecognitionBytes = std::int64_t{1} << 20;

[[noreturn]] void Refuse(const QString& fileName, const QString& why) {
    throw platform::Error(platform::PictureRefusal(
        Printable(QDir::toNativeSeparators(fileName)).toStdString(), why.toStdString()));
}

bool TooLarge(QSize size) {
    return platform::PictureTooLarge(size.width(), size.height());
}

[[noreturn]] void RefuseTooLarge(const QString& fileName, std::int64_t width, std::int64_t height) {
    Refuse(fileName, QString::fromStdString(platform::TooLargeReason(width, height)));
}

[[noreturn]] void RefuseTooLarge(const QString& fileName, QSize size) {
    RefuseTooLarge(fileName, size.width(), size.height());
}

std::int32_t HimetricOrRefuse(const QString& fileName, QSize size, int pixels,
                              float twipsPerPixel) {
    const std::int64_t himetric = platform::PixelsToHimetric(pixels, twipsPerPixel);
    if (himetric > std::numeric_limits<std::int32_t>::max()) {
        RefuseTooLarge(fileName, size);
    }
    return static_cast<std::int32_t>(himetric);
}

std::uint32_t Little(const QByteArray& bytes, int at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

std::uint32_t Big(const QByteArray& bytes, int at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

platform::HeaderSize SizeFromHeader(const QByteArray& head) {
    return platform::SizeFromHeader({reinterpret_cast<const std::uint8_t*>(head.constData()),
                                     static_cast<std::size_t>(head.size())});
}

const QString kDamaged = QStringLiteral("图片数据已损坏，或用了不受支持的编码，无法解码");

// The bytes that the decode itself may take at most besides the decoded picture's own 4 bytes a
// pixel, so that loading a picture of P pixels stays within 8 bytes a pixel and 64 MiB, with
// room left for the program itself.
std::int64_t DecodeAllowance(std::int64_t pixels) {
    return 4 * pixels + (std::int64_t{32} << 20);
}

// A PNG of 16 bits a channel with colour or transparency, which Qt's reader decodes at 8 bytes
// a pixel.
bool SixteenBitColourPng(const QByteArray& head) {
    if (head.size() < 26 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR") {
        return false;
    }
    const auto depth = static_cast<std::uint8_t>(head[24]);
    const auto colourType = static_cast<std::uint8_t>(head[25]);
    return depth == 16 && (colourType == 2 || colourType == 4 || colourType == 6);
}

// The largest chunk other than image data that a PNG may hold: text, a colour profile,
// metadata. libpng takes the whole chunk into memory as it reads it.
constexpr std::uint32_t kMaxPngSideChunk = std::uint32_t{16} << 20;

// Walks a PNG's chunks by their lengths alone, before any decoder reads them: a chunk may not
// announce more than the file has left, nor, unless it holds image data, more than the cap.
// The device is left where it was.
// Qt's reader decodes a 16-bit RGB PNG with a transparent colour (a tRNS chunk) at 6 bytes a
// pixel into rows of 8: the pixels come out wrong, the last quarter of each row never written.
void CheckPngChunks(QIODevice& device, const QString& name, qint64 fileStart, bool sixteenBitRgb) {
    const qint64 start = device.pos();
    const qint64 size = device.size();
    qint64 at = fileStart + 8;
    while (true) {
        if (!device.seek(at)) {
            break;
        }
        const QByteArray header = device.read(8);
        if (header.size() < 8) {
            break;  // cut short: the decoder says what it can make of it
        }
        const std::uint32_t length = Big(header, 0);
        const QByteArray type = header.mid(4, 4);
        const qint64 left = size - at - 8;
        if (length > 0x7FFFFFFFu || qint64{length} + 4 > left) {
            device.seek(start);
            Refuse(name, QStringLiteral("数据块“%1”声明了 %2 字节，超过了文件余下的 %3 字节，"
                                        "图片数据已损坏")
                             .arg(Printable(QString::fromLatin1(type)))
                             .arg(length)
                             .arg(std::max<qint64>(left - 4, 0)));
        }
        if (type != "IDAT" && length > kMaxPngSideChunk) {
            device.seek(start);
            Refuse(name, QStringLiteral("数据块“%1”有 %2 MiB，超出了可载入的 %3 MiB")
                             .arg(Printable(QString::fromLatin1(type)))
                             .arg(length >> 20)
                             .arg(kMaxPngSideChunk >> 20));
        }
        if (type == "tRNS" && sixteenBitRgb) {
            device.seek(start);
            Refuse(name, QStringLiteral("不支持每个通道 16 位、带透明色（tRNS）的 RGB PNG"));
        }
        if (type == "IEND") {
            break;
        }
        at += 12 + qint64{length};
    }
    device.seek(start);
}

// What a JPEG's markers say: its frame (size, components and their sampling) and how many scans
// it has.
struct JpegLayout {
    bool frame = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int components = 0;
    int horizontal[4] = {};
    int vertical[4] = {};
    bool progressive = false;
    std::int64_t scans = 0;
};

// The most scans that a JPEG may have: one for each coefficient band of each component, which
// is far more than any encoder writes (libjpeg's progressive script writes 10 for colour). Each
// scan makes the decoder go over the whole picture again.
std::int64_t MaxJpegScans(int components) {
    return 64 * std::int64_t{std::max(components, 1)};
}

// Walks a JPEG's markers and the coded data between them, as far as the end of the picture or
// `scanLimit` scans. The device is left where it was.
JpegLayout WalkJpeg(QIODevice& device, std::int64_t scanLimit, qint64 fileStart) {
    JpegLayout layout;
    const qint64 start = device.pos();
    if (!device.seek(fileStart)) {
        return layout;
    }
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray chunk;
    qsizetype at = 0;
    bool ended = false;
    auto next = [&](std::uint8_t& byte) {
        if (at == chunk.size()) {
            if (ended) {
                return false;
            }
            chunk = device.read(kChunk);
            at = 0;
            if (chunk.isEmpty()) {
                ended = true;
                return false;
            }
        }
        byte = static_cast<std::uint8_t>(chunk[at++]);
        return true;
    };
    auto readSegment = [&](QByteArray& segment) {
        std::uint8_t high = 0;
        std::uint8_t low = 0;
        if (!next(high) || !next(low)) {
            return false;
        }
        const int length = high << 8 | low;
        if (length < 2) {
            return false;
        }
        segment.resize(length - 2);
        for (int i = 0; i < length - 2; ++i) {
            std::uint8_t byte = 0;
            if (!next(byte)) {
                return false;
            }
            segment[i] = static_cast<char>(byte);
        }
        return true;
    };
    std::uint8_t byte = 0;
    if (!next(byte) || byte != 0xFF || !next(byte) || byte != 0xD8) {
        device.seek(start);
        return layout;
    }
    bool inScan = false;
    std::uint8_t marker = 0;
    while (layout.scans <=
           (layout.frame ? std::min(scanLimit, MaxJpegScans(layout.components)) : scanLimit)) {
        // The next marker: past the coded data of a scan (where 0xFF 0x00 is a data byte and
        // 0xFF 0xD0 to 0xD7 restart markers), else right here, after any fill bytes.
        if (!next(byte)) {
            break;
        }
        if (byte != 0xFF) {
            if (inScan) {
                continue;
            }
            break;  // not a marker where one must be
        }
        do {
            if (!next(byte)) {
                break;
            }
        } while (byte == 0xFF);
        if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7)) {
            continue;
        }
        marker = byte;
        inScan = false;
        if (marker == 0xD9) {
            break;  // end of the picture
        }
        if (marker == 0x01) {
            continue;
        }
        QByteArray segment;
        if (!readSegment(segment)) {
            break;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && !layout.frame && segment.size() >= 6) {
            layout.frame = true;
            layout.progressive =
                marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            layout.height =
                static_cast<std::uint8_t>(segment[1]) << 8 | static_cast<std::uint8_t>(segment[2]);
            layout.width =
                static_cast<std::uint8_t>(segment[3]) << 8 | static_cast<std::uint8_t>(segment[4]);
            layout.components = static_cast<std::uint8_t>(segment[5]);
            for (int c = 0; c < std::min(layout.components, 4); ++c) {
                if (segment.size() >= 6 + 3 * c + 3) {
                    const auto sampling = static_cast<std::uint8_t>(segment[6 + 3 * c + 1]);
                    layout.horizontal[c] = std::clamp(sampling >> 4, 1, 4);
                    layout.vertical[c] = std::clamp(sampling & 0x0F, 1, 4);
                }
            }
        } else if (marker == 0xDA) {
            ++layout.scans;
            inScan = true;
        }
    }
    device.seek(start);
    return layout;
}

// The bytes that libjpeg holds for the whole picture's coefficients when a JPEG has more than
// one scan: 64 coefficients of 2 bytes for each block of 8 x 8 of each component, in whole
// sampling units.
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

// Refuses, before decoding, a JPEG whose scans would take the decoder unbounded time, or whose
// coefficients would take it past the memory that a picture of its size may use.
void CheckJpeg(QIODevice& device, const QString& name, qint64 fileStart) {
    // Components are at most 255: with the limit of 255 of them the walk stops soon enough.
    const JpegLayout layout = WalkJpeg(device, MaxJpegScans(255), fileStart);
    if (!layout.frame) {
        return;
    }
    if (layout.scans > MaxJpegScans(layout.components)) {
        Refuse(name, kDamaged);
    }
    const std::int64_t pixels = layout.width * layout.height;
    if ((layout.progressive || layout.scans > 1) && pixels <= platform::kMaxPicturePixels &&
        JpegCoefficientBytes(layout) > DecodeAllowance(pixels)) {
        Refuse(name, QStringLiteral("图片太大（%1 × %2 像素），按它的编码（渐进式或多次扫描）"
                                    "解码要用的内存超出了可载入的大小")
                         .arg(layout.width)
                         .arg(layout.height));
    }
}

// A PNG of 16 bits a channel with colour or transparency, decoded into memory of the loader's
// own (Qt's reader decodes into the image it is handed when that has the size and the format it
// needs) and converted there, pixel by pixel, to 4 bytes a pixel, after which the memory is
// shrunk to them: 8 bytes a pixel at the peak where a conversion into a new image would take
// 12, and where Qt's allocation limit of 256 MiB would stop it at 32 Mi pixels. Null when the
// reader did not decode into that memory (then the caller decodes as for any other file).
QImage ReadSixteenBitPng(QIODevice& device, qint64 start, QSize size, bool opaque,
                         QImageReader::ImageReaderError& error, bool& handled) {
    handled = false;
    const auto pixels =
        static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
    // RGB without transparency comes as RGBX64, the rest as RGBA64. A wrong guess (RGB with a
    // transparent colour) is learnt from the first decode, or from its failure: into memory of
    // Qt's own, a large picture passes Qt's allocation limit.
    const QImage::Format guess = opaque ? QImage::Format_RGBX64 : QImage::Format_RGBA64;
    const QImage::Format other = opaque ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    QImage::Format format = guess;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto* memory = static_cast<uchar*>(std::calloc(pixels, 8));
        if (memory == nullptr) {
            handled = true;
            return {};
        }
        bool read = false;
        bool intoMemory = false;
        QImage::Format decoded = format;
        {
            QImage image(memory, size.width(), size.height(), 8 * size.width(), format);
            device.seek(start);
            QImageReader reader(&device);
            reader.setDecideFormatFromContent(true);
            reader.setAutoTransform(false);
            read = reader.read(&image);
            error = reader.error();
            intoMemory = image.constBits() == memory && image.size() == size;
            decoded = image.format();
        }
        if (!read) {
            std::free(memory);
            if (attempt == 0) {
                format = other;
                continue;
            }
            handled = true;
            return {};
        }
        if (!intoMemory) {
            std::free(memory);
            if (attempt == 0 && decoded == other) {
                format = other;  // learnt: decode again into memory of this format
                continue;
            }
            device.seek(start);
            return {};
        }
        // In place: pixel i of 4 bytes overwrites bytes 4i to 4i + 3, which belong to pixels
        // of 8 bytes already read.
        const auto* from = reinterpret_cast<const QRgba64*>(memory);
        auto* to = reinterpret_cast<QRgb*>(memory);
        for (std::size_t i = 0; i < pixels; ++i) {
            QRgba64 pixel = from[i];
            if (format == QImage::Format_RGBX64) {
                pixel.setAlpha(0xFFFF);
            }
            to[i] = pixel.toArgb32();
        }
        if (auto* shrunk = static_cast<uchar*>(std::realloc(memory, 4 * pixels))) {
            memory = shrunk;
        }
        handled = true;
        return QImage(memory, size.width(), size.height(), 4 * size.width(), QImage::Format_ARGB32,
                      std::free, memory);
    }
    return {};
}

// Where a BMP gives no pixel (a file cut short, a run-length code that skips pixels or ends
// early, pixel data past the end of the file), Qt's reader leaves its memory as it was. The
// picture is decoded into memory filled beforehand, so that what the file does not give comes
// out transparent black. Qt's reader decodes into the image it is handed when that has the size
// and the format the file needs; the header says which, and a wrong guess is learnt from the
// first decode.
QImage::Format BmpFormatGuess(const QByteArray& head) {
    if (head.size() < 30) {
        return QImage::Format_RGB32;
    }
    const std::uint32_t headerSize = Little(head, 14, 4);
    const std::uint32_t bits = headerSize == 12 ? Little(head, 24, 2) : Little(head, 28, 2);
    if (bits == 1) {
        return QImage::Format_Mono;
    }
    if (bits == 4 || bits == 8) {
        return QImage::Format_Indexed8;
    }
    return QImage::Format_RGB32;
}

QImage Prefilled(QSize size, QImage::Format format, std::uint8_t byte) {
    QImage image(size, format);
    if (!image.isNull()) {
        std::memset(image.bits(), byte, static_cast<std::size_t>(image.sizeInBytes()));
    }
    return image;
}

// One decode of a BMP into `image` as it was prefilled; true when the reader decoded into that
// very memory (else `image` is what the reader made, with the size and the format it needs).
bool DecodeBmpInto(QIODevice& device, qint64 start, QImage& image,
                   QImageReader::ImageReaderError& error) {
    device.seek(start);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const uchar* memory = image.constBits();
    const bool read = reader.read(&image);
    error = reader.error();
    if (!read) {
        image = QImage();
        return true;
    }
    return image.constBits() == memory;
}

// The BMP decoded, as ARGB32, with transparent black wherever the file gave no pixel.
QImage ReadBmp(QIODevice& device, qint64 start, QSize size, QImage::Format format,
               QImageReader::ImageReaderError& error) {
    QImage first = Prefilled(size, format, 0x00);
    if (first.isNull()) {
        return first;
    }
    if (!DecodeBmpInto(device, start, first, error)) {
        if (first.isNull() || first.size() != size) {
            return {};
        }
        format = first.format();  // learnt: decode again into memory of this format
        first = Prefilled(size, format, 0x00);
        if (first.isNull() || !DecodeBmpInto(device, start, first, error)) {
            return {};
        }
    }
    if (first.isNull()) {
        return first;
    }
    if (format == QImage::Format_ARGB32) {
        return first;  // prefilled transparent black
    }
    if (format == QImage::Format_RGB32) {
        // Every pixel that the reader writes is opaque: the ones left at zero it never wrote.
        for (int y = 0; y < first.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(first.scanLine(y));
            for (int x = 0; x < first.width(); ++x) {
                if (qAlpha(row[x]) != 0) {
                    row[x] |= 0xFF000000u;
                }
            }
        }
        first.reinterpretAsFormat(QImage::Format_ARGB32);
        return first;
    }
    // Palette indices: any value may be decoded, so the picture is decoded again into memory
    // filled otherwise, and the pixels where the two differ are the ones never written.
    QImage second = Prefilled(size, format, 0xFF);
    if (second.isNull() || !DecodeBmpInto(device, start, second, error) || second.isNull()) {
        return {};
    }
    QImage picture = first.convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull()) {
        return picture;
    }
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* a = first.constScanLine(y);
        const uchar* b = second.constScanLine(y);
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const bool differ = format == QImage::Format_Mono
                                    ? ((a[x >> 3] ^ b[x >> 3]) >> (7 - (x & 7)) & 1) != 0
                                    : a[x] != b[x];
            if (differ) {
                row[x] = 0;
            }
        }
    }
    return picture;
}

// Clears O_NONBLOCK, which only served to open the file without waiting on it.
bool Blocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Why a file that is there is not a file to read a picture from, or empty for a regular file.
QString NotARegularFile(mode_t mode) {
    if (S_ISREG(mode)) {
        return {};
    }
    if (S_ISDIR(mode)) {
        return QStringLiteral("这是一个文件夹，不是文件");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("这是一个命名管道（FIFO），不是普通文件");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("这是一个设备文件，不是普通文件");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("这是一个套接字，不是普通文件");
    }
    return QStringLiteral("这不是普通文件");
}

[[noreturn]] void RefuseForError(const QString& fileName, int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            if (fileName.contains(QChar::ReplacementCharacter)) {
                // The open-file dialog hands names over as text, and Qt turns a byte that is
                // not UTF-8 into U+FFFD: such a name no longer names the file.
                Refuse(fileName,
                       QStringLiteral("文件名中有无法识别的字符（文件系统里的名称不是有效的 "
                                      "UTF-8），无法按这个名称找到文件"));
            }
            Refuse(fileName, QStringLiteral("文件不存在"));
        case EACCES:
        case EPERM:
            Refuse(fileName, QStringLiteral("文件无法读取（没有读取权限）"));
        case ELOOP:
            Refuse(fileName, QStringLiteral("符号链接太多，或链接指向自己"));
        case ENAMETOOLONG:
            Refuse(fileName, QStringLiteral("文件名太长"));
        case ENXIO:
            Refuse(fileName, QStringLiteral("这不是普通文件"));
        default:
            Refuse(fileName, QStringLiteral("文件无法读取（读取时出错，错误号 %1）").arg(error));
    }
}

// Reads from `stream` until `bytes` holds `size` bytes or the stream ends. Grows `bytes` by
// doubling, which realloc does in place for large blocks. False on a read error.
bool ReadUpTo(QIODevice& stream, QByteArray& bytes, qsizetype size) {
    qsizetype held = bytes.size();
    while (held < size) {
        if (bytes.size() == held) {
            bytes.resize(std::min(size, std::max<qsizetype>(2 * held, 64 * 1024)));
        }
        const qint64 got = stream.read(bytes.data() + held, bytes.size() - held);
        if (got < 0) {
            bytes.resize(held);
            return false;
        }
        if (got == 0 && (stream.atEnd() || !stream.waitForReadyRead(-1))) {
            break;
        }
        held += got;
    }
    bytes.resize(held);
    return true;
}

}  // namespace

QImage LoadImage(const QString& fileName) {
    if (fileName.isEmpty()) {
        Refuse(fileName, QStringLiteral("文件不存在"));
    }
    if (fileName.startsWith(QLatin1Char(':'))) {  // a Qt resource
        QFile resource(fileName);
        if (!resource.open(QIODevice::ReadOnly)) {
            Refuse(fileName, QStringLiteral("文件不存在"));
        }
        return ReadImage(resource, fileName);
    }

    // What the name stands for is asked first, so that a FIFO or a device is never opened;
    // then again of what was opened, in case the name was changed over in between.
    const QByteArray native = NativeFileName(fileName);
    struct stat status {};
    if (stat(native.constData(), &status) != 0) {
        RefuseForError(fileName, errno);
    }
    if (const QString why = NotARegularFile(status.st_mode); !why.isEmpty()) {
        Refuse(fileName, why);
    }
    const int fd = open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        RefuseForError(fileName, errno);
    }
    QFile file;
    if (fstat(fd, &status) != 0 || !Blocking(fd)) {
        const int error = errno;
        close(fd);
        RefuseForError(fileName, error);
    }
    if (const QString why = NotARegularFile(status.st_mode); !why.isEmpty()) {
        close(fd);
        Refuse(fileName, why);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        Refuse(fileName, QStringLiteral("文件无法读取（读取时出错）"));
    }
    return ReadImage(file, fileName);
}

QImage ReadImage(QIODevice& device, const QString& name) {
    // Qt's own guard for readers that take memory before they know the size.
    QImageReader::setAllocationLimit(static_cast<int>(platform::kMaxPictureBytes / (1024 * 1024)));
    const qint64 start = device.pos();
    const QByteArray head = device.peek(32);
    // Read here because Qt's readers refuse some large ones (a GIF over Qt's allocation limit, a
    // BMP over 16384 pixels a side) as if they were damaged.
    const platform::HeaderSize header = SizeFromHeader(head);
    DecoderOutputHidden quiet;
    QImage image;
    QImageReader::ImageReaderError error = QImageReader::UnknownError;
    {
        // The reader goes before the image is converted: its handler may keep a reference to
        // the image (the GIF reader does), and then the conversion would copy it.
        QImageReader reader(&device);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(false);
        if (!reader.canRead()) {
            Refuse(name, QStringLiteral("文件中没有可识别的图片，或图片格式不受支持"));
        }
        if (header.width == 0 || header.height == 0) {
            Refuse(name, QStringLiteral("图片的宽度或高度为零，没有可显示的像素"));
        }
        if (platform::PictureTooLarge(header.width, header.height)) {
            RefuseTooLarge(name, header.width, header.height);
        }
        // Before the reader reads past the header: libpng takes each chunk into memory whole.
        const bool seekable = !device.isSequential();
        if (head.startsWith("\x89PNG\r\n\x1a\n")) {
            if (seekable) {
                CheckPngChunks(
                    device, name, start,
                    SixteenBitColourPng(head) && static_cast<std::uint8_t>(head[25]) == 2);
            }
        } else if (head.startsWith("\xFF\xD8\xFF") && seekable) {
            CheckJpeg(device, name, start);
        }
        const QSize announced = reader.size();
        if (announced.isValid() && TooLarge(announced)) {
            RefuseTooLarge(name, announced);
        }
        const std::int64_t pixels =
            announced.isValid() ? std::int64_t{announced.width()} * announced.height() : 0;
        const BusyCursor busy(pixels);
        if (seekable && head.startsWith("BM") && reader.format() == "bmp" && announced.isValid() &&
            !announced.isEmpty()) {
            image = ReadBmp(device, start, announced, BmpFormatGuess(head), error);
        } else if (seekable && SixteenBitColourPng(head) && reader.format() == "png" &&
                   announced.isValid() && !announced.isEmpty()) {
            bool handled = false;
            image = ReadSixteenBitPng(device, start, announced,
                                      static_cast<std::uint8_t>(head[25]) == 2, error, handled);
            if (!handled) {
                QImageReader again(&device);
                again.setDecideFormatFromContent(true);
                again.setAutoTransform(false);
                image = again.read();
                error = again.error();
            }
        } else {
            image = reader.read();
            error = reader.error();
        }
    }
    if (image.isNull()) {
        if (error == QImageReader::DeviceError) {
            Refuse(name, QStringLiteral("读取文件时出错"));
        }
        Refuse(name, kDamaged);
    }
    if (TooLarge(image.size())) {
        RefuseTooLarge(name, image.size());
    }
    return image;
}

namespace {

platform::StdPicturePtr PictureOf(QImage image, const QString& name) {
    // Converted in place where the format allows (as from RGB32), and then the picture object
    // keeps the image's own memory rather than a copy.
    image.convertTo(QImage::Format_ARGB32);
    if (image.isNull()) {
        Refuse(name, QStringLiteral("内存不足"));
    }
    const int width = image.width();
    const int height = image.height();
    const std::int32_t himetricWidth =
        HimetricOrRefuse(name, image.size(), width, platform::TwipsPerPixelX());
    const std::int32_t himetricHeight =
        HimetricOrRefuse(name, image.size(), height, platform::TwipsPerPixelY());
    if (image.bytesPerLine() != 4 * static_cast<qsizetype>(width)) {
        Refuse(name, QStringLiteral("解码后的图片行长不符"));
    }
    const auto owner = std::make_shared<const QImage>(std::move(image));
    const std::span<const std::uint8_t> bgra(owner->constBits(),
                                             static_cast<std::size_t>(owner->sizeInBytes()));
    return std::make_shared<const platform::StdPicture>(width, height, bgra, owner, himetricWidth,
                                                        himetricHeight);
}

}  // namespace

platform::StdPicturePtr LoadPicture(const QString& fileName) {
    return PictureOf(LoadImage(fileName), fileName);
}

platform::StdPicturePtr ReadPicture(QIODevice& device, const QString& name) {
    return PictureOf(ReadImage(device, name), name);
}

platform::StdPicturePtr ReadPictureStream(QIODevice& stream, const QString& name,
                                          std::int64_t maxBytes) {
    return PictureOf(ReadImageStream(stream, name, maxBytes), name);
}

QImage ReadImageStream(QIODevice& stream, const QString& name, std::int64_t maxBytes) {
    QByteArray bytes;
    if (!ReadUpTo(stream, bytes, std::min<std::int64_t>(kRecognitionBytes, maxBytes + 1))) {
        Refuse(name, QStringLiteral("读取时出错"));
    }
    const auto recognised = [&bytes] {
        QBuffer head(&bytes);
        head.open(QIODevice::ReadOnly);
        QImageReader reader(&head);
        reader.setDecideFormatFromContent(true);
        DecoderOutputHidden quiet;
        return !bytes.isEmpty() && reader.canRead();
    };
    // A picture in a text format (XBM, XPM, PBM and its kin) may have comments or blank lines
    // before what its reader recognises: text is read further, up to a cap, until it is
    // recognised.
    const auto text = [&bytes] { return !bytes.isEmpty() && !bytes.contains('\0'); };
    bool known = recognised();
    for (qsizetype size = bytes.size();
         !known && text() && size == bytes.size() &&
         size < std::min<std::int64_t>(kTextRecognitionBytes, maxBytes);) {
        size =
            std::min<qsizetype>(2 * size, std::min<std::int64_t>(kTextRecognitionBytes, maxBytes));
        if (!ReadUpTo(stream, bytes, size)) {
            Refuse(name, QStringLiteral("读取时出错"));
        }
        known = recognised();
        if (bytes.size() < size) {
            break;  // the whole stream is held and was tried
        }
    }
    if (!known) {
        Refuse(name, QStringLiteral("开头不是可识别的图片，没有再读下去"));
    }
    if (!ReadUpTo(stream, bytes, static_cast<qsizetype>(maxBytes + 1))) {
        Refuse(name, QStringLiteral("读取时出错"));
    }
    if (bytes.size() > maxBytes) {
        Refuse(name, QStringLiteral("数据超过了 %1 MiB 的上限（可载入的最大图片也用不了这么多），"
                                    "没有再读下去")
                         .arg(maxBytes >> 20));
    }
    bytes.squeeze();  // no spare room after the bytes: a decoder reading past them is caught
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadImage(buffer, name);
}

BusyCursor::BusyCursor(std::int64_t pixels) {
    if (pixels >= kBusyCursorPixels &&
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        shown_ = true;
    }
}

BusyCursor::~BusyCursor() {
    if (shown_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace picture_loader
