#include "platform/soft/std_picture.h"

#include <algorithm>
#include <string>

#include "platform/common/bitmap_view.h"
#include "platform/error.h"
#include "platform/soft/pixel_rows.h"
#include "platform/wide_int.h"

namespace platform {
namespace {

// Products of 32-bit coordinates, extents and sizes need up to 96 bits.
using Wide = Int128;

Wide FloorDiv(Wide n, Wide d) {
    Wide q = n / d;
    if (n % d != 0 && ((n < 0) != (d < 0))) {
        --q;
    }
    return q;
}

// For each destination pixel of [first, last) the source pixel whose centre-sampled position
// it takes, or -1 where the source rectangle reaches beyond the picture. The destination pixel
// at offset i from the rectangle's start samples the source at (i + 1/2) * extent / pixels.
// `start2`, `step` and `denominator` describe that position in source pixels as
// (start2 + (2 i + 1) * step) / denominator, all in whole numbers so that a 1 : 1 copy is exact.
std::vector<std::int32_t> SourceIndices(std::int64_t first, std::int64_t last, Wide start2,
                                        Wide step, Wide denominator, std::int32_t sourcePixels) {
    std::vector<std::int32_t> indices;
    indices.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, last - first)));
    for (std::int64_t i = first; i < last; ++i) {
        const Wide index = FloorDiv(start2 + (2 * Wide{i} + 1) * step, denominator);
        indices.push_back(index >= 0 && index < sourcePixels ? static_cast<std::int32_t>(index)
                                                             : -1);
    }
    return indices;
}

}  // namespace

StdPicture::StdPicture(std::int32_t pixelWidth, std::int32_t pixelHeight,
                       std::vector<std::uint8_t> bgra, std::int32_t himetricWidth,
                       std::int32_t himetricHeight)
    : pixelWidth_(pixelWidth),
      pixelHeight_(pixelHeight),
      owner_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bgra))),
      bgra_(*static_cast<const std::vector<std::uint8_t>*>(owner_.get())),
      himetricWidth_(himetricWidth),
      himetricHeight_(himetricHeight) {
    CheckSizes();
}

StdPicture::StdPicture(std::int32_t pixelWidth, std::int32_t pixelHeight,
                       std::span<const std::uint8_t> bgra, std::shared_ptr<const void> owner,
                       std::int32_t himetricWidth, std::int32_t himetricHeight)
    : pixelWidth_(pixelWidth),
      pixelHeight_(pixelHeight),
      owner_(std::move(owner)),
      bgra_(bgra),
      himetricWidth_(himetricWidth),
      himetricHeight_(himetricHeight) {
    CheckSizes();
}

void StdPicture::CheckSizes() const {
    if (pixelWidth_ < 0 || pixelHeight_ < 0 || himetricWidth_ < 0 || himetricHeight_ < 0) {
        throw Error("图片对象的尺寸不能为负数");
    }
    if (bgra_.size() != 4 * static_cast<std::uint64_t>(pixelWidth_) * pixelHeight_) {
        throw Error("图片对象的像素数据与其尺寸不符");
    }
    if (!bgra_.empty() && (himetricWidth_ == 0 || himetricHeight_ == 0)) {
        throw Error("有像素的图片对象必须有正的 HIMETRIC 尺寸");
    }
}

void StdPicture::Render(HDC hdc, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                        std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc,
                        std::int32_t cySrc, const RECTL* /*prcWBounds*/) const {
    BitmapView target;
    if (!SelectedBitmap(hdc, target)) {
        throw Error("图片无法绘制：设备上下文 " + std::to_string(hdc) +
                    " 无效，或其中没有可绘制的位图");
    }
    if (target.bitsPerPixel != 24 && target.bitsPerPixel != 32) {
        throw Error("图片无法绘制：不支持每像素 " + std::to_string(target.bitsPerPixel) +
                    " 位的目标位图");
    }
    if (bgra_.empty() || cx <= 0 || cy <= 0 || cxSrc == 0 || cySrc == 0) {
        return;
    }

    // The part of the destination rectangle that lies on the bitmap.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -std::int64_t{x});
    const std::int64_t lastColumn = std::min<std::int64_t>(cx, std::int64_t{target.width} - x);
    const std::int64_t firstRow = std::max<std::int64_t>(0, -std::int64_t{y});
    const std::int64_t lastRow = std::min<std::int64_t>(cy, std::int64_t{target.height} - y);
    if (firstColumn >= lastColumn || firstRow >= lastRow) {
        return;
    }

    // Source column: (xSrc + (i + 1/2) * cxSrc / cx) * pixelWidth / himetricWidth.
    const std::vector<std::int32_t> columns =
        SourceIndices(firstColumn, lastColumn, 2 * Wide{xSrc} * cx * pixelWidth_,
                      Wide{cxSrc} * pixelWidth_, 2 * Wide{cx} * himetricWidth_, pixelWidth_);
    // Source row, counted from the top: HIMETRIC y runs upwards from the bottom edge, so the
    // row is (Height - (ySrc + (j + 1/2) * cySrc / cy)) * pixelHeight / himetricHeight.
    const std::vector<std::int32_t> rows =
        SourceIndices(firstRow, lastRow, 2 * (Wide{himetricHeight_} - ySrc) * cy * pixelHeight_,
                      -Wide{cySrc} * pixelHeight_, 2 * Wide{cy} * himetricHeight_, pixelHeight_);

    const int bytesPerPixel = target.bitsPerPixel / 8;
    const std::size_t sourceStride = 4 * static_cast<std::size_t>(pixelWidth_);
    // The indices only ever rise or fall, so the columns are one run of neighbouring source
    // pixels, as at 1 : 1, exactly when the last lies as far from the first as it should.
    const bool oneRun = columns.front() >= 0 && columns.back() >= 0 &&
                        std::int64_t{columns.back()} - columns.front() ==
                            static_cast<std::int64_t>(columns.size()) - 1;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (rows[j] < 0) {
            continue;
        }
        const std::uint8_t* sourceRow = bgra_.data() + rows[j] * sourceStride;
        std::uint8_t* targetRow =
            target.Row(static_cast<int>(y + firstRow + static_cast<std::int64_t>(j))) +
            (x + firstColumn) * bytesPerPixel;
        if (oneRun) {
            DrawBgraRow(sourceRow + 4 * static_cast<std::size_t>(columns.front()), targetRow,
                        static_cast<int>(columns.size()), bytesPerPixel);
            continue;
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] < 0) {
                continue;
            }
            const std::uint8_t* s = sourceRow + 4 * static_cast<std::size_t>(columns[i]);
            std::uint8_t* d = targetRow + i * bytesPerPixel;
            const unsigned alpha = s[3];
            if (alpha == 255) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            } else if (alpha != 0) {
                d[0] = BlendChannel(s[0], d[0], alpha);
                d[1] = BlendChannel(s[1], d[1], alpha);
                d[2] = BlendChannel(s[2], d[2], alpha);
            }
        }
    }
}

}  // namespace platform
