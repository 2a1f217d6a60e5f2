// SPDX-License-Identifier: LGPL-2.1-or-later
// The box blur of engine/box_blur.h on several threads: the picture cut into bands of rows, each
// blurred on a thread of a pool that lives from the first such blur until the library is unloaded
// or the program ends (a child forked from the process starts a pool of its own). Every band's
// bytes are those the one-thread blur gives. Besides what each band's blur keeps, the bands keep
// copies of the radiusY source rows on either side of them, which a neighbour overwrites: at
// most 2 * radiusY rows a band, so the memory grows with the number of bands, not with the
// picture's height. All bands have their memory and their copies before any band writes; where
// some band cannot have its memory, the picture is blurred whole on the calling thread.
#pragma once

#include <cstdint>

namespace engine {

// The threads this processor runs at once, at least 1.
int BlurThreadsOfThisProcessor();

// The bands BoxBlur24OnThreads cuts a picture into for `threads` threads (0: the processor's):
// one for a picture so small that handing out the work would cost more than it saves, and on a
// processor where the blur has no band form; otherwise as many as the threads, while each band
// keeps enough rows and pixels.
int BlurBandsFor(int width, int height, int radiusY, int threads);

// BoxBlur on up to `threads` threads (0: the processor's), in BlurBandsFor bands; 1 is
// BoxBlur itself on the calling thread. The calling thread blurs a band too and returns when
// all are done. Radii, sizes and pixels as for BoxBlur.
void BoxBlurOnThreads(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                      int radiusX, int radiusY, int threads = 0);

// The same in exactly min(bands, height) bands of rows, as even as they come, on up to
// `threads` threads (0: the processor's). For tests that cut pictures any way they like.
void BoxBlurInBands(std::uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                    int radiusX, int radiusY, int bands, int threads = 0);

// The same on 24-bit pixels.
void BoxBlur24OnThreads(std::uint8_t* pixels, int width, int height, int stride, int radiusX,
                        int radiusY, int threads = 0);

void BoxBlur24InBands(std::uint8_t* pixels, int width, int height, int stride, int radiusX,
                      int radiusY, int bands, int threads = 0);

}  // namespace engine
