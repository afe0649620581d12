#pragma once

// Tile: the photo replaced by n x n reduced copies of itself.
//
// Shared rules of this header: ie24RGB rasters (others are left alone); the arithmetic is
// integer fixed point with 15 fractional bits, so results are exact to the formulas below.

#include "document/ie_bitmap.h"

namespace borderlux {

/// The least tile size, in pixels, in either direction.
constexpr int kMinTileSize = 5;

/// Reduces source (SW x SH) into tile, whose size DW x DH (at most the source's in each
/// direction) and format ie24RGB are set beforehand:
/// xs = ((SW - 1) x 32768) div DW, ys likewise; tile pixel (x, y) samples the source at
/// (x xs, y ys) / 32768: c0 = (x xs) >> 15, c1 = c0 + 1 (c0 when SW = 1), fx = (x xs) & 32767,
/// r0, r1 = r0 + 1 (r0 on the last row), fy, gy = 32768 - fy; w2 = (fx gy) >> 15, w1 = gy - w2,
/// w4 = (fx fy) >> 15, w3 = fy - w4; each channel (S(c0,r0) w1 + S(c1,r0) w2 + S(c0,r1) w3 +
/// S(c1,r1) w4) >> 15. Nothing happens when the sizes or formats do not fit.
void ShrinkBilinear(const TIEBitmap& source, TIEBitmap& tile);

/// Allows (default) or forbids the AVX2 loop of ShrinkBilinear, so tests can compare it with
/// the plain one; results never differ.
void SetShrinkSimd(bool on);

/// destination becomes W x H, the source's size, holding n x n copies of the source reduced
/// by ShrinkBilinear to tw = W div n by th = H div n, laid from the top left at (c tw, r th);
/// the strips right of n tw and below n th keep the source's pixels. With n <= 0, or a tile
/// smaller than kMinTileSize in either direction, destination is an exact copy of source.
/// destination may be source itself (in place, with a few rows of extra memory); otherwise it
/// is reallocated as needed with its own storage settings. Returns false when no storage can be
/// had (a separate destination is then left empty; in place nothing has been written).
bool TileBitmap(const TIEBitmap& source, TIEBitmap& destination, int count);

} // namespace borderlux
