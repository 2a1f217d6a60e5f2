// A picture as the tool reads it: its decoded image, and what the file says around the pixels.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QString>

namespace cli {

struct Source {
    QImage image;  // as decoded, the orientation not applied
    // The file's first bytes (up to kSourceBytes), for its metadata.
    QByteArray bytes;
    QByteArray format;  // the reader's name of the file's format: "jpeg", "png", …
    // How the pixels must be turned to look as they should (the EXIF orientation).
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;
    bool incomplete = false;  // a JPEG whose data ends before the picture does
};

// How much of a file is kept for its metadata: the EXIF block and colour profile of a JPEG, the
// colour profile of a PNG lie before its pixels.
inline constexpr qint64 kSourceBytes = qint64{4} << 20;

// Reads a file, or standard input for "-", with the window's picture loader. Throws
// cli::Failure (kInput).
Source ReadSource(const QString& path);

// The pixels' width and height from the file's header, without decoding; an empty size when the
// header does not say.
QSize AnnouncedSize(const QString& path);

// Follows a JPEG's markers through its bytes, given in pieces of any size, to tell whether it
// ends before its end-of-picture marker: the decoder then fills the rest of the picture itself.
class JpegEnd {
  public:
    void Feed(const char* bytes, qint64 size);
    // True once the bytes fed begin a JPEG and end before the picture does.
    bool CutShort() const {
        return state_ != State::Start && state_ != State::Start2 && state_ != State::NotJpeg &&
               state_ != State::Ended;
    }

  private:
    enum class State { Start, Start2, NotJpeg, Data, Marker, Length1, Length2, Segment, Ended };
    State state_ = State::Start;
    unsigned length_ = 0;  // the segment's length, its first byte
    qint64 skip_ = 0;      // of the segment under way
};

}  // namespace cli
