// Picture objects: a decoded picture with its size in HIMETRIC (hundredths of a millimetre,
// 2540 to the inch), which renders itself into a device context. Each platform has its own
// (platform/soft/std_picture.h).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi.h"
#include "platform/units.h"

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

// Pictures are shared: the picture box holds one, the image buffer imports from it.
using PicturePtr = std::shared_ptr<const IPictureDisp>;

}  // namespace platform
