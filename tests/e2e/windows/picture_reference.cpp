// What the window must show for a picture file, for the end-to-end tests under Wine: the
// picture as the system's picture object decodes it, imported into the image buffer as the
// blur button does, and the exact box blur of it, computed here from a table of sums over
// rectangles (independent of the program's running sums). Both are written as binary PPM files.
//
//   picture_reference PICTURE RADIUS PHOTO.ppm BLURRED.ppm
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/cimage.h"
#include "platform/error.h"
#include "platform/win32/ole_picture.h"

namespace {

bool WritePpm(const std::string& path, int width, int height, const std::vector<std::uint8_t>& bgr,
              int stride) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = bgr.data() + static_cast<std::size_t>(y) * stride + 3 * x;
            const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]),
                                 static_cast<char>(p[0])};
            out.write(rgb, 3);
        }
    }
    return static_cast<bool>(out);
}

// floor(sum / count) over the window of each pixel, cut to the picture, from a summed-area
// table per channel.
std::vector<std::uint8_t> Blur(const std::vector<std::uint8_t>& src, int width, int height,
                               int stride, int radius) {
    std::vector<std::uint8_t> out = src;
    const std::size_t w1 = static_cast<std::size_t>(width) + 1;
    std::vector<std::int64_t> table(w1 * (static_cast<std::size_t>(height) + 1));
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < height; ++y) {
            std::int64_t row = 0;
            for (int x = 0; x < width; ++x) {
                row += src[static_cast<std::size_t>(y) * stride + 3 * x + c];
                table[(y + 1) * w1 + x + 1] = table[y * w1 + x + 1] + row;
            }
        }
        for (int y = 0; y < height; ++y) {
            const int y0 = std::max(0, y - radius), y1 = std::min(height - 1, y + radius) + 1;
            for (int x = 0; x < width; ++x) {
                const int x0 = std::max(0, x - radius), x1 = std::min(width - 1, x + radius) + 1;
                const std::int64_t sum = table[y1 * w1 + x1] - table[y0 * w1 + x1] -
                                         table[y1 * w1 + x0] + table[y0 * w1 + x0];
                const std::int64_t count = std::int64_t{x1 - x0} * (y1 - y0);
                out[static_cast<std::size_t>(y) * stride + 3 * x + c] =
                    static_cast<std::uint8_t>(sum / count);
            }
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: picture_reference PICTURE RADIUS PHOTO.ppm BLURRED.ppm\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    try {
        const auto picture = platform::win32::OlePicture::Load(bytes);
        Cimage image;
        image.LoadPictureFromStdPicture(picture.get());
        const std::vector<std::uint8_t> photo(image.Pixels().begin(), image.Pixels().end());
        const int radius = std::stoi(argv[2]);
        if (!WritePpm(argv[3], image.Width(), image.Height(), photo, image.Stride()) ||
            !WritePpm(argv[4], image.Width(), image.Height(),
                      Blur(photo, image.Width(), image.Height(), image.Stride(), radius),
                      image.Stride())) {
            std::fprintf(stderr, "picture_reference: cannot write the output\n");
            return 1;
        }
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "picture_reference: %s\n", e.what());
        return 1;
    }
    return 0;
}
