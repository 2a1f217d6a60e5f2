// Small files made by the tests that ask a decoder for the most it gives.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace testsupport {

// A PNG chunk's CRC (ISO 3309, over its type and data).
inline std::uint32_t PngCrc(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k) {
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
    }
    return ~crc;
}

// `value` in 4 bytes, most significant first, as PNG writes its numbers.
inline QByteArray Big32(std::uint32_t value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    }
    return bytes;
}

// A PNG chunk: its length, type, data and CRC.
inline QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
    return Big32(static_cast<std::uint32_t>(data.size())) + type + data +
           Big32(PngCrc(type + data));
}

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
