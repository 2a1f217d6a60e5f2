/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* quorblend: an exact running-sum box blur, in place, on pictures of 1, 3 or 4 bytes a pixel.
   The C interface; <quorblend/quorblend.hpp> gives the same functions in C++.

   The exactness contract. After a successful blur every byte of every pixel (each byte is a
   channel of its own, alpha included) is floor(S / N): N is the number of picture pixels in
   the box of 2 * radius_x + 1 columns by 2 * radius_y + 1 rows centred on the pixel, cut to
   the picture at its edges, and S the sum of that byte over those pixels, taken from the
   picture as it was before the call. Integer arithmetic throughout: the output is the same on
   every processor, whatever instruction set the blur runs on, and whatever number of threads.
   The cost per pixel does not grow with the radii.

   Memory. A picture of width W, height H, stride S (bytes from one row's start to the next)
   and B bytes a pixel occupies the bytes pixels[0 .. S * (H - 1) + W * B - 1]; the caller
   guarantees that they exist and that no one else uses them during the call. Only the first
   W * B bytes of each row are read and written; the bytes between rows are left alone.

   Errors. Each function checks its arguments first, in the order of the codes below, and
   returns the first that fails without reading or writing a single pixel. Nothing is thrown
   across this interface, nothing is printed, and no state is kept between calls other than
   the pool of threads of quorblend_box_blur_on_threads and the blur's working memory (a few
   blocks of at most 4 MiB each, reused by later calls, given back when the library is
   unloaded). A process forked while a blur runs may blur in the child. */
#ifndef QUORBLEND_QUORBLEND_H
#define QUORBLEND_QUORBLEND_H

#include <stdint.h>

#include <quorblend/version.h>

#if defined(__GNUC__) && !defined(_WIN32)
#define QUORBLEND_API __attribute__((visibility("default")))
#else
#define QUORBLEND_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The results of the functions below. */
enum {
    QUORBLEND_OK = 0,                        /* done */
    QUORBLEND_ERROR_NULL_PIXELS = 1,         /* pixels is a null pointer (even for no pixels) */
    QUORBLEND_ERROR_NEGATIVE_SIZE = 2,       /* width or height below 0 */
    QUORBLEND_ERROR_BYTES_PER_PIXEL = 3,     /* bytes_per_pixel other than 1, 3 or 4 */
    QUORBLEND_ERROR_STRIDE_TOO_SMALL = 4,    /* stride below width * bytes_per_pixel */
    QUORBLEND_ERROR_RADIUS_OUT_OF_RANGE = 5, /* a radius outside 1 .. 100 */
    QUORBLEND_ERROR_NEGATIVE_THREADS = 6,    /* threads below 0 */
    QUORBLEND_ERROR_NO_RESOURCES = 7         /* memory or a thread could not be had; the
                                                picture is as it was */
};

/* The radii the blur takes, in pixels, each direction on its own. */
#define QUORBLEND_MIN_RADIUS 1
#define QUORBLEND_MAX_RADIUS 100

/* A view of the caller's pixels: rows top-down (or bottom-up: the blur does not care),
   `stride` bytes apart, `bytes_per_pixel` bytes a pixel (1: grey; 3: e.g. BGR or RGB; 4: e.g.
   BGRA or RGBA, alpha blurred like the rest, so premultiplied alpha stays premultiplied).
   A width or height of 0 is a picture without pixels, which every function leaves alone. */
typedef struct quorblend_image {
    uint8_t* pixels;
    int width;
    int height;
    int stride;
    int bytes_per_pixel;
} quorblend_image;

/* Blurs the picture in place, on the calling thread, with the box of radius_x and radius_y
   (each 1 .. 100). Returns QUORBLEND_OK or an error code. */
QUORBLEND_API int quorblend_box_blur(quorblend_image image, int radius_x, int radius_y);

/* The same blur cut into bands of rows, blurred on up to `threads` threads at once (0: as many
   as the processor runs; 1: the calling thread alone), the calling thread among them; returns
   when all are done. The bytes are exactly those of quorblend_box_blur. A small picture (below
   about half a million pixels, or with few rows against radius_y) stays on one thread. The
   threads are kept in a pool from the first such call until the program ends; one such blur
   runs at a time, the others wait. Where the memory for every band cannot be had, the picture
   is blurred on the calling thread alone, with the same bytes. */
QUORBLEND_API int quorblend_box_blur_on_threads(quorblend_image image, int radius_x, int radius_y,
                                                int threads);

/* A sentence in English for a result code, never a null pointer; for an unknown code a text
   that says so. */
QUORBLEND_API const char* quorblend_status_text(int status);

/* The version of the library that runs: major * 10000 + minor * 100 + patch (compare it with
   QUORBLEND_VERSION_NUMBER of the headers), and the same as "major.minor.patch". */
QUORBLEND_API int quorblend_version(void);
QUORBLEND_API const char* quorblend_version_string(void);

#ifdef __cplusplus
}
#endif

#endif
