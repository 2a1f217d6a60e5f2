#!/usr/bin/env python3
"""End-to-end tests of quorblend.exe under Wine, in an X server of their own (Xvfb), driven
with xdotool as a person would. The screen's pixels come straight from Xvfb's frame buffer;
what they must be comes from picture_reference.exe, which decodes the pictures with the same
system picture object (Wine's JPEG decoder is not libjpeg-turbo) and blurs them exactly.

    e2e_test.py --exe quorblend.exe --reference picture_reference.exe --prefix WINEPREFIX
                --source SOURCE_DIR
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen as screen_module  # noqa: E402

ARGS = None
ENV = None
SCREEN = None
XVFB = None
WORK = None
PHOTO = None
BLURRED = None
BLURRED_22 = None

SCREEN_SIZE = (1280, 1024)
CLIENT_SIZE = (1032, 623)
# The design in pixels at 96 dots per inch (15 twips a pixel).
OPEN_BUTTON = (16 + 44, 592 + 12)
BLUR_BUTTON = (128 + 44, 592 + 12)
# The radius scroll bar: 657 x 17 at (304, 598); its right arrow, and its trough right of the
# thumb (which stands near the left end at 20 of 1..500).
RADIUS_RIGHT_ARROW = (304 + 657 - 8, 598 + 8)
RADIUS_TROUGH = (304 + 400, 598 + 8)
RADIUS_THUMB = (304 + 48, 598 + 8)
# The label that shows the radius, at (976, 598).
RADIUS_LABEL = (976, 598, 40, 16)
# The frame's inner area: the box at (8, 8), 1007 x 569, inside its 2-pixel sunken edge.
FRAME_INNER = (10, 10, 1003, 565)


def xdotool(*arguments, check=True):
    result = subprocess.run(["xdotool", *map(str, arguments)], env=ENV, capture_output=True,
                            timeout=30)
    if check and result.returncode != 0:
        raise AssertionError("xdotool %s: %s" % (" ".join(map(str, arguments)),
                                                 result.stderr.decode(errors="replace")))
    return result.stdout.decode("utf-8", errors="replace").strip()


def wait_for(done, timeout=20.0, step=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = done()
        if value:
            return value
        if time.monotonic() > deadline:
            return value
        time.sleep(step)


def find_window(title_pattern, timeout=20.0, exclude=()):
    def found():
        out = xdotool("search", "--onlyvisible", "--name", title_pattern, check=False)
        ids = [i for i in out.split("\n") if i and i not in exclude]
        return ids[0] if ids else ""
    return wait_for(found, timeout)


def park_pointer():
    """Xvfb draws the pointer into its frame buffer: it waits in the screen's corner, away from
    the window, whenever the screen is compared."""
    xdotool("mousemove", 0, 0)


def keys_into(window, *arguments):
    """Xvfb sends the keyboard to the window under the pointer: the pointer goes over `window`
    (its middle for a dialog, where no control takes a click anyway) for the keys."""
    x, y, width, height = window_geometry(window)
    xdotool("mousemove", x + width // 2, y + height // 2)
    xdotool(*arguments)
    park_pointer()


def window_title(window):
    return xdotool("getwindowname", window, check=False)


def window_geometry(window):
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).split("\n"):
        key, _, value = line.partition("=")
        values[key] = int(value) if value.lstrip("-").isdigit() else value
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    width, height = int(match.group(1)), int(match.group(2))
    pixels = data[match.end():]
    rows = [pixels[3 * width * y:3 * width * (y + 1)] for y in range(height)]
    return width, height, rows


def write_bmp(path, width, height, colour_of):
    """A 24-bit bottom-up BMP whose pixel (x, y) has colour_of(x, y) = (r, g, b)."""
    stride = (3 * width + 3) & ~3
    body = bytearray()
    for y in range(height - 1, -1, -1):
        for x in range(width):
            r, g, b = colour_of(x, y)
            body += bytes((b, g, r))
        body += b"\0" * (stride - 3 * width)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def run_wine(*arguments):
    subprocess.run(["wine", *arguments], env=ENV, check=True, timeout=120,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def to_windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def setUpModule():
    global ENV, SCREEN, XVFB, WORK, PHOTO, BLURRED, BLURRED_22
    WORK = tempfile.mkdtemp(prefix="quorblend-e2e-")
    fbdir = os.path.join(WORK, "fb")
    os.mkdir(fbdir)
    XVFB, display, SCREEN = screen_module.start_xvfb(fbdir, *SCREEN_SIZE)
    ENV = dict(os.environ, DISPLAY=display, WINEPREFIX=ARGS.prefix,
               WINEDEBUG="-all,+debugstr", WINEDLLOVERRIDES="mscoree,mshtml=")
    # Wine's desktop process belongs to the first program of a session: none left from tests
    # without this display.
    subprocess.run(["wineserver", "-k"], env=ENV, check=False)
    PHOTO = os.path.join(WORK, "photo.ppm")
    BLURRED = os.path.join(WORK, "blurred.ppm")
    run_wine(ARGS.reference, os.path.join(ARGS.source, "resources", "builtin-photo.jpg"), "20",
             PHOTO, BLURRED)
    PHOTO, BLURRED = read_ppm(PHOTO), read_ppm(BLURRED)
    BLURRED_22 = os.path.join(WORK, "blurred-22.ppm")
    run_wine(ARGS.reference, os.path.join(ARGS.source, "resources", "builtin-photo.jpg"), "22",
             os.path.join(WORK, "photo-again.ppm"), BLURRED_22)
    BLURRED_22 = read_ppm(BLURRED_22)


def tearDownModule():
    subprocess.run(["wineserver", "-k"], env=ENV, check=False)
    if XVFB is not None:
        XVFB.terminate()
        XVFB.wait(10)
    shutil.rmtree(WORK, ignore_errors=True)


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.log = open(os.path.join(WORK, "program-%s.log" % self.id().split(".")[-1]), "w+b")
        self.program = subprocess.Popen(["wine", ARGS.exe], env=ENV, cwd=WORK,
                                        stdout=subprocess.DEVNULL, stderr=self.log)
        self.window = find_window("^Quorblend$")
        self.assertTrue(self.window, "the window did not appear")
        self.origin = window_geometry(self.window)[:2]
        park_pointer()
        self.assertTrue(wait_for(lambda: self.frame_differs(PHOTO, (16, 8)) == 0),
                        "the photo did not appear")

    def tearDown(self):
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait(30)
        self.log.close()

    def at(self, point):
        return self.origin[0] + point[0], self.origin[1] + point[1]

    def click(self, point):
        x, y = self.at(point)
        xdotool("mousemove", x, y)
        xdotool("click", "1")
        park_pointer()

    def frame_differs(self, picture, offset):
        """Pixels of the frame that are not `picture` shown from its pixel `offset`."""
        width, height, rows = picture
        left, top, inner_width, inner_height = FRAME_INNER
        shown = SCREEN.region(self.origin[0] + left, self.origin[1] + top, inner_width,
                              inner_height)
        ox, oy = offset
        differing = 0
        for j in range(inner_height):
            expected = rows[oy + j][3 * ox:3 * (ox + inner_width)]
            if shown[j] != expected:
                differing += sum(1 for i in range(inner_width)
                                 if shown[j][3 * i:3 * i + 3] != expected[3 * i:3 * i + 3])
        return differing

    def open_through_dialog(self, path):
        self.click(OPEN_BUTTON)
        dialog = find_window("^选择图像$")
        self.assertTrue(dialog, "the open-file dialog did not appear")
        time.sleep(0.5)
        keys_into(dialog, "type", "--delay", "10", to_windows_path(path))
        keys_into(dialog, "key", "Return")
        return dialog

    def test_opens_centred_with_the_title_quorblend(self):
        self.assertEqual(window_title(self.window), "Quorblend")
        x, y, width, height = window_geometry(self.window)
        self.assertEqual((width, height), CLIENT_SIZE)
        # Centred by the outer rectangle; without a window manager Xvfb shows no frame, so the
        # client area sits the caption's height below the middle.
        self.assertLessEqual(abs(x + width / 2 - SCREEN_SIZE[0] / 2), 1)
        self.assertTrue(0 <= y + height / 2 - SCREEN_SIZE[1] / 2 <= 30, y)

    def test_clicking_blur_shows_the_blurred_photo_and_the_time_in_the_title(self):
        self.click(BLUR_BUTTON)
        timing = re.compile("^Quorblend用时：[0-9]+ms$")
        self.assertTrue(wait_for(lambda: timing.match(window_title(self.window))),
                        window_title(self.window))
        self.assertEqual(wait_for(lambda: self.frame_differs(BLURRED, (16, 8)) == 0), True,
                         "%d pixels of the frame are not the blurred photo"
                         % self.frame_differs(BLURRED, (16, 8)))
        print("\ntitle after the blur: %s" % window_title(self.window))

    def test_resizing_the_window_moves_nothing(self):
        xdotool("windowsize", self.window, 1200, 700)
        self.assertTrue(wait_for(lambda: window_geometry(self.window)[2:] == (1200, 700)),
                        window_geometry(self.window))
        self.origin = window_geometry(self.window)[:2]
        time.sleep(0.5)
        self.assertEqual(self.frame_differs(PHOTO, (16, 8)), 0, "the frame moved or changed")

    def test_an_arrow_and_a_trough_click_each_add_one_to_the_radius(self):
        self.click(RADIUS_RIGHT_ARROW)
        self.click(RADIUS_TROUGH)
        self.click(BLUR_BUTTON)
        self.assertTrue(wait_for(lambda: self.frame_differs(BLURRED_22, (16, 8)) == 0),
                        "%d pixels of the frame are not the blur at radius 22"
                        % self.frame_differs(BLURRED_22, (16, 8)))

    def test_the_radius_follows_a_dragged_thumb_only_when_it_is_released(self):
        def label():
            left, top, width, height = RADIUS_LABEL
            return SCREEN.region(self.origin[0] + left, self.origin[1] + top, width, height)
        shown = label()
        x, y = self.at(RADIUS_THUMB)
        xdotool("mousemove", x, y)
        xdotool("mousedown", "1")
        for step in range(1, 11):
            xdotool("mousemove", x + 20 * step, y)
        time.sleep(0.5)
        self.assertEqual(label(), shown, "the label changed while the thumb was dragged")
        xdotool("mouseup", "1")
        park_pointer()
        self.assertTrue(wait_for(lambda: label() != shown), "the label did not follow the thumb")

    def test_enter_on_the_blur_button_which_has_the_focus_at_start_blurs(self):
        keys_into(self.window, "key", "Return")
        self.assertTrue(wait_for(lambda: window_title(self.window).endswith("ms")),
                        window_title(self.window))
        self.assertTrue(wait_for(lambda: self.frame_differs(BLURRED, (16, 8)) == 0))

    def test_tab_walks_radius_container_and_picture_to_the_open_button(self):
        for _ in range(4):  # Radius, Container, Pic, CmdOpen
            keys_into(self.window, "key", "Tab")
        keys_into(self.window, "key", "Return")
        dialog = find_window("^选择图像$")
        self.assertTrue(dialog, "Enter after four Tabs did not reach the open button")
        keys_into(dialog, "key", "Escape")
        self.assertTrue(wait_for(lambda: not find_window("^选择图像$", timeout=1)))
        self.assertEqual(window_title(self.window), "Quorblend", "nothing was blurred")

    def test_a_left_button_drag_moves_the_picture_by_exactly_the_drag(self):
        x, y = self.at((400, 300))
        xdotool("mousemove", x, y)
        xdotool("mousedown", "1")
        for step in range(1, 6):  # 10 right and 5 down, in steps
            xdotool("mousemove", x + 2 * step, y + step)
        xdotool("mouseup", "1")
        park_pointer()
        # Pic moved from (-16, -8) to (-6, -3).
        self.assertTrue(wait_for(lambda: self.frame_differs(PHOTO, (6, 3)) == 0),
                        "%d pixels of the frame are not the moved photo"
                        % self.frame_differs(PHOTO, (6, 3)))

    def test_a_bmp_typed_into_the_real_dialog_shows_centred_and_pixel_exact(self):
        path = os.path.join(WORK, "small.bmp")
        colour = lambda x, y: ((7 * x) % 256, (3 * y) % 256, (x * y) % 256)  # noqa: E731
        write_bmp(path, 200, 100, colour)
        self.open_through_dialog(path)
        # Left (1003 - 200) / 2 = 401.5 and Top (565 - 100) / 2 = 232.5: the box at the nearest
        # whole pixels, halves upwards.
        left, top = FRAME_INNER[0] + 402, FRAME_INNER[1] + 233

        def shows_bmp():
            rows = SCREEN.region(self.origin[0] + left, self.origin[1] + top, 200, 100)
            return all(rows[y] == b"".join(bytes(colour(x, y)) for x in range(200))
                       for y in range(100))
        self.assertTrue(wait_for(shows_bmp), "the BMP is not shown centred and exact")
        # Around it the frame's own face colour, as beside the frame.
        face = SCREEN.region(self.origin[0] + 2, self.origin[1] + 2, 1, 1)[0]
        self.assertEqual(SCREEN.region(self.origin[0] + left - 1, self.origin[1] + top - 1, 1, 1)[0],
                         face)
        self.assertEqual(SCREEN.region(self.origin[0] + left + 200, self.origin[1] + top + 100,
                                       1, 1)[0], face)
        self.assertEqual(window_title(self.window), "Quorblend")

    def test_a_picture_with_a_chinese_name_opens(self):
        # The record's path is in the ANSI code page, UTF-8 by the manifest. xdotool cannot type
        # Chinese into Wine, so the person goes to the folder and double-clicks its one file.
        folder = os.path.join(WORK, "cn")
        os.makedirs(folder, exist_ok=True)
        write_bmp(os.path.join(folder, "沙丘草.bmp"), 40, 20, lambda x, y: (200, 10 + x, 10 + y))
        dialog = self.open_through_dialog(folder + "/")
        time.sleep(0.5)
        x, y, _width, _height = window_geometry(dialog)
        xdotool("mousemove", x + 40, y + 43)  # the first file of the list
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        park_pointer()
        left, top = FRAME_INNER[0] + 482, FRAME_INNER[1] + 273  # (1003 - 40) / 2, (565 - 20) / 2

        def shows_bmp():
            rows = SCREEN.region(self.origin[0] + left, self.origin[1] + top, 40, 20)
            return all(rows[y] == b"".join(bytes((200, 10 + x, 10 + y)) for x in range(40))
                       for y in range(20))
        self.assertTrue(wait_for(shows_bmp), "the picture with the Chinese name is not shown")
        self.assertFalse(find_window("^选择图像$", timeout=0.5), "a message box came")

    def test_a_long_chinese_name_comes_back_whole_from_the_real_dialog(self):
        # 83 Chinese characters and ".bmp": 253 bytes in UTF-8, the path over the 254 bytes
        # that a buffer of 255 holds, and within the 381 of the program's.
        folder = os.path.join(WORK, "cnlong")
        os.makedirs(folder, exist_ok=True)
        name = "沙丘草图片" * 16 + "长名字" + ".bmp"
        self.assertEqual(len(name.encode()), 253)
        path = os.path.join(folder, name)
        self.assertGreater(len(to_windows_path(path).encode()), 255)
        write_bmp(path, 40, 20, lambda x, y: (20 + x, 200, 10 + y))
        dialog = self.open_through_dialog(folder + "/")
        time.sleep(0.5)
        x, y, _width, _height = window_geometry(dialog)
        xdotool("mousemove", x + 40, y + 43)  # the first file of the list
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        park_pointer()
        left, top = FRAME_INNER[0] + 482, FRAME_INNER[1] + 273

        def shows_bmp():
            rows = SCREEN.region(self.origin[0] + left, self.origin[1] + top, 40, 20)
            return all(rows[y] == b"".join(bytes((20 + x, 200, 10 + y)) for x in range(40))
                       for y in range(20))
        self.assertTrue(wait_for(shows_bmp), "the picture with the long Chinese name is not shown")
        self.assertFalse(find_window("^选择图像$", timeout=0.5), "a message box came")

    def test_a_file_that_is_no_picture_brings_the_message_box_and_changes_nothing(self):
        path = os.path.join(WORK, "notes.jpg")
        with open(path, "w") as f:
            f.write("not a picture\n")
        dialog = self.open_through_dialog(path)
        box = find_window("^选择图像$", exclude=(dialog,))
        self.assertTrue(box, "no message box")
        time.sleep(0.3)
        keys_into(box, "key", "Return")
        self.assertTrue(wait_for(lambda: not find_window("^选择图像$", timeout=0.1)),
                        "the message box did not go")
        self.assertIsNone(self.program.poll(), "the program goes on")
        self.assertEqual(self.frame_differs(PHOTO, (16, 8)), 0, "the picture is as it was")
        self.assertEqual(window_title(self.window), "Quorblend")
        self.click(BLUR_BUTTON)
        self.assertTrue(wait_for(lambda: self.frame_differs(BLURRED, (16, 8)) == 0),
                        "the window still blurs")

    def test_closing_after_a_blur_ends_with_status_0_and_no_gdi_object_left(self):
        self.click(BLUR_BUTTON)
        self.assertTrue(wait_for(lambda: window_title(self.window).endswith("ms")))
        keys_into(self.window, "key", "alt+F4")
        self.assertEqual(self.program.wait(30), 0)
        self.log.seek(0)
        log = self.log.read().decode("utf-8", errors="replace")
        self.assertIn("Quorblend: 0 GDI objects alive at exit", log)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
