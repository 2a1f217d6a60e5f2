// The picture object of the Linux port, and the Windows tests' pixel picture: decoded pixels
// kept in memory, drawn into the bitmaps of either GDI.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gdi.h"
#include "platform/picture.h"

namespace platform {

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

}  // namespace platform
