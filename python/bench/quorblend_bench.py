#!/usr/bin/env python3
"""The Python call against its peers from Python, one thread, in one run (`make bench-python`).

    python/bench/quorblend_bench.py [--library PATH] [--repetitions N] [--json FILE]

On the built-in photograph (1024 x 768, 3 bytes a pixel, as OpenCV reads it), at r = 1, 3, 20
and 100, each case timed in batches of at least 50 ms, the median of the repetitions:

  box_blur_inplace   quorblend.box_blur_inplace(photo, r), the work of the C call
  box_blur out=      quorblend.box_blur(photo, r, out=out): a copy into out, then the blur
  box_blur           quorblend.box_blur(photo, r): a new array each call
  C call             quorblend_box_blur of the same libquorblend the module uses, in place,
                     through ctypes (whose own cost, about a microsecond, is part of it)
  cv2.blur           cv2.blur(photo, (2r+1, 2r+1), dst=out), OpenCV on one thread
  uniform_filter     scipy.ndimage.uniform_filter(photo, (2r+1, 2r+1, 1), output=out)
  Pillow BoxBlur     image.filter(ImageFilter.BoxBlur(r)) on the photograph as a Pillow image

and the cost of a call on a picture of 1 x 1 pixel, where the blur itself is next to nothing.
The goals: the in-place call within 1.1 times the C call on the photograph, and at most 5 us a
call on 1 x 1. Only the bytes of quorblend's calls are the exact mean over the box cut to the
picture; OpenCV and SciPy blur over mirrored borders, and round (Pillow's BoxBlur rounds too).
"""
import argparse
import ctypes
import json
import os
import pathlib
import platform
import statistics
import sys
import time

import cv2
import numpy as np
import scipy
import scipy.ndimage
from PIL import Image, ImageFilter

import quorblend

RADII = (1, 3, 20, 100)
PHOTO = pathlib.Path(__file__).resolve().parents[2] / "resources" / "builtin-photo.jpg"
BATCH_SECONDS = 0.05


class _Image(ctypes.Structure):
    _fields_ = [("pixels", ctypes.POINTER(ctypes.c_uint8)), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("stride", ctypes.c_int),
                ("bytes_per_pixel", ctypes.c_int)]


def c_call(library, picture):
    """A function that blurs `picture` in place through the C interface at a given radius."""
    function = library.quorblend_box_blur
    function.restype = ctypes.c_int
    function.argtypes = [_Image, ctypes.c_int, ctypes.c_int]
    height, width, channels = picture.shape
    image = _Image(picture.ctypes.data_as(ctypes.POINTER(ctypes.c_uint8)), width, height,
                   picture.strides[0], channels)

    def blur(radius):
        if function(image, radius, radius) != 0:
            raise RuntimeError("quorblend_box_blur failed")
    return blur


def seconds_per_call(call, repetitions):
    """The median over `repetitions` batches of the time of one call, each batch at least
    BATCH_SECONDS long."""
    count = 1
    while True:
        start = time.perf_counter()
        for _ in range(count):
            call()
        elapsed = time.perf_counter() - start
        if elapsed >= BATCH_SECONDS:
            break
        count = max(count * 2, int(count * BATCH_SECONDS / max(elapsed, 1e-9) * 1.2))
    times = [elapsed / count]
    for _ in range(repetitions - 1):
        start = time.perf_counter()
        for _ in range(count):
            call()
        times.append((time.perf_counter() - start) / count)
    return statistics.median(times)


def machine():
    model, flags = "unknown processor", set()
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                elif line.startswith("flags"):
                    flags = set(line.split(":", 1)[1].split())
    except OSError:
        pass
    simd = ("AVX-512BW" if "avx512bw" in flags else "AVX2" if "avx2" in flags
            else platform.machine())
    return model, simd


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", help="the libquorblend.so to time the C call of (by "
                        "default the one the module has loaded)")
    parser.add_argument("--repetitions", type=int, default=9)
    parser.add_argument("--json", type=pathlib.Path, help="also write the times here")
    args = parser.parse_args()

    try:
        library = ctypes.CDLL(args.library or "libquorblend.so.1")
    except OSError as error:
        sys.exit(f"quorblend_bench: no libquorblend to time the C call of ({error}); name it "
                 "with --library")
    cv2.setNumThreads(1)
    photo = cv2.imread(str(PHOTO), cv2.IMREAD_COLOR)
    if photo is None:
        sys.exit(f"quorblend_bench: cannot read {PHOTO}")
    work = photo.copy()
    out = np.empty_like(photo)
    pillow = Image.fromarray(photo)
    blur_c = c_call(library, work)

    def cases(r):
        k = 2 * r + 1
        return {
            "box_blur_inplace": lambda: quorblend.box_blur_inplace(work, r),
            "box_blur out=": lambda: quorblend.box_blur(photo, r, out=out),
            "box_blur": lambda: quorblend.box_blur(photo, r),
            "C call": lambda: blur_c(r),
            "cv2.blur": lambda: cv2.blur(photo, (k, k), dst=out),
            "uniform_filter": lambda: scipy.ndimage.uniform_filter(photo, (k, k, 1), output=out),
            "Pillow BoxBlur": lambda: pillow.filter(ImageFilter.BoxBlur(r)),
        }

    times = {}
    for r in RADII:
        for name, call in cases(r).items():
            times[(name, r)] = seconds_per_call(call, args.repetitions)

    one = np.zeros((1, 1, 3), np.uint8)
    one_out = np.empty_like(one)
    blur_one_c = c_call(library, one)
    overhead = {
        "box_blur_inplace": lambda: quorblend.box_blur_inplace(one, 1),
        "box_blur out=": lambda: quorblend.box_blur(one, 1, out=one_out),
        "box_blur": lambda: quorblend.box_blur(one, 1),
        "C call": lambda: blur_one_c(1),
        "cv2.blur": lambda: cv2.blur(one, (3, 3), dst=one_out),
    }
    overhead_times = {name: seconds_per_call(call, args.repetitions)
                      for name, call in overhead.items()}

    model, simd = machine()
    load = ", ".join(f"{v:.1f}" for v in os.getloadavg())
    print(f"{model}, {os.cpu_count()} CPUs, {simd}; load average {load}; Python "
          f"{platform.python_version()}, numpy {np.__version__}, OpenCV {cv2.__version__}, "
          f"SciPy {scipy.__version__}, Pillow {Image.__version__}; quorblend "
          f"{quorblend.__version__}")
    print(f"The photograph, {photo.shape[1]} x {photo.shape[0]} x {photo.shape[2]}, one thread, "
          f"in ms (median of {args.repetitions}):\n")
    print("| call | " + " | ".join(f"r = {r}" for r in RADII) + " |")
    print("|---|" + "---:|" * len(RADII))
    for name in cases(1):
        print(f"| {name} | " + " | ".join(f"{times[(name, r)] * 1e3:.3f}" for r in RADII) + " |")
    ratio = [times[("box_blur_inplace", r)] / times[("C call", r)] for r in RADII]
    print("| box_blur_inplace / C call (goal <= 1.10) | " +
          " | ".join(f"{v:.2f}{'' if v <= 1.10 else ' MISSED'}" for v in ratio) + " |")
    ratio_cv = [times[("box_blur out=", r)] / times[("cv2.blur", r)] for r in RADII]
    print("| box_blur out= / cv2.blur | " + " | ".join(f"{v:.2f}" for v in ratio_cv) + " |")

    print("\nA call on 1 x 1 pixel, in us:\n")
    print("| call | us |")
    print("|---|---:|")
    for name, seconds in overhead_times.items():
        goal = ""
        if name.startswith("box_blur"):
            goal = " (goal <= 5: " + ("met)" if seconds <= 5e-6 else "MISSED)")
        print(f"| {name} | {seconds * 1e6:.2f}{goal} |")

    if args.json:
        args.json.write_text(json.dumps({
            "machine": {"processor": model, "cpus": os.cpu_count(), "simd": simd, "load": load},
            "ms": {f"{name}/{r}": t * 1e3 for (name, r), t in times.items()},
            "overhead_us": {name: t * 1e6 for name, t in overhead_times.items()},
        }, indent=2) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
