/*
 * Decodes a picture from a file or standard input and gathers what its bytes say beyond the
 * pixels: format, orientation and whether a JPEG stops early. The loader decodes first; then a
 * second reader looks only at the kept leading bytes. Standard input can be read just once, so its
 * bytes are recorded while the loader consumes them, whereas a file is opened again. Both ways
 * feed their bytes through the same marker-following state machine.
 */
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
    // Judged only once a read has met the end of input; if the loader stopped sooner, the bytes it
    // left unread might hold the end marker.
    bool CutShort() const { return ended_ && end_.CutShort(); }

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
            // Once the record is full this appends nothing, but the marker check still gets every
            // byte, since a JPEG's end may lie far beyond the kept part.
            recorded_.append(data, std::min<qint64>(got, kSourceBytes - recorded_.size()));
            end_.Feed(data, got);
            return got;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool atEnd() const override { return ended_; }

  private:
    QByteArray recorded_;
    JpegEnd end_;
    bool ended_ = false;
};

// The file's first bytes, up to kSourceBytes, and whether it is a JPEG cut short; nothing when
// it is no longer a regular file.
QByteArray Head(const QString& path, bool& cutShort) {
    cutShort = false;
    // O_NONBLOCK keeps the open from hanging if the path has become a pipe without a writer;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = open(picture_loader::NativeFileName(path).constData(),
                        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    QByteArray head;
    struct stat status {};
    // Asked of the open descriptor, so the file checked is the very one read, even if the path
    // changes meanwhile.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        JpegEnd end;
        QByteArray chunk(qsizetype{1} << 20, Qt::Uninitialized);
        while (true) {
            const ssize_t got = ::read(fd, chunk.data(), static_cast<std::size_t>(chunk.size()));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                // After a failed read the true end is unknown; a fresh JpegEnd reports false, so
                // the file is not called cut short. The bytes read so far are still returned.
                end = {};
                break;
            }
            if (got == 0) {
                break;
            }
            head.append(chunk.constData(), std::min<qint64>(got, kSourceBytes - head.size()));
            end.Feed(chunk.constData(), got);
            // A JPEG is read on to its end to look for the end marker, without the head growing
            // further.
            if (head.size() >= kSourceBytes && !head.startsWith("\xFF\xD8")) {
                break;  // not a JPEG: the head is all that is wanted
            }
        }
        cutShort = end.CutShort();
    }
    close(fd);
    return head;
}

}  // namespace

Source ReadSource(const QString& path) {
    Source source;
    bool cutShort = false;
    try {
        if (path == kStandardStream) {
            RecordedInput input;
            source.image = picture_loader::ReadImageStream(input, QStringLiteral("标准输入"));
            source.bytes = input.Recorded();
            cutShort = input.CutShort();
        } else {
            source.image = picture_loader::LoadImage(path);
            source.bytes = Head(path, cutShort);
        }
    } catch (const platform::Error& error) {
        // Only platform::Error becomes a Failure; other exceptions pass through unchanged.
        throw Failure{kInput, QString::fromUtf8(error.what())};
    }
    QBuffer buffer(&source.bytes);
    buffer.open(QIODevice::ReadOnly);
    const picture_loader::DecoderOutputHidden quiet;
    QImageReader reader(&buffer);
    // The buffer has no file name to go by, so the format must come from the bytes.
    reader.setDecideFormatFromContent(true);
    source.format = reader.format();
    source.orientation = reader.transformation();
    // JpegEnd takes anything that starts with 0xFF 0xD8 for a JPEG, so the reader must agree on
    // the format too.
    source.incomplete = source.format == "jpeg" && cutShort;
    return source;
}

QSize AnnouncedSize(const QString& path) {
    // Looking at standard input here would use up bytes that ReadSource() needs later.
    if (path == kStandardStream || !QFileInfo(path).isFile()) {
        return {};
    }
    const picture_loader::DecoderOutputHidden quiet;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

// State lives in the members between calls, so a marker may be split: 0xFF ending one piece and
// 0xD9 starting the next still count as the end.
void JpegEnd::Feed(const char* bytes, qint64 size) {
    for (qint64 i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (state_) {
            case State::Start:
                state_ = byte == 0xFF ? State::Start2 : State::NotJpeg;
                break;
            case State::Start2:
                state_ = byte == 0xD8 ? State::Data : State::NotJpeg;
                break;
            case State::NotJpeg:
            case State::Ended:
                return;
            case State::Data:  // between segments, or the coded data of a scan
                if (byte == 0xFF) {
                    state_ = State::Marker;
                }
                break;
            case State::Marker:
                // Fill bytes; in coded data 0xFF 0x00 is a data byte and 0xD0 to 0xD7 restart
                // markers; 0x01 stands alone.
                if (byte == 0xFF) {
                    break;
                }
                if (byte == 0xD9) {
                    state_ = State::Ended;
                    return;
                }
                state_ = byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7) || byte == 0x01
                             ? State::Data
                             : State::Length1;
                break;
            case State::Length1:
                length_ = byte;
                state_ = State::Length2;
                break;
            case State::Length2: {
                const unsigned length = length_ << 8 | byte;
                // High byte first, and the length counts its own two bytes: 0x00 0x10 is 16,
                // leaving 14 to skip. Without the test, a length below 2 would wrap round to a
                // huge unsigned number.
                skip_ = length > 2 ? length - 2 : 0;
                state_ = skip_ > 0 ? State::Segment : State::Data;
                break;
            }
            case State::Segment: {
                // The segment's bytes (a scan's data follows its header).
                const qint64 taken = std::min(skip_, size - i);
                skip_ -= taken;
                // One less than taken, as the loop's own step adds the last. With 14 to skip and 5
                // bytes left in the piece, 9 remain for the next call. Jumping over the contents
                // keeps an end marker inside a segment, such as that of an embedded thumbnail,
                // from passing for the picture's own.
                i += taken - 1;
                if (skip_ == 0) {
                    state_ = State::Data;
                }
                break;
            }
        }
    }
}

}  // namespace cli
