// The picture loader: reads a picture file into the Linux port's picture object (platform/soft),
// through Qt's image readers. Needs Qt Gui alone.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

#include "platform/common/picture_file.h"
#include "platform/soft/std_picture.h"

class QIODevice;

namespace picture_loader {

// The most that is read from a stream such as standard input: 8 bytes for each pixel of the
// largest picture (a 16-bit RGBA PNG stored without compression needs that much), and 64 MiB
// for everything else a file holds. 576 MiB.
inline constexpr std::int64_t kMaxStreamBytes =
    8 * platform::kMaxPicturePixels + (std::int64_t{64} << 20);

// Reads a BMP, JPEG or GIF file (of a GIF its first frame), or any other that Qt's image
// readers take, whatever its name says, with transparency where the file has it. A Qt resource
// path (":/...") serves as well. Its HIMETRIC size is the one that converts back to its own
// pixel size on this screen. Throws platform::Error, naming the file, when the file does not
// exist, is not a regular file (a folder, a FIFO, a device, a socket, directly or through a
// symbolic link: refused without waiting on it), cannot be read, holds no picture that can be
// decoded, or holds one too large to load; the last is found from the file's header, before
// any pixel memory is taken. So is what would take the decoder unbounded time or memory (a
// JPEG of far more scans than an encoder writes, a PNG chunk longer than the rest of the file),
// from the file's structure. Pixels that a BMP does not give are transparent black. While a large
// picture decodes, an application with a screen shows the busy cursor.
platform::StdPicturePtr LoadPicture(const QString& fileName);

// Decodes the picture that `device` (open for reading, seekable or not, whole) holds, as
// LoadPicture does a file's, with the same checks and the same errors; `name` stands for the
// source in their texts. Needs Qt Gui alone, no application object.
platform::StdPicturePtr ReadPicture(QIODevice& device, const QString& name);

// Reads a picture from a stream that may never end (a pipe, standard input): its first bytes
// must begin a picture that Qt's readers recognise, else it is refused before more is read;
// more than `maxBytes` is refused as soon as it is exceeded, having held at most that much.
// Then as ReadPicture.
platform::StdPicturePtr ReadPictureStream(QIODevice& stream, const QString& name,
                                          std::int64_t maxBytes = kMaxStreamBytes);

// The image that each of the three above makes its picture of, as Qt's reader decoded it, with
// the same checks and the same errors: in the reader's own format (grey, colour, with alpha or
// without), with the file's colour space and resolution, its orientation not applied.
QImage LoadImage(const QString& fileName);
QImage ReadImage(QIODevice& device, const QString& name);
QImage ReadImageStream(QIODevice& stream, const QString& name,
                       std::int64_t maxBytes = kMaxStreamBytes);

// A picture of at least this many pixels takes long enough to decode or to draw (a fifth of a
// second and more) that the busy cursor is shown meanwhile.
inline constexpr std::int64_t kBusyCursorPixels = std::int64_t{8} << 20;

// While it lives, the busy cursor for work on a picture of `pixels` pixels, when they are at
// least kBusyCursorPixels and the application has a screen to show it on. The cursor shows at
// once, without a return to the event loop.
class BusyCursor {
  public:
    explicit BusyCursor(std::int64_t pixels);
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    ~BusyCursor();

  private:
    bool shown_ = false;
};

}  // namespace picture_loader
