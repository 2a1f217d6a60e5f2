# SPDX-License-Identifier: LGPL-2.1-or-later
"""quorblend: an exact running-sum box blur for numpy arrays and Pillow images.

The blur of the library quorblend: every byte of every pixel (each byte a channel of its own,
alpha included) becomes floor(S / N), where N is the number of pixels of the picture in the box
of 2 * rx + 1 columns by 2 * ry + 1 rows centred on the pixel, cut to the picture at its edges,
and S the sum of that byte over them, taken from the picture as it was. Integers throughout:
the same bytes on every processor and on any number of threads. The time per pixel does not
grow with the radius.

    >>> import numpy as np, quorblend
    >>> picture = np.zeros((480, 640, 3), np.uint8)
    >>> picture[240, 320] = 255
    >>> quorblend.box_blur(picture, 1)[239:242, 319:322, 0]
    array([[28, 28, 28],
           [28, 28, 28],
           [28, 28, 28]], dtype=uint8)

A picture is a uint8 array of shape (H, W), (H, W, 1), (H, W, 3) or (H, W, 4): a numpy array
or any other object with the buffer protocol of that layout (a memoryview, say). Its rows may
lie at any distance (a slice of a larger picture) and either way up, but the pixels of a row
must lie side by side, each pixel's bytes together. A Pillow image of mode L, RGB, YCbCr, RGBA,
RGBa, RGBX or CMYK is taken too, and given back as one.
"""

import sys

from . import _quorblend

__all__ = ["MAX_RADIUS", "MIN_RADIUS", "box_blur", "box_blur_inplace"]

__version__ = _quorblend.version_string()

#: The radii the blur takes, each direction on its own.
MIN_RADIUS = _quorblend.MIN_RADIUS
MAX_RADIUS = _quorblend.MAX_RADIUS

_blur = _quorblend.blur

# Pillow's modes of 1, 3 or 4 bytes a pixel in which each byte is a quantity that a mean keeps
# meaningful (not a palette index, not a hue).
_PILLOW_BANDS = {"L": 1, "RGB": 3, "YCbCr": 3, "RGBA": 4, "RGBa": 4, "RGBX": 4, "CMYK": 4}


def _is_pillow_image(image):
    # Pillow's module is looked up, never imported: without it there is no such image.
    pillow = sys.modules.get("PIL.Image")
    return pillow is not None and isinstance(image, pillow.Image)


def _blur_pillow_image(image, radius, rx, ry, threads, out, in_place):
    if out is not None:
        raise TypeError("out is not taken with a Pillow image: box_blur returns a new image")
    bands = _PILLOW_BANDS.get(image.mode)
    if bands is None:
        taken = ", ".join(_PILLOW_BANDS)
        raise ValueError(f"a Pillow image of mode {image.mode!r} cannot be blurred (the modes "
                         f"taken are {taken}); convert it first, e.g. image.convert('RGB')")
    width, height = image.size
    pixels = bytearray(image.tobytes())
    shape = (height, width) if bands == 1 else (height, width, bands)
    _blur(memoryview(pixels).cast("B", shape), radius, rx, ry, threads, None, True)
    if in_place:
        image.frombytes(bytes(pixels))
        return None
    pillow = sys.modules["PIL.Image"]
    return pillow.frombytes(image.mode, image.size, bytes(pixels))


def box_blur(image, radius=20, *, rx=None, ry=None, threads=1, out=None):
    """Returns the box blur of ``image``.

    image:   a uint8 array of shape (H, W), (H, W, 1), (H, W, 3) or (H, W, 4), the pixels of
             each row side by side (rows at any stride), or any object with the buffer protocol
             of that layout, or a Pillow image (mode L, RGB, YCbCr, RGBA, RGBa, RGBX, CMYK).
    radius:  the radius across and down, 1 to 100 (MIN_RADIUS to MAX_RADIUS).
    rx, ry:  the radius across (columns) and down (rows) when they differ; each defaults to
             ``radius``.
    threads: 1 blurs on the calling thread; more cuts the picture into bands of rows blurred on
             up to that many threads at once (0: as many as the processor runs). The bytes are
             the same. A small picture stays on one thread.
    out:     None gives a new C-contiguous numpy array; otherwise a writable uint8 array of
             image's shape, which receives the blur and is returned. ``out=image`` blurs in
             place; an ``out`` that shares memory with image in another way is handled as if
             it did not.

    The GIL is released while the pixels are copied and blurred, so other Python threads run
    meanwhile, and blurs in several threads run at once (those with threads other than 1 take
    their turns on the library's one pool of threads).

    Raises TypeError for an image or out of another kind or dtype, or a radius or threads that
    is not an int; ValueError for another shape, pixels not side by side within a row, a
    read-only out, a radius outside 1 to 100 or negative threads. Either comes before a byte
    is written. MemoryError when the library cannot have the memory or the threads it needs:
    the picture blurred in place is then as it was, and an ``out`` holds a copy of image.
    """
    if _is_pillow_image(image):
        return _blur_pillow_image(image, radius, rx, ry, threads, out, False)
    return _blur(image, radius, rx, ry, threads, out, False)


def box_blur_inplace(image, radius=20, *, rx=None, ry=None, threads=1):
    """Blurs ``image`` in place and returns None: the same as ``box_blur(image, ..., out=image)``.

    ``image`` must be writable (a read-only array is a ValueError, with nothing written); a
    Pillow image is changed in place. The other arguments, the GIL and the errors are those of
    box_blur; after a MemoryError the picture is as it was.
    """
    if _is_pillow_image(image):
        return _blur_pillow_image(image, radius, rx, ry, threads, None, True)
    return _blur(image, radius, rx, ry, threads, None, True)
