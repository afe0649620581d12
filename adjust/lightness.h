#pragma once

// Lightness: every colour channel moved towards white or black by a fraction of its distance
// to that end.
//
// Shared rules of this header:
// - The bitmap is changed in place; every used byte of a row is one channel (blue, green, red
//   alike), row padding is left alone. An empty bitmap is left unchanged.
// - Amounts are in 1/255 of the distance: 0 changes nothing, 255 and more reach the end
//   (white or black). The window's slider position p maps to lighten 2p (p > 0) or darken
//   -2p (p <= 0), so amounts run from 0 to 400.

#include "document/ie_bitmap.h"

namespace borderlux {

/// 255 when v > 255, 0 when v < 0, else v.
constexpr int ClampByte(int v)
{
    return v > 255 ? 255 : (v < 0 ? 0 : v);
}

/// Each channel c becomes ClampByte(c + (amount x (255 - c)) div 255), div truncating toward
/// zero. Only ie24RGB bitmaps are changed (the format is never changed); others are left alone.
void LightenBitmap(TIEBitmap& bitmap, int amount);

/// Converts the bitmap to ie24RGB first, then each channel c becomes
/// ClampByte(c - (c x amount) div 255).
void DarkenBitmap(TIEBitmap& bitmap, int amount);

} // namespace borderlux
