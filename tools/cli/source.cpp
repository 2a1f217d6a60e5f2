#include "tools/cli/source.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/qt/decoder_messages.h"
#include "platform/qt/file_names.h"
#include "platform/qt/picture_loader.h"
#include "tools/cli/arguments.h"
#include "tools/cli/failure.h"

namespace cli {
namespace {

// Standard input as the loader reads it, the bytes it hands over kept (up to kSourceBytes) for
// the picture's metadata.
class RecordedInput final : public QIODevice {
  public:
    RecordedInput() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    const QByteArray& Recorded() const { return recorded_; }
    bool Whole() const { return ended_ && whole_; }

  protected:
    qint64 readData(char* data, qint64 size) override {
        while (true) {
            const ssize_t got = ::read(STDIN_FILENO, data, static_cast<std::size_t>(size));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                return -1;
            }
            ended_ = got == 0;
            const qint64 room = kSourceBytes - recorded_.size();
            whole_ = whole_ && got <= room;
            recorded_.append(data, std::min<qint64>(got, room));
            return got;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool atEnd() const override { return ended_; }

  private:
    QByteArray recorded_;
    bool ended_ = false;
    bool whole_ = true;
};

// The file's first bytes, up to kSourceBytes; none when it is no longer a regular file.
QByteArray Head(const QString& path, bool& whole) {
    whole = false;
    const int fd = open(picture_loader::NativeFileName(path).constData(),
                        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    QByteArray bytes;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        bytes.resize(static_cast<qsizetype>(std::min<qint64>(status.st_size, kSourceBytes)));
        qsizetype held = 0;
        while (held < bytes.size()) {
            const ssize_t got =
                ::read(fd, bytes.data() + held, static_cast<std::size_t>(bytes.size() - held));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            held += got;
        }
        bytes.resize(held);
        whole = held == status.st_size;
    }
    close(fd);
    return bytes;
}

}  // namespace

Source ReadSource(const QString& path) {
    Source source;
    bool whole = false;
    try {
        if (path == kStandardStream) {
            RecordedInput input;
            source.image = picture_loader::ReadImageStream(input, QStringLiteral("标准输入"));
            source.bytes = input.Recorded();
            whole = input.Whole();
        } else {
            source.image = picture_loader::LoadImage(path);
            source.bytes = Head(path, whole);
        }
    } catch (const platform::Error& error) {
        throw Failure{kInput, QString::fromUtf8(error.what())};
    }
    QBuffer buffer(&source.bytes);
    buffer.open(QIODevice::ReadOnly);
    const picture_loader::DecoderOutputHidden quiet;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    source.format = reader.format();
    source.orientation = reader.transformation();
    source.incomplete = whole && source.format == "jpeg" && JpegCutShort(source.bytes);
    return source;
}

QSize AnnouncedSize(const QString& path) {
    if (path == kStandardStream || !QFileInfo(path).isFile()) {
        return {};
    }
    const picture_loader::DecoderOutputHidden quiet;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

bool JpegCutShort(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) {
        return false;
    }
    qsizetype at = 2;
    while (at < size) {
        if (data[at] != 0xFF) {
            ++at;  // coded data of a scan
            continue;
        }
        while (at < size && data[at] == 0xFF) {
            ++at;  // fill bytes
        }
        if (at == size) {
            break;
        }
        const unsigned char marker = data[at++];
        if (marker == 0xD9) {
            return false;  // the end of the picture
        }
        // In coded data 0xFF 0x00 is a data byte and 0xD0 to 0xD7 are restart markers; 0x01
        // stands alone.
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            continue;
        }
        if (at + 2 > size) {
            break;
        }
        at += (data[at] << 8 | data[at + 1]);  // a segment; a scan's data follows its header
    }
    return true;
}

}  // namespace cli
