#include "picture_loader/picture_loader.h"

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
#include "platform/screen_metrics.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORBLEND_SANITIZER_REPORTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define QUORBLEND_SANITIZER_REPORTS 1
#endif
#endif
#ifdef QUORBLEND_SANITIZER_REPORTS
#include <sanitizer/common_interface_defs.h>
#endif

namespace picture_loader {
namespace {

// QImage::Format_ARGB32 keeps each pixel as one 32-bit word 0xAARRGGBB, which is the byte
// order blue, green, red, alpha of a picture object on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

// What a stream's first bytes must show: enough for every header that Qt's readers recognise
// a format by.
constexpr qsizetype kRecognitionBytes = 4096;

std::atomic<bool> decoderMessagesHidden{false};
QtMessageHandler shownMessages = nullptr;

void DropDecoderMessages(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (context.category != nullptr &&
        std::strncmp(context.category, "qt.gui.imageio", std::strlen("qt.gui.imageio")) == 0) {
        return;
    }
    shownMessages(type, context, message);
}

// While it lives, standard error goes nowhere: libpng reports a damaged file there itself,
// not through Qt. A sanitizer's report still reaches the real standard error.
class DecoderOutputHidden {
  public:
    DecoderOutputHidden() {
        if (!decoderMessagesHidden.load()) {
            return;
        }
        std::fflush(stderr);
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) {
            if (null >= 0) {
                close(null);
            }
            if (saved_ >= 0) {
                close(saved_);
            }
            saved_ = -1;
            return;
        }
        close(null);
#ifdef QUORBLEND_SANITIZER_REPORTS
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(saved_)));
#endif
    }
    DecoderOutputHidden(const DecoderOutputHidden&) = delete;
    DecoderOutputHidden& operator=(const DecoderOutputHidden&) = delete;
    ~DecoderOutputHidden() {
        if (saved_ < 0) {
            return;
        }
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
#ifdef QUORBLEND_SANITIZER_REPORTS
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(2)));
#endif
    }

  private:
    int saved_ = -1;
};

[[noreturn]] void Refuse(const QString& fileName, const QString& why) {
    const QString text = QStringLiteral("无法载入图片“%1”：%2")
                             .arg(Printable(QDir::toNativeSeparators(fileName)), why);
    throw platform::Error(text.toStdString());
}

bool TooLarge(QSize size) {
    return std::int64_t{size.width()} * size.height() > kMaxPicturePixels;
}

[[noreturn]] void RefuseTooLarge(const QString& fileName, std::int64_t width, std::int64_t height) {
    Refuse(fileName,
           QStringLiteral("图片太大（%1 × %2 像素），超出了可载入的大小").arg(width).arg(height));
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

// The size that a GIF's, a BMP's or a PNG's header gives, read here because Qt's readers
// refuse some large ones (a GIF over Qt's allocation limit, a BMP over 16384 pixels a side)
// as if they were damaged. (-1, -1) when the header is none of these or says nothing certain.
struct HeaderSize {
    std::int64_t width = -1;
    std::int64_t height = -1;
};

HeaderSize SizeFromHeader(const QByteArray& head) {
    if (head.size() >= 10 && (head.startsWith("GIF87a") || head.startsWith("GIF89a"))) {
        const std::uint32_t width = Little(head, 6, 2);
        const std::uint32_t height = Little(head, 8, 2);
        if (width == 0 || height == 0) {
            return {};  // the images' own sizes decide
        }
        return {width, height};
    }
    if (head.size() >= 26 && head.startsWith("BM")) {
        const std::uint32_t headerSize = Little(head, 14, 4);
        if (headerSize == 12) {
            return {Little(head, 18, 2), Little(head, 20, 2)};
        }
        if (headerSize >= 40) {
            const auto width = static_cast<std::int32_t>(Little(head, 18, 4));
            const auto height = static_cast<std::int32_t>(Little(head, 22, 4));
            if (width > 0 && height != 0 && height != std::numeric_limits<std::int32_t>::min()) {
                return {width, height < 0 ? -std::int64_t{height} : height};
            }
        }
        return {};
    }
    if (head.size() >= 24 && head.startsWith("\x89PNG\r\n\x1a\n") && head.mid(12, 4) == "IHDR") {
        return {Big(head, 16), Big(head, 20)};
    }
    return {};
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

platform::StdPicturePtr LoadPicture(const QString& fileName) {
    if (fileName.isEmpty()) {
        Refuse(fileName, QStringLiteral("文件不存在"));
    }
    if (fileName.startsWith(QLatin1Char(':'))) {  // a Qt resource
        QFile resource(fileName);
        if (!resource.open(QIODevice::ReadOnly)) {
            Refuse(fileName, QStringLiteral("文件不存在"));
        }
        return ReadPicture(resource, fileName);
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
    return ReadPicture(file, fileName);
}

platform::StdPicturePtr ReadPicture(QIODevice& device, const QString& name) {
    // Qt's own guard for readers that take memory before they know the size.
    QImageReader::setAllocationLimit(static_cast<int>(kMaxPictureBytes / (1024 * 1024)));
    const HeaderSize header = SizeFromHeader(device.peek(32));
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
        // Each side first: the product of two 32-bit sides may not fit in 64 bits.
        if (header.width > 0 &&
            (header.width > kMaxPicturePixels || header.height > kMaxPicturePixels ||
             header.width * header.height > kMaxPicturePixels)) {
            RefuseTooLarge(name, header.width, header.height);
        }
        const QSize announced = reader.size();
        if (announced.isValid() && TooLarge(announced)) {
            RefuseTooLarge(name, announced);
        }
        const BusyCursor busy(
            announced.isValid() ? std::int64_t{announced.width()} * announced.height() : 0);
        image = reader.read();
        error = reader.error();
    }
    if (image.isNull()) {
        if (error == QImageReader::DeviceError) {
            Refuse(name, QStringLiteral("读取文件时出错"));
        }
        Refuse(name, QStringLiteral("图片数据已损坏，或用了不受支持的编码，无法解码"));
    }
    if (TooLarge(image.size())) {
        RefuseTooLarge(name, image.size());
    }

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

platform::StdPicturePtr ReadPictureStream(QIODevice& stream, const QString& name,
                                          std::int64_t maxBytes) {
    QByteArray bytes;
    if (!ReadUpTo(stream, bytes, std::min<std::int64_t>(kRecognitionBytes, maxBytes + 1))) {
        Refuse(name, QStringLiteral("读取时出错"));
    }
    {
        QBuffer head(&bytes);
        head.open(QIODevice::ReadOnly);
        QImageReader reader(&head);
        reader.setDecideFormatFromContent(true);
        DecoderOutputHidden quiet;
        if (bytes.isEmpty() || !reader.canRead()) {
            Refuse(name, QStringLiteral("开头不是可识别的图片，没有再读下去"));
        }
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
    return ReadPicture(buffer, name);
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

QString FileNameFromNative(const QByteArray& native) {
    QString name;
    name.reserve(native.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(native.constData());
    const qsizetype size = native.size();
    qsizetype i = 0;
    while (i < size) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            name.append(QChar(lead));
            ++i;
            continue;
        }
        // The length of the sequence and the least code point it may stand for.
        int length = 0;
        char32_t least = 0;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, least = 0x80, code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, least = 0x800, code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, least = 0x10000, code = lead & 0x07;
        }
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            code = code << 6 | (bytes[i + k] & 0x3F);
        }
        valid = valid && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            name.append(QChar(static_cast<char16_t>(0xDC00 + lead)));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            name.append(QChar(QChar::highSurrogate(code)));
            name.append(QChar(QChar::lowSurrogate(code)));
        } else {
            name.append(QChar(static_cast<char16_t>(code)));
        }
        i += length;
    }
    return name;
}

QByteArray NativeFileName(const QString& name) {
    QByteArray native;
    native.reserve(name.size());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && name[i + 1].isLowSurrogate()) {
            native.append(QStringView(name).mid(i, 2).toUtf8());
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            native.append(static_cast<char>(unit - 0xDC00));
        } else {
            native.append(QStringView(name).mid(i, 1).toUtf8());
        }
    }
    return native;
}

QString Printable(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        const bool pair =
            QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate();
        if (pair) {
            shown.append(text[i]).append(text[i + 1]);
            ++i;
            continue;
        }
        switch (unit) {
            case u'\n':
                shown.append(QLatin1String("\\n"));
                continue;
            case u'\t':
                shown.append(QLatin1String("\\t"));
                continue;
            case u'\r':
                shown.append(QLatin1String("\\r"));
                continue;
            case 0x1B:
                shown.append(QLatin1String("\\e"));
                continue;
            default:
                break;
        }
        if (unit < 0x20 || unit == 0x7F) {
            shown.append(QStringLiteral("\\x%1").arg(unsigned{unit}, 2, 16, QLatin1Char('0')));
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            shown.append(
                QStringLiteral("\\x%1").arg(unsigned{unit} - 0xDC00, 2, 16, QLatin1Char('0')));
        } else if ((unit >= 0x80 && unit <= 0x9F) || QChar::isSurrogate(unit) || unit == 0x2028 ||
                   unit == 0x2029 || (unit >= 0x202A && unit <= 0x202E) ||
                   (unit >= 0x2066 && unit <= 0x2069)) {
            // C1 controls, a lone surrogate, line and paragraph separators, and the marks that
            // reverse the direction of the text after them.
            shown.append(QStringLiteral("\\u%1").arg(unsigned{unit}, 4, 16, QLatin1Char('0')));
        } else {
            shown.append(text[i]);
        }
    }
    return shown;
}

void HideDecoderMessages() {
    const char* shown = std::getenv("QUORBLEND_DECODER_MESSAGES");
    if (shown != nullptr && std::strcmp(shown, "1") == 0) {
        return;
    }
    if (!decoderMessagesHidden.exchange(true)) {
        shownMessages = qInstallMessageHandler(DropDecoderMessages);
    }
}

}  // namespace picture_loader
