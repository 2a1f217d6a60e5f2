"""quorblend.box_blur and box_blur_inplace on every shape they take, laid out in every way they
take, against the reference and against the library's C call."""
import numpy as np
import pytest

import quorblend
from reference import blurred, c_blur, random_picture

SHAPES = [(1, 1), (23, 37), (23, 37, 1), (29, 41, 3), (27, 33, 4), (2, 150, 3), (140, 3, 4)]
RADII = [(1, 1), (3, 7), (100, 2), (20, 100)]


@pytest.mark.parametrize("shape", SHAPES, ids=str)
@pytest.mark.parametrize("rx, ry", RADII)
def test_every_shape_and_radius_matches_the_reference(shape, rx, ry):
    picture = random_picture(shape)
    before = picture.copy()
    result = quorblend.box_blur(picture, rx=rx, ry=ry)
    assert isinstance(result, np.ndarray) and result.dtype == np.uint8
    assert result.shape == shape and result.flags.c_contiguous
    np.testing.assert_array_equal(result, blurred(before, rx, ry))
    np.testing.assert_array_equal(picture, before)  # not in place

    quorblend.box_blur_inplace(picture, rx=rx, ry=ry)
    np.testing.assert_array_equal(picture, result)


def test_radius_gives_both_and_rx_ry_each_their_own():
    picture = random_picture((40, 60, 3))
    np.testing.assert_array_equal(quorblend.box_blur(picture), blurred(picture, 20, 20))
    np.testing.assert_array_equal(quorblend.box_blur(picture, 5), blurred(picture, 5, 5))
    np.testing.assert_array_equal(quorblend.box_blur(picture, 5, rx=2), blurred(picture, 2, 5))
    np.testing.assert_array_equal(quorblend.box_blur(picture, 5, ry=9), blurred(picture, 5, 9))
    np.testing.assert_array_equal(quorblend.box_blur(picture, np.int64(4)),
                                  blurred(picture, 4, 4))


# Views of a larger array: rows at other strides and either way up, pixels and their bytes in
# reverse order; each gives the blur of the view as numpy sees it.
VIEWS = {
    "rows of a wider picture": lambda a: a[3:40, 5:50],
    "every other row": lambda a: a[::2, 2:60],
    "upside down": lambda a: a[::-1],
    "right to left": lambda a: a[:, ::-1],
    "bytes of a pixel reversed": lambda a: a[..., ::-1],
    "all reversed, every third row": lambda a: a[::-3, ::-1, ::-1],
    "one row": lambda a: a[7:8],
    "one column of a wider picture": lambda a: a[:, 9:10],
}


@pytest.mark.parametrize("channels", [1, 3, 4])
@pytest.mark.parametrize("view", VIEWS.values(), ids=VIEWS.keys())
def test_strided_views_in_place_and_not(view, channels):
    whole = random_picture((50, 64, channels), seed=channels)
    picture = view(whole)
    expected = blurred(picture, 4, 3)
    np.testing.assert_array_equal(quorblend.box_blur(picture, rx=4, ry=3), expected)

    outside = whole.copy()
    view(outside)[...] = 0
    quorblend.box_blur_inplace(picture, rx=4, ry=3)
    np.testing.assert_array_equal(picture, expected)
    # Nothing outside the view was touched: between its rows, beside them, around it.
    view(whole)[...] = 0
    np.testing.assert_array_equal(whole, outside)


def test_grey_views_of_two_dimensions():
    whole = random_picture((30, 90))
    for picture in (whole[::-1, 10:70], whole[:, ::-1], whole[1::4]):
        np.testing.assert_array_equal(quorblend.box_blur(picture, 6), blurred(picture, 6, 6))


def test_out_receives_the_blur_and_is_returned():
    picture = random_picture((31, 45, 3))
    before = picture.copy()
    out = np.full_like(picture, 7)
    assert quorblend.box_blur(picture, 3, out=out) is out
    np.testing.assert_array_equal(out, blurred(before, 3, 3))
    np.testing.assert_array_equal(picture, before)

    # An out laid out differently from image: a reversed view of a wider array.
    wider = np.zeros((31, 60, 3), np.uint8)
    out = wider[::-1, 5:50]
    assert quorblend.box_blur(picture, 3, out=out) is out
    np.testing.assert_array_equal(out, blurred(before, 3, 3))
    assert not wider[:, :5].any() and not wider[:, 50:].any()

    # out=image is the blur in place.
    assert quorblend.box_blur(picture, 3, out=picture) is picture
    np.testing.assert_array_equal(picture, blurred(before, 3, 3))


@pytest.mark.parametrize("overlap", [
    lambda a: (a[:, :40], a[:, 2:42]),      # out two pixels to the right of image
    lambda a: (a[:40], a[1:41]),            # out one row down
    lambda a: (a[:40, :40], a[:40, :40][::-1]),  # the same bytes upside down
])
def test_out_sharing_memory_with_image_gets_the_blur_of_image_as_it_was(overlap):
    whole = random_picture((42, 44, 3))
    image, out = overlap(whole)
    expected = blurred(image.copy(), 5, 2)
    quorblend.box_blur(image, rx=5, ry=2, out=out)
    np.testing.assert_array_equal(out, expected)


def test_objects_with_the_buffer_protocol():
    picture = random_picture((20, 30, 4))
    pixels = bytearray(picture.tobytes())
    view = memoryview(pixels).cast("B", picture.shape)
    result = quorblend.box_blur(view, 2)
    assert isinstance(result, np.ndarray) and result.shape == picture.shape
    np.testing.assert_array_equal(result, blurred(picture, 2, 2))
    assert bytes(pixels) == picture.tobytes()

    quorblend.box_blur_inplace(view, 2)
    assert bytes(pixels) == result.tobytes()

    # A read-only buffer is blurred into a new array.
    frozen = memoryview(picture.tobytes()).cast("B", (20, 120))
    np.testing.assert_array_equal(quorblend.box_blur(frozen, 1), blurred(picture.reshape(20, 120),
                                                                          1, 1))


@pytest.mark.parametrize("shape", [(0, 5, 3), (4, 0), (0, 0, 1)], ids=str)
def test_a_picture_without_pixels_is_left_alone(shape):
    picture = np.zeros(shape, np.uint8)
    result = quorblend.box_blur(picture, 3)
    assert result.shape == shape and result is not picture
    assert quorblend.box_blur_inplace(picture, 3) is None


@pytest.mark.parametrize("channels", [1, 3, 4])
@pytest.mark.parametrize("threads", [1, 2, 0])
def test_the_same_bytes_as_the_c_call(channels, threads):
    # Large enough for the library to cut it into bands when it may; rows padded apart.
    height, width, rx, ry = 760, 1030, 13, 6
    padded = random_picture((height, width * channels + 24), seed=channels)
    picture = padded[:, :width * channels].reshape(height, width, channels)
    if channels == 1:
        picture = picture[:, :, 0]
    result = quorblend.box_blur(picture, rx=rx, ry=ry, threads=threads)

    rows = padded.copy()
    assert c_blur(rows, width, channels, rx, ry, threads) == 0
    assert result.tobytes() == np.ascontiguousarray(rows[:, :width * channels]).tobytes()
    np.testing.assert_array_equal(result, blurred(picture, rx, ry))

    quorblend.box_blur_inplace(picture, rx=rx, ry=ry, threads=threads)
    assert padded.tobytes() == rows.tobytes()  # the padding left alone, as by the C call


class TestPillow:
    Image = pytest.importorskip("PIL.Image")

    @pytest.mark.parametrize("mode, channels", [("L", 1), ("RGB", 3), ("RGBA", 4),
                                                ("CMYK", 4)])
    def test_an_image_in_gives_one_out(self, mode, channels):
        pixels = random_picture((21, 34, channels))
        image = self.Image.frombytes(mode, (34, 21), pixels.tobytes())
        expected = blurred(pixels, 4, 2).tobytes()
        result = quorblend.box_blur(image, rx=4, ry=2)
        assert isinstance(result, self.Image.Image)
        assert (result.mode, result.size) == (mode, (34, 21))
        assert result.tobytes() == expected
        assert image.tobytes() == pixels.tobytes()

        assert quorblend.box_blur_inplace(image, rx=4, ry=2) is None
        assert image.tobytes() == expected

    def test_modes_without_a_meaningful_mean_and_out_are_refused(self):
        palette = self.Image.new("P", (5, 5))
        with pytest.raises(ValueError, match="mode 'P'"):
            quorblend.box_blur(palette)
        with pytest.raises(TypeError, match="out"):
            quorblend.box_blur(self.Image.new("RGB", (5, 5)), out=np.zeros((5, 5, 3), np.uint8))
        with pytest.raises(ValueError, match="radius"):
            quorblend.box_blur(self.Image.new("RGB", (5, 5)), 0)
