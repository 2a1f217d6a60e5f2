/*
 * Drives one run from raw bytes to a blurred picture: the bytes are decoded as a picture, moved
 * into an image buffer, blurred in place and drawn into a 32-bit bitmap, which is then compared
 * with the buffer. Bytes the reader refuses and pictures above the pixel limit end the run early
 * with an outcome of their own. A broken expectation after that point aborts the process, so it
 * cannot pass for an ordinary result.
 */
#include "fuzz/load_and_blur.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "forms/load_picture.h"
#include "image/cimage.h"
#include "platform/error.h"
#include "platform/gdi.h"

namespace fuzzing {
namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "load-and-blur: %s\n", what);
    std::abort();
}

// Reads a radius from the input itself, counted back from its end. The size test comes first
// because the unsigned subtraction would wrap on a shorter input; a one-byte input thus sets
// radiusX and leaves radiusY at the default.
std::int32_t RadiusFrom(std::span<const std::uint8_t> file, std::size_t fromEnd) {
    if (file.size() < fromEnd) {
        return Cimage::kDefaultRadius;
    }
    // The byte is taken as signed, so radii run from -128 to 127: 0x05 gives 5 and 0xFF gives -1.
    // Zero and negative radii therefore reach the blur as well.
    return static_cast<std::int8_t>(file[file.size() - fromEnd]);
}

// A 32-bit top-down DIB section in a memory device context of its own, like a picture box's
// persistent image.
class Bitmap32 {
  public:
    Bitmap32(std::int32_t width, std::int32_t height) {
        dc_ = platform::CreateCompatibleDC(0);
        platform::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(platform::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = platform::BI_RGB;
        void* bits = nullptr;
        bitmap_ = platform::CreateDIBSection(dc_, &info, platform::DIB_RGB_COLORS, &bits, 0, 0);
        if (bitmap_ != 0) {
            old_ = platform::SelectObject(dc_, bitmap_);
        }
    }
    Bitmap32(const Bitmap32&) = delete;
    Bitmap32& operator=(const Bitmap32&) = delete;
    ~Bitmap32() {
        // GDI does not delete a bitmap while a device context holds it, so the earlier object goes
        // back in first.
        if (bitmap_ != 0) {
            platform::SelectObject(dc_, old_);
        }
        platform::DeleteDC(dc_);
        platform::DeleteObject(bitmap_);
    }

    bool Created() const { return bitmap_ != 0; }
    platform::HDC Dc() const { return dc_; }

  private:
    platform::HDC dc_ = 0;
    platform::HBITMAP bitmap_ = 0;
    platform::HGDIOBJ old_ = 0;
};

// Compares colour bytes only: pixel x starts at byte 3 * x in the buffer and 4 * x in the copy, so
// x = 2 compares bytes 6..8 with 8..10. The fourth byte of the copy is ignored.
bool CopyMatches(const Cimage& image, const Bitmap32& copy) {
    platform::BitmapView view;
    if (!platform::SelectedBitmap(copy.Dc(), view)) {
        return false;
    }
    const auto pixels = image.Pixels();
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* from = pixels.data() + static_cast<std::size_t>(y) * image.Stride();
        const std::uint8_t* to = view.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            if (std::memcmp(from + 3 * x, to + 4 * x, 3) != 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

LoadAndBlurOutcome LoadAndBlur(std::span<const std::uint8_t> file, std::int64_t maxPixelsToBlur) {
    // fromRawData does not copy, so the caller's bytes must outlive the buffer that reads them.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                               static_cast<qsizetype>(file.size()));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    platform::StdPicturePtr picture;
    try {
        picture = forms::ReadPicture(device, QStringLiteral("fuzz-input"));
    } catch (const platform::Error&) {
        return LoadAndBlurOutcome::Refused;
    }

    // Widened before multiplying: 65536 by 65536 pixels would overflow 32 bits.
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

    const Bitmap32 copy(image.Width(), image.Height());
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

}  // namespace fuzzing
