/*
 * Takes one input's bytes through loading, import, blur and copy-out, and aborts the process when
 * a step after loading breaks its promise. The bytes serve twice: as the picture file, and through
 * their last two bytes as the blur radii, so one input fixes the whole round. A picture the loader
 * refuses, or one above the pixel limit, ends the round early with its own outcome. Otherwise the
 * blurred buffer is drawn into a 32-bit bitmap and compared with it pixel by pixel.
 */
#include "tools/load_and_blur/load_and_blur.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/cimage.h"
#include "platform/common/memory_bitmap.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/qt/picture_loader.h"

namespace load_and_blur {
namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "load-and-blur: %s\n", what);
    std::abort();
}

// The byte is read as signed, so 0x14 gives 20 and 0xFF gives -1: negative radii reach the blur
// too. With a one-byte file, `fromEnd` 1 finds a byte and 2 yields the omitted radius.
std::int32_t RadiusFrom(std::span<const std::uint8_t> file, std::size_t fromEnd) {
    if (file.size() < fromEnd) {
        return Cimage::kOmittedRadius;
    }
    return static_cast<std::int8_t>(file[file.size() - fromEnd]);
}

bool CopyMatches(const Cimage& image, const platform::MemoryBitmap& copy) {
    const platform::BitmapView& view = copy.View();
    const auto pixels = image.Pixels();
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* from = pixels.data() + static_cast<std::size_t>(y) * image.Stride();
        const std::uint8_t* to = view.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            // Three bytes a pixel in the buffer, four in the bitmap: pixel 5 is compared at
            // offsets 15 and 20. The bitmap's fourth byte and any padding at a row's end are left
            // out.
            if (std::memcmp(from + 3 * x, to + 4 * x, 3) != 0) {
                return false;
            }
        }
    }
    return true;
}

// The bytes as a pipe gives them: no seeking, and at most a few kilobytes a read.
class Stream final : public QIODevice {
  public:
    explicit Stream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        // The base class adds what it has already buffered but not yet handed out.
        return static_cast<qint64>(bytes_.size() - at_) + QIODevice::bytesAvailable();
    }

  protected:
    qint64 readData(char* data, qint64 size) override {
        constexpr qint64 kPipeChunk = 4096;
        const auto n = static_cast<std::size_t>(
            std::min({size, kPipeChunk, static_cast<qint64>(bytes_.size() - at_)}));
        if (n > 0) {
            std::memcpy(data, bytes_.data() + at_, n);
        }
        at_ += n;
        return static_cast<qint64>(n);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

platform::StdPicturePtr Read(std::span<const std::uint8_t> file, Source source) {
    if (source == Source::Stream) {
        Stream stream(file);
        return picture_loader::ReadPictureStream(stream, QStringLiteral("fuzz-input"));
    }
    // Wraps the caller's bytes without copying them, so `file` must stay alive until the read
    // returns.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                               static_cast<qsizetype>(file.size()));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return picture_loader::ReadPicture(device, QStringLiteral("fuzz-input"));
}

}  // namespace

LoadAndBlurOutcome LoadAndBlur(std::span<const std::uint8_t> file, std::int64_t maxPixelsToBlur,
                               Source source) {
    platform::StdPicturePtr picture;
    try {
        picture = Read(file, source);
    } catch (const platform::Error&) {
        return LoadAndBlurOutcome::Refused;
    }

    // Widened before multiplying: 65536 × 65536 would overflow a 32-bit int.
    if (std::int64_t{picture->PixelWidth()} * picture->PixelHeight() > maxPixelsToBlur) {
        return LoadAndBlurOutcome::LoadedOnly;
    }

    Cimage image;
    image.LoadPictureFromStdPicture(picture.get());
    if (image.Width() != picture->PixelWidth() || image.Height() != picture->PixelHeight()) {
        Fail("the image buffer does not have the loaded picture's size");
    }
    std::int32_t radiusX = RadiusFrom(file, 1);
    std::int32_t radiusY = RadiusFrom(file, 2);
    image.Quorblend(radiusX, radiusY);

    // A 32-bit bitmap like a picture box's persistent image.
    const platform::MemoryBitmap copy(image.Width(), image.Height(), 32);
    if (!copy.Created()) {
        Fail("no bitmap for the copy of a picture that the image buffer holds");
    }
    if (!image.OutPut(copy.Dc())) {
        Fail("OutPut failed");
    }
    if (!CopyMatches(image, copy)) {
        Fail("the copy differs from the blurred buffer");
    }
    return LoadAndBlurOutcome::Blurred;
}

}  // namespace load_and_blur
