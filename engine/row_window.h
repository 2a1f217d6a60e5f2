// SPDX-License-Identifier: LGPL-2.1-or-later
// The rows of a vertical window, as every form of the blur counts them. A picture may be as
// high as an int goes, so y + radius is taken in 64 bits: for the last rows of such a picture
// it is beyond INT_MAX.
#pragma once

#include <algorithm>
#include <cstdint>

namespace engine {

// Row y's window, rows y - radius .. y + radius, cut to rows 0 .. height - 1.
struct RowWindow {
    int top;
    int bottom;

    constexpr int Rows() const { return bottom - top + 1; }
};

constexpr RowWindow RowWindowOf(int y, int radius, int height) {
    return {std::max(0, y - radius),
            static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + radius, height - 1))};
}

// The row that enters row y's window, which the window of row y - 1 does not hold, and the row
// that leaves it, which that of row y - 1 holds and row y's does not; -1 where there is none
// in the picture.
constexpr int EnteringRow(int y, int radius, int height) {
    const std::int64_t row = std::int64_t{y} + radius;
    return row < height ? static_cast<int>(row) : -1;
}

constexpr int LeavingRow(int y, int radius) {
    return y - radius - 1 >= 0 ? y - radius - 1 : -1;
}

}  // namespace engine
