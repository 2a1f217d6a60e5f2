// What a picture file holds besides its pixels that the tool carries over to the file it writes:
// the colour profile, and from a JPEG to a JPEG the EXIF block (camera, date, place). Read and
// written with Exiv2.
#pragma once

#include <QByteArray>
#include <QSize>

#include <memory>

namespace cli {

struct ExifBlock;

struct Metadata {
    QByteArray profile;                     // an ICC profile, or empty
    std::shared_ptr<const ExifBlock> exif;  // a JPEG's EXIF block, or null
};

// The metadata of a file from its bytes (its start is enough); none where there is none or
// where it cannot be read.
Metadata ReadMetadata(const QByteArray& bytes);

// True when `profile` describes pixels of that many bytes: grey for 1, colour for 3 or 4.
bool ProfileFits(const QByteArray& profile, int bytesPerPixel);

// The formats that AddMetadata writes into.
bool HoldsMetadata(const QByteArray& format);

// Writes into `file`, a JPEG or PNG just encoded, the profile (when not empty) and, into a JPEG,
// the EXIF block (when not null): its orientation reset to upright when `oriented` (the pixels
// were turned), its thumbnail dropped (it shows the picture unblurred), its pixel size made
// `size`. False, with `file` as it was, when the metadata cannot be written.
bool AddMetadata(QByteArray& file, const QByteArray& profile, const ExifBlock* exif, bool oriented,
                 QSize size);

}  // namespace cli
