// Small files made by the tests that ask a decoder for the most it gives.
#pragma once

#include <QByteArray>

namespace testsupport {

// A GIF of `width` x `height` pixels whose data is one pixel: the decoder still takes the
// memory of the whole screen. 35 bytes.
inline QByteArray GifBomb(int width, int height) {
    QByteArray gif("GIF89a");
    const auto word = [&gif](int value) {
        gif.append(static_cast<char>(value & 0xFF)).append(static_cast<char>(value >> 8 & 0xFF));
    };
    word(width);
    word(height);
    gif.append("\x80\x00\x00", 3);  // a global colour table of two colours
    gif.append("\x00\x00\x00\xff\xff\xff", 6);
    gif.append(',');  // one image of 1 x 1 at (0, 0)
    word(0);
    word(0);
    word(1);
    word(1);
    gif.append('\0');
    gif.append("\x02\x02\x44\x01\x00;", 6);  // LZW of one pixel, the end
    return gif;
}

}  // namespace testsupport
