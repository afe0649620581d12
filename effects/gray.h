#pragma once

// Grey: shades of grey with fixed integer weights, the picture staying 24-bit.

#include "document/ie_bitmap.h"

namespace borderlux {

/// The grey value of a pixel: (21 red + 71 green + 8 blue) div 100.
constexpr uint8_t GreyOf(int red, int green, int blue)
{
    return uint8_t((21 * red + 71 * green + 8 * blue) / 100);
}

/// Every pixel of an ie24RGB raster gets GreyOf its bytes in all three bytes, in place. Other
/// formats and the alpha plane are left unchanged.
void ConvertToGrayBitmap(TIEBitmap& bmp);

/// Allows (default) or forbids the vector loop, so tests can compare it with the plain one;
/// results never differ.
void SetGraySimd(bool on);

} // namespace borderlux
