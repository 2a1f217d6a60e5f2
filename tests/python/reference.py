"""What the tests of the Python package compare with: the blur computed here from summed-area
tables, and the library's own C call through ctypes."""
import ctypes
import os

import numpy as np


def blurred(picture, rx, ry):
    """Each byte the floor of its mean over the box cut to the picture, in the array's own
    logical order."""
    values = np.asarray(picture, dtype=np.int64)
    shape = values.shape
    if values.ndim == 2:
        values = values[:, :, None]
    height, width, _ = values.shape
    sums = np.zeros((height + 1, width + 1, values.shape[2]), np.int64)
    sums[1:, 1:] = values.cumsum(0).cumsum(1)
    y = np.arange(height)
    x = np.arange(width)
    y0, y1 = np.maximum(y - ry, 0), np.minimum(y + ry + 1, height)
    x0, x1 = np.maximum(x - rx, 0), np.minimum(x + rx + 1, width)
    total = (sums[y1][:, x1] - sums[y0][:, x1] - sums[y1][:, x0] + sums[y0][:, x0])
    count = ((y1 - y0)[:, None] * (x1 - x0)[None, :])[:, :, None]
    return (total // count).astype(np.uint8).reshape(shape)


def random_picture(shape, seed=1):
    return np.random.default_rng(seed).integers(0, 256, shape, dtype=np.uint8)


class _Image(ctypes.Structure):
    _fields_ = [("pixels", ctypes.POINTER(ctypes.c_uint8)), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("stride", ctypes.c_int),
                ("bytes_per_pixel", ctypes.c_int)]


_library = None


def c_blur(rows, width, bytes_per_pixel, rx, ry, threads=1):
    """The C call on a 2-D array whose rows hold the picture's rows (and maybe padding after
    them), in place; returns the library's status."""
    global _library
    if _library is None:
        _library = ctypes.CDLL(os.environ["QUORBLEND_LIBRARY"])
        for name in ("quorblend_box_blur", "quorblend_box_blur_on_threads"):
            getattr(_library, name).restype = ctypes.c_int
    assert rows.dtype == np.uint8 and rows.ndim == 2 and rows.strides[1] == 1
    image = _Image(rows.ctypes.data_as(ctypes.POINTER(ctypes.c_uint8)), width, rows.shape[0],
                   rows.strides[0], bytes_per_pixel)
    if threads == 1:
        return _library.quorblend_box_blur(image, rx, ry)
    return _library.quorblend_box_blur_on_threads(image, rx, ry, threads)
