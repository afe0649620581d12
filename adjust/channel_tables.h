#pragma once

// Per-channel lookup tables over 24-bit rows, shared by the colour adjustments: every pixel's
// blue, green and red bytes go through their own 256-entry table.

#include "document/ie_bitmap.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace borderlux {

/// The `w` pixels of one 24-bit row through the tables, in place. Four pixels at a time are
/// read and written as three 32-bit words (a third of the memory accesses of byte by byte); the
/// bytes are the same.
inline void ApplyChannelTablesToRow(
    uint8_t* row, int w, const uint8_t* blue, const uint8_t* green, const uint8_t* red)
{
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= w; x += 4, row += 12) {
            uint32_t a, b, c;
            std::memcpy(&a, row, 4);
            std::memcpy(&b, row + 4, 4);
            std::memcpy(&c, row + 8, 4);
            // Bytes b g r b | g r b g | r b g r.
            const uint32_t oa = uint32_t(blue[a & 255]) | uint32_t(green[(a >> 8) & 255]) << 8
                | uint32_t(red[(a >> 16) & 255]) << 16 | uint32_t(blue[a >> 24]) << 24;
            const uint32_t ob = uint32_t(green[b & 255]) | uint32_t(red[(b >> 8) & 255]) << 8
                | uint32_t(blue[(b >> 16) & 255]) << 16 | uint32_t(green[b >> 24]) << 24;
            const uint32_t oc = uint32_t(red[c & 255]) | uint32_t(blue[(c >> 8) & 255]) << 8
                | uint32_t(green[(c >> 16) & 255]) << 16 | uint32_t(red[c >> 24]) << 24;
            std::memcpy(row, &oa, 4);
            std::memcpy(row + 4, &ob, 4);
            std::memcpy(row + 8, &oc, 4);
        }
    }
    for (; x < w; ++x, row += 3) {
        row[0] = blue[row[0]];
        row[1] = green[row[1]];
        row[2] = red[row[2]];
    }
}

} // namespace borderlux
