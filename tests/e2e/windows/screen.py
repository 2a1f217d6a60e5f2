"""The screen of an Xvfb server started with -fbdir: its frame buffer is a file in the X Window
Dump format, which Xvfb keeps current, so the pixels on the screen can be read without any
other program. Also a small PNG writer, for screenshots."""

import os
import struct
import subprocess
import zlib


def start_xvfb(fbdir, width, height):
    """Starts Xvfb on a free display it picks itself, one screen of width x height at 24 bits
    with its frame buffer in fbdir. (the process, the display such as ":1", its Screen)"""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
         "-nolisten", "tcp", "-fbdir", fbdir],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        display = f.readline().strip()
    return xvfb, ":" + display, Screen(os.path.join(fbdir, "Xvfb_screen0"))


class Screen:
    """The pixels of an Xvfb screen of 24 or 32 bits a pixel, read afresh on every grab."""

    def __init__(self, path):
        self.path = path

    def grab(self):
        """(width, height, rows) with rows a list of bytes objects, 3 bytes (R, G, B) a pixel."""
        with open(self.path, "rb") as f:
            data = f.read()
        header_size, version, _format, depth, width, height = struct.unpack(">6I", data[:24])
        if version != 7:
            raise ValueError("not an X Window Dump of version 7")
        (_xoffset, byte_order, _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line,
         _visual_class, red_mask, green_mask, blue_mask, _bits_per_rgb, colormap_entries,
         ncolors, _ww, _wh, _wx, _wy, _border) = struct.unpack(">19I", data[24:100])
        if bits_per_pixel != 32 or depth != 24:
            raise ValueError("expected 24 bits deep in 32-bit pixels, got %d/%d"
                             % (depth, bits_per_pixel))
        start = header_size + 12 * ncolors
        rows = []
        for y in range(height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + 4 * width]
            if byte_order == 0:  # LSBFirst: B, G, R, X
                b, g, r = line[0::4], line[1::4], line[2::4]
            else:
                r, g, b = line[1::4], line[2::4], line[3::4]
            row = bytearray(3 * width)
            row[0::3], row[1::3], row[2::3] = r, g, b
            rows.append(bytes(row))
        return width, height, rows

    def region(self, left, top, width, height):
        """The rows of a rectangle of the screen, RGB."""
        _w, _h, rows = self.grab()
        return [row[3 * left:3 * (left + width)] for row in rows[top:top + height]]


def write_png(path, width, height, rows):
    """Writes RGB rows (bytes, 3 a pixel) as an 8-bit truecolour PNG."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))
