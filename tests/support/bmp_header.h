// The header of a 24-bit BMP, for tests that hand the loader a picture it must refuse or that
// build one of their own. Standard C++ only: the Windows tests use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// The 54 bytes that open a 24-bit BMP of width x height pixels (a negative height, given as
// its 32 bits, is top-down): the file header with `fileSize` in it and the pixels at offset 54,
// then a BITMAPINFOHEADER with one plane and nothing else set.
inline std::string BmpHeader24(std::uint32_t width, std::uint32_t height, std::uint32_t fileSize) {
    std::string bmp(54, '\0');
    const auto put32 = [&bmp](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            bmp[at + i] = static_cast<char>(value >> (8 * i));
        }
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, fileSize);
    put32(10, 54);      // the pixels' offset
    put32(14, 40);      // BITMAPINFOHEADER
    put32(18, width);   // width
    put32(22, height);  // height
    bmp[26] = 1;        // planes
    bmp[28] = 24;       // bits a pixel
    return bmp;
}

}  // namespace testsupport
