// Picture objects: a decoded picture with its size in HIMETRIC (hundredths of a millimetre,
// 2540 to the inch), which renders itself into a device context.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gdi.h"

namespace platform {

struct RECTL {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// What code that draws a picture may ask of it.
class IPictureDisp {
  public:
    virtual ~IPictureDisp() = default;

    // The picture's size in HIMETRIC.
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;

    // Draws the source rectangle (xSrc, ySrc, cxSrc, cySrc), in HIMETRIC with y counted upwards
    // from the picture's bottom edge, scaled to the destination rectangle (x, y, cx, cy) in
    // pixels of the bitmap selected into `hdc`. So ySrc = Height() with cySrc = -Height()
    // draws the picture upright, and ySrc = 0 with cySrc = Height() upside down.
    // `prcWBounds` matters for metafiles only and may be null.
    virtual void Render(HDC hdc, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                        std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc,
                        std::int32_t cySrc, const RECTL* prcWBounds) const = 0;
};

// A picture held as 32-bit pixels: blue, green, red and alpha (0 transparent, 255 opaque, not
// premultiplied), rows top-down without padding.
//
// Render scales by the nearest source pixel (at 1 : 1 it is an exact copy), draws only what
// the picture covers, clips to the destination bitmap (24 or 32 bits a pixel; the fourth byte
// of a 32-bit pixel is left alone), leaves the destination as it was under transparent pixels
// and blends it under partly transparent ones. An empty destination extent draws nothing.
// Throws platform::Error for a device context that holds no bitmap it can draw into.
class StdPicture final : public IPictureDisp {
  public:
    // The empty picture: 0 x 0, draws nothing.
    StdPicture() = default;
    // Throws platform::Error when `bgra` does not hold pixelWidth * pixelHeight pixels or a
    // picture with pixels has no positive HIMETRIC size.
    StdPicture(std::int32_t pixelWidth, std::int32_t pixelHeight, std::vector<std::uint8_t> bgra,
               std::int32_t himetricWidth, std::int32_t himetricHeight);
    // The same over pixels that `owner` keeps alive and that nothing changes while it does (a
    // decoded image's own memory, so that the picture needs no copy of it).
    StdPicture(std::int32_t pixelWidth, std::int32_t pixelHeight,
               std::span<const std::uint8_t> bgra, std::shared_ptr<const void> owner,
               std::int32_t himetricWidth, std::int32_t himetricHeight);

    std::int32_t Width() const override { return himetricWidth_; }
    std::int32_t Height() const override { return himetricHeight_; }
    void Render(HDC hdc, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc, std::int32_t cySrc,
                const RECTL* prcWBounds) const override;

    std::int32_t PixelWidth() const { return pixelWidth_; }
    std::int32_t PixelHeight() const { return pixelHeight_; }
    // 4 * PixelWidth() bytes a row.
    std::span<const std::uint8_t> Bgra() const { return bgra_; }

  private:
    void CheckSizes() const;

    std::int32_t pixelWidth_ = 0;
    std::int32_t pixelHeight_ = 0;
    std::shared_ptr<const void> owner_;
    std::span<const std::uint8_t> bgra_;
    std::int32_t himetricWidth_ = 0;
    std::int32_t himetricHeight_ = 0;
};

using StdPicturePtr = std::shared_ptr<const StdPicture>;

// The HIMETRIC length of `pixels` screen pixels at `twipsPerPixel`, rounded to nearest: the
// length that converts back to the same number of pixels. In 64 bits; the caller decides
// whether it fits a picture's 32-bit size.
std::int64_t PixelsToHimetric(std::int64_t pixels, float twipsPerPixel);

}  // namespace platform
