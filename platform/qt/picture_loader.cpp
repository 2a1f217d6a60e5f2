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
// How far a header's size is looked for: a text format's may follow comments.
constexpr qint64 kTextHeaderBytes = 4096;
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

platform::HeaderSize SizeFromHeader(const QByteArray& head) {
    return platform::SizeFromHeader({reinterpret_cast<const std::uint8_t*>(head.constData()),
                                     static_cast<std::size_t>(head.size())});
}

const QString kDamaged = QString::fromUtf8(platform::kDamagedReason);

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

// A seekable device's bytes from `start` on, as the structure checks read them. The device is
// left where it was each time.
class DeviceBytes final : public platform::ByteSource {
  public:
    DeviceBytes(QIODevice& device, qint64 start)
        : device_(device), start_(start), size_(std::max<qint64>(device.size() - start, 0)) {}
    std::int64_t Size() const override { return size_; }
    std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const override {
        const qint64 was = device_.pos();
        qint64 got = 0;
        if (device_.seek(start_ + offset)) {
            got = device_.read(reinterpret_cast<char*>(into.data()),
                               static_cast<qint64>(into.size()));
        }
        device_.seek(was);
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

  private:
    QIODevice& device_;
    qint64 start_;
    qint64 size_;
};

// Refuses, before any decoder reads past the header, what the file's structure shows would
// take the decoder unbounded time or memory (platform::StructureRefusal). Qt's reader decodes
// a 16-bit RGB PNG with a transparent colour (a tRNS chunk) at 6 bytes a pixel into rows of 8:
// the pixels come out wrong, the last quarter of each row never written.
void CheckStructure(QIODevice& device, const QString& name, qint64 start, const QByteArray& head) {
    const DeviceBytes bytes(device, start);
    if (const std::string why = platform::StructureRefusal(bytes); !why.empty()) {
        Refuse(name, QString::fromStdString(why));
    }
    if (SixteenBitColourPng(head) && static_cast<std::uint8_t>(head[25]) == 2 &&
        platform::WalkPngChunks(bytes).transparency) {
        Refuse(name, QStringLiteral("不支持每个通道 16 位、带透明色（tRNS）的 RGB PNG"));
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

// Whether the memory that decoding a picture of the size the header or the reader gave may take
// (its own 4 bytes a pixel and the decode's allowance) can be had now: a decoder that fails
// for want of it says no more than that it failed. True where no size is known.
bool MemoryForDecode(platform::HeaderSize header, QSize announced) {
    // The larger: Qt's GIF reader gives its first image's size, the header the screen's.
    std::int64_t pixels = 0;
    if (announced.isValid()) {
        pixels = std::int64_t{announced.width()} * announced.height();
    }
    if (header.Known() && !platform::PictureTooLarge(header.width, header.height)) {
        pixels = std::max(pixels, header.width * header.height);
    }
    if (pixels <= 0 || platform::PictureTooLarge(pixels, 1)) {
        return true;
    }
    // Through a volatile pointer: the compiler may not take the block away as unused.
    void* volatile memory =
        std::malloc(static_cast<std::size_t>(4 * pixels + platform::DecodeAllowance(pixels)));
    const bool had = memory != nullptr;
    std::free(memory);
    return had;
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
        case EMFILE:
        case ENFILE:
            Refuse(fileName, QStringLiteral("文件无法打开（打开的文件太多）"));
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
    // BMP over 16384 pixels a side, a text format over its own limits) as if they were damaged
    // or not pictures at all. A text format's header may follow comments.
    const platform::HeaderSize header = SizeFromHeader(device.peek(kTextHeaderBytes));
    DecoderOutputHidden quiet;
    QSize qtSize;
    QImage image;
    QImageReader::ImageReaderError error = QImageReader::UnknownError;
    {
        // The reader goes before the image is converted: its handler may keep a reference to
        // the image (the GIF reader does), and then the conversion would copy it.
        QImageReader reader(&device);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(false);
        if (platform::PictureTooLarge(header.width, header.height)) {
            RefuseTooLarge(name, header.width, header.height);
        }
        if (!reader.canRead()) {
            // Qt's readers of most formats are plugins, which cannot be loaded where no more
            // files can be opened.
            const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (probe < 0 && (errno == EMFILE || errno == ENFILE)) {
                Refuse(name, QStringLiteral("打开的文件太多，无法载入读取图片的插件"));
            }
            if (probe >= 0) {
                close(probe);
            }
            Refuse(name, QStringLiteral("文件中没有可识别的图片，或图片格式不受支持"));
        }
        if (header.width == 0 || header.height == 0) {
            Refuse(name, QStringLiteral("图片的宽度或高度为零，没有可显示的像素"));
        }
        // Before the reader reads past the header: libpng takes each chunk into memory whole.
        const bool seekable = !device.isSequential();
        if (seekable) {
            CheckStructure(device, name, start, head);
        }
        const QSize announced = reader.size();
        qtSize = announced;
        if (announced.isValid() && TooLarge(announced)) {
            RefuseTooLarge(name, announced);
        }
        const std::int64_t pixels =
            announced.isValid() ? std::int64_t{announced.width()} * announced.height() : 0;
        const BusyCursor busy(pixels);
        // Only a BMP that gives fewer pixels than it has (cut short, run-length coded) needs
        // the decode into prefilled memory.
        if (seekable && head.startsWith("BM") && reader.format() == "bmp" && announced.isValid() &&
            !announced.isEmpty() &&
            (!platform::BmpUncompressed({reinterpret_cast<const std::uint8_t*>(head.constData()),
                                         static_cast<std::size_t>(head.size())}) ||
             platform::BmpMissingBytes(DeviceBytes(device, start)) > 0)) {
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
        if (!MemoryForDecode(header, qtSize)) {
            Refuse(name, QStringLiteral("内存不足，无法解码这张图片"));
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
