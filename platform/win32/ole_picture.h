// The system's picture object on Windows: a picture file decoded by OleLoadPicture, drawn by
// IPicture::Render, with its size as IPicture reports it, in HIMETRIC.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/picture.h"

namespace platform::win32 {

class OlePicture final : public IPictureDisp {
  public:
    // Decodes a BMP, JPEG, GIF (its first frame), ICO, WMF or EMF file's bytes. Throws
    // platform::Error, its text saying why in Chinese, when they hold no picture the system
    // can decode.
    static std::shared_ptr<const OlePicture> Load(std::span<const std::uint8_t> bytes);

    ~OlePicture() override;
    OlePicture(const OlePicture&) = delete;
    OlePicture& operator=(const OlePicture&) = delete;

    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }
    // IPicture::Render into `hdc`, as the system does it, with the device context's stretch
    // mode set to COLORONCOLOR for the call (whole pixels, no blending of neighbours), so that
    // a picture drawn smaller or larger is made of its own pixels. Throws platform::Error when
    // the system refuses.
    void Render(HDC hdc, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc, std::int32_t cySrc,
                const RECTL* prcWBounds) const override;

    // The picture's type as IPicture names it (PICTYPE_BITMAP, PICTYPE_ICON, ...).
    std::int16_t Type() const;

  private:
    struct Object;
    explicit OlePicture(Object* object, std::int32_t width, std::int32_t height);

    Object* object_;  // the IPicture, one reference held
    std::int32_t width_;
    std::int32_t height_;
};

// COM on the calling thread, for as long as the thread runs (OleLoadPicture decodes through
// COM objects); harmless to call again.
void EnsureComOnThisThread();

}  // namespace platform::win32
