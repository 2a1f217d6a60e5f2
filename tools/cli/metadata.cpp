/*
 * Lifts the colour profile and EXIF data out of one encoded picture and puts them into another,
 * all in memory. ReadMetadata fills a Metadata from the source's bytes, and AddMetadata rebuilds
 * an encoded output with those two parts. Both hold one process-wide lock while they use Exiv2,
 * and turn its exceptions into an empty result or false. AddMetadata calls neither ProfileFits nor
 * HoldsMetadata, so whether a profile suits the pixels is for its caller to ask.
 */
#include "tools/cli/metadata.h"

#include <exiv2/exiv2.hpp>

#include <exception>
#include <mutex>

namespace cli {

// Defined here alone, so that code including the header needs nothing of Exiv2.
struct ExifBlock {
    Exiv2::ExifData data;
};

namespace {

// Exiv2 is used from one thread at a time, and says nothing on standard error.
std::mutex& Exiv2Lock() {
    static std::mutex lock;
    static std::once_flag quiet;
    // Every caller gets the mutex through this function, so the muting is done before its first
    // Exiv2 call.
    std::call_once(quiet, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
    return lock;
}

const Exiv2::byte* Bytes(const QByteArray& bytes) {
    return reinterpret_cast<const Exiv2::byte*>(bytes.constData());
}

}  // namespace

Metadata ReadMetadata(const QByteArray& bytes) {
    Metadata metadata;
    if (bytes.isEmpty()) {
        return metadata;
    }
    const std::lock_guard lock(Exiv2Lock());
    try {
        auto image = Exiv2::ImageFactory::open(Bytes(bytes), static_cast<long>(bytes.size()));
        if (image.get() == nullptr) {
            return metadata;
        }
        image->readMetadata();
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* profile = image->iccProfile();
            // A deep copy, since the profile's memory belongs to `image`, which ends with this
            // function.
            metadata.profile = QByteArray(reinterpret_cast<const char*>(profile->pData_),
                                          static_cast<qsizetype>(profile->size_));
        }
        if (image->imageType() == Exiv2::ImageType::jpeg && !image->exifData().empty()) {
            auto exif = std::make_shared<ExifBlock>();
            exif->data = image->exifData();
            metadata.exif = std::move(exif);
        }
    } catch (const std::exception&) {
        return {};  // metadata that cannot be read is left behind, the pixels are not
    }
    return metadata;
}

bool ProfileFits(const QByteArray& profile, int bytesPerPixel) {
    // The profile's header names the colour space of the data at bytes 16 to 19.
    if (profile.size() < 128) {
        return false;
    }
    const QByteArray space = profile.mid(16, 4);
    // The name is padded to four characters: 3 or 4 bytes a pixel need "RGB " with its space, and
    // a "GRAY" profile fits only 1.
    return bytesPerPixel == 1 ? space == "GRAY" : space == "RGB ";
}

bool HoldsMetadata(const QByteArray& format) {
    // The match is exact: "JPG" gives false.
    return format == "jpg" || format == "jpeg" || format == "png";
}

bool AddMetadata(QByteArray& file, const QByteArray& profile, const ExifBlock* exif, bool oriented,
                 QSize size) {
    const std::lock_guard lock(Exiv2Lock());
    try {
        auto image = Exiv2::ImageFactory::open(Bytes(file), static_cast<long>(file.size()));
        if (image.get() == nullptr) {
            return false;
        }
        image->readMetadata();
        if (!profile.isEmpty()) {
            Exiv2::DataBuf buffer(Bytes(profile), static_cast<long>(profile.size()));
            image->setIccProfile(buffer, true);
        }
        if (exif != nullptr && image->imageType() == Exiv2::ImageType::jpeg) {
            // Edited as a copy, so the caller's block stays unchanged for other outputs.
            Exiv2::ExifData data = exif->data;
            Exiv2::ExifThumb(data).erase();
            if (oriented && data.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != data.end()) {
                data["Exif.Image.Orientation"] = std::uint16_t{1};
            }
            for (const auto& [key, value] :
                 {std::pair{"Exif.Photo.PixelXDimension", size.width()},
                  std::pair{"Exif.Photo.PixelYDimension", size.height()}}) {
                // Looked up first because operator[] would add a missing tag.
                if (data.findKey(Exiv2::ExifKey(key)) != data.end()) {
                    data[key] = static_cast<std::uint32_t>(value);
                }
            }
            image->setExifData(data);
        }
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0) {
            return false;
        }
        const Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
        io.close();
        if (written.size_ <= 0) {
            return false;
        }
        // `file` is assigned only here, after the last step that can return false.
        file = QByteArray(reinterpret_cast<const char*>(written.pData_),
                          static_cast<qsizetype>(written.size_));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace cli
