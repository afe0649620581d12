#pragma once

// Equalization: thresholds, a levels stretch and an optional histogram equalisation that uses
// each pixel's 3 x 3 neighbourhood to spread pixels of one grey level over the output range
// that level owns.
//
// Shared rules of this header:
// - Bitmaps are ie24RGB (bytes blue, green, red); any other format, and an empty bitmap, is
//   left unchanged. They are changed in place; size, row padding and alpha plane stay.
// - Channel triples are given as red, green, blue; each value 0..255 (limited to it).
// - The grey value of a pixel is (21 x red + 71 x green + 8 x blue) div 100.
// - clamp limits to 0..255; Round takes halves to the even neighbour; div truncates.

#include "document/ie_bitmap.h"

#include <array>
#include <cstdint>

namespace borderlux {

/// A value per channel: red, green, blue.
struct ChannelTriple {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const ChannelTriple&, const ChannelTriple&) = default;
};

struct EqualizeParams {
    ChannelTriple lowThreshold { 0, 0, 0 }; ///< T0: values at or below it become 0
    ChannelTriple highThreshold { 255, 255, 255 }; ///< T1: values above it become 255
    ChannelTriple lowLevel { 0, 0, 0 }; ///< E0: start of the levels stretch
    ChannelTriple highLevel { 255, 255, 255 }; ///< E1: end of the levels stretch
    bool equalize = false; ///< histogram equalisation follows
    friend bool operator==(const EqualizeParams&, const EqualizeParams&) = default;
};

/// Grey value of a pixel.
constexpr int GreyOf(int r, int g, int b)
{
    return (21 * r + 71 * g + 8 * b) / 100;
}

/// The output range Low(v) .. High(v) that each grey level v owns: the grey histogram of the
/// rows 0 .. H - 2 and columns 0 .. W - 2 (the last row and column are not counted); with
/// step = W x H / 256 (real) and acc = 0, j = 0, for v = 0..255: Low(v) = j; acc += count(v);
/// while acc > step: acc -= step, j += 1; High(v) = j (both limited to 0..255).
struct EqualizeRanges {
    std::array<uint8_t, 256> low {};
    std::array<uint8_t, 256> high {};
};
EqualizeRanges EqualizeRangesOf(const TIEBitmap& bitmap);

/// Applies, in this order:
/// 1. thresholds (skipped when T0 = (0, 0, 0) and T1 = (255, 255, 255)): each channel value at
///    or below T0's becomes 0; then a value above T1's becomes 255;
/// 2. levels: every channel of E1 below 1 is raised to 1; skipped when E0 then equals E1.
///    A(v) = clamp(Round((v - E0) / D x 255)) with D = 255 - E0 (1 when that is 0),
///    B(u) = clamp(Round(u / E1 x 255)), and v becomes B(A(v));
/// 3. with `equalize`, on the result of 1 and 2: the ranges of EqualizeRangesOf; for each pixel
///    the 3 x 3 mean of each channel (indices limited to the picture, sum div 9) gives
///    (mR, mG, mB), gm its grey value and gp the pixel's own grey. If Low(gp) = High(gp) every
///    channel value v becomes Low(v); else if gm > High(gp) every v becomes High(v); else if
///    gm < Low(gp) every v becomes Low(v); else the pixel becomes the mean. Every pixel is
///    computed from the picture as it was before this step.
/// The first-use values (EqualizeParams{}) change nothing.
void EqualizeBitmap(TIEBitmap& bitmap, const EqualizeParams& params);

} // namespace borderlux
