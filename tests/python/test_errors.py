"""What box_blur refuses, the error that names it, and that nothing is written first; the
library's statuses as exceptions."""
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import quorblend
from quorblend import _quorblend
from reference import random_picture


def picture(shape=(6, 7, 3)):
    return random_picture(shape, seed=5)


def read_only(array):
    array.setflags(write=False)
    return array


# (what is wrong, arguments of box_blur, the exception, a part of its message). Every case
# passes a writable out where it can, which must stay as it was.
CASES = [
    ("float array", lambda: (picture().astype(np.float32),), TypeError, "dtype uint8, not float32"),
    ("int8 array", lambda: (picture().astype(np.int8),), TypeError, "dtype uint8, not int8"),
    ("bool array", lambda: (picture() > 3,), TypeError, "dtype uint8, not bool"),
    ("list", lambda: ([[1, 2], [3, 4]],), TypeError, "not list"),
    ("None", lambda: (None,), TypeError, "not NoneType"),
    ("buffer of ints", lambda: (memoryview(np.zeros((4, 4), np.int32)),), TypeError,
     "format 'i'"),
    ("two bytes a pixel", lambda: (picture((6, 7, 2)),), ValueError, "not (6, 7, 2)"),
    ("one dimension", lambda: (picture((42,)),), ValueError, "not (42,)"),
    ("four dimensions", lambda: (picture((2, 6, 7, 3)),), ValueError, "not (2, 6, 7, 3)"),
    ("bytes", lambda: (b"abcd",), ValueError, "not (4,)"),
    ("pixels not side by side", lambda: (picture((6, 14, 3))[:, ::2],), ValueError,
     "side by side"),
    ("channels apart (planar)", lambda: (np.moveaxis(picture((3, 6, 7)), 0, -1),), ValueError,
     "side by side"),
    ("transposed", lambda: (picture((7, 6, 3)).transpose(1, 0, 2),), ValueError,
     "side by side"),
    ("rows overlapping", lambda: (np.lib.stride_tricks.as_strided(
        picture((20, 7, 3)), (6, 7, 3), (3, 3, 1)),), ValueError, "side by side"),
    ("radius 0", lambda: (picture(), 0), ValueError, "radius must be from 1 to 100, not 0"),
    ("radius 101", lambda: (picture(), 101), ValueError, "not 101"),
    ("radius -1", lambda: (picture(), -1), ValueError, "not -1"),
    ("huge radius", lambda: (picture(), 10**30), ValueError, "not 10000000000"),
    ("float radius", lambda: (picture(), 2.0), TypeError, "radius must be an int, not float"),
    ("bool radius", lambda: (picture(), True), TypeError, "not bool"),
    ("text radius", lambda: (picture(), "3"), TypeError, "not str"),
    ("rx 0", lambda: (picture(), 3, {"rx": 0}), ValueError, "rx must be"),
    ("ry 101", lambda: (picture(), 3, {"ry": 101}), ValueError, "ry must be"),
    ("rx None radius bad", lambda: (picture(), 0, {"rx": 3, "ry": 3}), ValueError, "radius"),
    ("threads -1", lambda: (picture(), 3, {"threads": -1}), ValueError, "threads must be 0"),
    ("threads 1.5", lambda: (picture(), 3, {"threads": 1.5}), TypeError, "threads must be an int"),
    ("out of another shape", lambda: (picture(), 3, {"out": np.zeros((6, 7, 4), np.uint8)}),
     ValueError, "out must have the shape of image, (6, 7, 3), not (6, 7, 4)"),
    ("out of two dimensions", lambda: (picture((6, 7, 1)), 3, {"out": np.zeros((6, 7), np.uint8)}),
     ValueError, "not (6, 7)"),
    ("out of another dtype", lambda: (picture(), 3, {"out": np.zeros((6, 7, 3), np.int16)}),
     TypeError, "out must have dtype uint8, not int16"),
    ("out read-only", lambda: (picture(), 3, {"out": read_only(np.zeros((6, 7, 3), np.uint8))}),
     ValueError, "out is read-only"),
    ("out a list", lambda: (picture(), 3, {"out": [0] * 126}), TypeError, "out must be"),
    ("out not side by side", lambda: (picture(), 3, {"out": np.zeros((6, 14, 3), np.uint8)[:, ::2]}),
     ValueError, "out's pixels"),
]


@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_refused_with_nothing_written(case):
    _, make, error, message = case
    image, *rest = make()
    keywords = rest.pop() if rest and isinstance(rest[-1], dict) else {}
    given_out = "out" in keywords
    if not given_out and isinstance(image, np.ndarray) and image.dtype == np.uint8:
        keywords["out"] = np.zeros(image.shape, np.uint8)  # never written either
    arrays = [a for a in (image, keywords.get("out")) if isinstance(a, np.ndarray)]
    snapshots = [a.copy() for a in arrays]
    with pytest.raises(error) as raised:
        quorblend.box_blur(image, *rest, **keywords)
    assert message in str(raised.value)
    for array, snapshot in zip(arrays, snapshots):
        np.testing.assert_array_equal(array, snapshot)

    # The form in place refuses the same image and numbers the same way.
    if not given_out:
        keywords.pop("out", None)
        with pytest.raises(error) as raised:
            quorblend.box_blur_inplace(image, *rest, **keywords)
        assert message in str(raised.value)
        for array, snapshot in zip(arrays, snapshots):
            np.testing.assert_array_equal(array, snapshot)


@pytest.mark.parametrize("shape, strides", [((2, 7, 3), (1 << 31, 3, 1)),
                                             ((1, 1 << 30, 4), (0, 4, 1))],
                         ids=["rows too far apart", "row too long"])
def test_pictures_too_large_for_the_library_are_refused_before_a_byte_is_read(shape, strides):
    # Views far beyond the small array under them: reading them would fault.
    base = picture()
    before = base.copy()
    view = np.lib.stride_tricks.as_strided(base, shape, strides)
    for blur in (quorblend.box_blur, quorblend.box_blur_inplace):
        with pytest.raises(ValueError, match="too large for the blur"):
            blur(view, 3)
    np.testing.assert_array_equal(base, before)


@pytest.mark.parametrize("image", [
    read_only(picture()),
    memoryview(bytes(126)).cast("B", (6, 7, 3)),
], ids=["read-only array", "bytes"])
def test_in_place_refuses_what_cannot_be_written(image):
    before = np.array(image, copy=True)
    with pytest.raises(ValueError, match="read-only"):
        quorblend.box_blur_inplace(image, 2)
    np.testing.assert_array_equal(np.asarray(image), before)
    # Blurred into a new array, it is fine.
    assert quorblend.box_blur(image, 2).shape == (6, 7, 3)


@pytest.mark.parametrize("status, error", [
    (0, None), (1, ValueError), (5, ValueError), (6, ValueError), (7, MemoryError),
    (99, RuntimeError),
])
def test_statuses_become_exceptions(status, error):
    if error is None:
        assert _quorblend.raise_for_status(status) is None
        return
    with pytest.raises(error):
        _quorblend.raise_for_status(status)


@pytest.mark.skipif("QUORBLEND_SANITIZED" in os.environ,
                    reason="under AddressSanitizer a failed allocation ends the process")
def test_memory_the_library_cannot_have_is_a_memory_error_with_the_picture_as_it_was():
    # In a process of its own whose address space is then capped a little above what it
    # uses: the blur of a very wide row needs far more for its sums of columns.
    script = textwrap.dedent("""
        import resource
        import numpy as np
        import quorblend
        picture = np.arange(1 << 24, dtype=np.uint32).view(np.uint8).reshape(2, 1 << 23, 4)
        before = picture.copy()
        with open("/proc/self/status") as f:
            size = next(int(l.split()[1]) for l in f if l.startswith("VmSize:")) * 1024
        resource.setrlimit(resource.RLIMIT_AS, (size + (16 << 20), resource.RLIM_INFINITY))
        try:
            quorblend.box_blur_inplace(picture, 3)
        except MemoryError as error:
            print("MemoryError:", error)
        resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
        assert np.array_equal(picture, before)
    """)
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         env=os.environ, timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stdout.startswith("MemoryError: memory or a thread could not be had"), run.stdout
