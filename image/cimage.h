// The program's image buffer: a 24-bit, top-down DIB section kept selected into a memory
// device context of its own, with a byte view over the bitmap's own pixel memory.
//
// Pixel layout: three bytes a pixel (blue, green, red), rows top-down, each row Stride() bytes,
// Stride() = 3 * Width() rounded up to a multiple of 4. Channel c of pixel (x, y) is
// Pixels()[y * Stride() + 3 * x + c].
//
// States: Empty (no device context), Ready (device context with the DIB section selected),
// DC only (a device context whose DIB section could not be created). Stride() keeps the row
// length of the last CreateNewImage that passed its size check, in every state.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gdi.h"
#include "platform/picture.h"

class Cimage {
  public:
    Cimage() = default;
    Cimage(const Cimage&) = delete;
    Cimage& operator=(const Cimage&) = delete;
    ~Cimage();

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int32_t Stride() const { return stride_; }
    platform::HDC Hdc() const { return hdc_; }
    platform::HBITMAP Handle() const { return handle_; }

    // The pixel memory, Stride() * Height() bytes, while a bitmap exists; empty otherwise.
    // It owns nothing: the memory belongs to the DIB section.
    std::span<std::uint8_t> Pixels() const {
        return {dibBits_, static_cast<std::size_t>(stride_) * height_};
    }

    // Releases any existing buffer and creates a new one of the given size. False, with
    // nothing changed, for a size that is not positive or whose row length or pixel memory
    // does not fit in 31 bits; false, in the state DC only, when the bitmap cannot be created.
    bool CreateNewImage(std::int32_t Width, std::int32_t Height);

    // Copies a rectangle of the buffer into `OutDC` with the raster operation `dwRop`. A Width
    // or Height of 0 stands for the buffer's own; negative values are passed on unchanged.
    // True when the copy succeeded.
    bool OutPut(platform::HDC OutDC, std::int32_t X = 0, std::int32_t Y = 0, std::int32_t Width = 0,
                std::int32_t Height = 0, std::int32_t SrcX = 0, std::int32_t SrcY = 0,
                std::uint32_t dwRop = platform::SRCCOPY);

    // Gives back the device context and the bitmap and detaches the byte view. Harmless at any
    // time and any number of times.
    void DisposeResource();

    // Recreates the buffer at the picture's size in screen pixels and lets the picture draw
    // itself into it, upright, covering the buffer. A null `StdPic` changes nothing; so does a
    // picture whose width or height comes to less than one pixel, and then it is not drawn.
    // Returns false in every case. Errors of the picture object pass on to the caller.
    bool LoadPictureFromStdPicture(const platform::IPictureDisp* StdPic);

    // Blurs the picture in place with a box of 2 * RadiusX + 1 by 2 * RadiusY + 1 pixels,
    // cut to the picture at its edges. Each radius is first clamped into 1..100 in the
    // caller's own variable, RadiusX first. The fill bytes of each row are left alone.
    // Returns false in every case; on a buffer that holds no picture it changes nothing.
    bool Quorblend(std::int32_t& RadiusX, std::int32_t& RadiusY);
    bool Quorblend(std::int32_t& RadiusX);
    bool Quorblend();

    // The radius that Quorblend takes for a radius left out.
    static constexpr std::int32_t kOmittedRadius = 3;

  private:
    // A HIMETRIC length in screen pixels (HIMETRIC -> twips -> pixels), rounded to nearest with
    // halves to even; along the horizontal axis when `Horizontal` is true.
    static std::int32_t HimetricToPixels(std::int32_t Himetric, bool Horizontal);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t stride_ = 0;
    platform::HDC hdc_ = 0;
    std::uint8_t* dibBits_ = nullptr;
    platform::HBITMAP handle_ = 0;
    platform::HGDIOBJ oldBitmap_ = 0;
};
