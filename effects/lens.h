#pragma once

// Lens: an elliptical area of the raster seen through a convex glass lens.
//
// Region: with hw = width div 2, hh = height div 2 (towards zero), the rectangle
// left = x - hw, top = y - hh, right = x + hw, bottom = y + hh is limited to the raster
// (0 .. W - 1, 0 .. H - 1); the region is its RW = right - left columns and RH = bottom - top
// rows from (left, top): column `right` and row `bottom` stay untouched. The ellipse has the
// semi-axes rx = RW / 2, ry = RH / 2 and is centred in the region.
//
// Pixel (i, j) of the region, with dx = i - rx + 0.5 and dy = ry - j - 0.5 (y pointing up), is
// inside when ry^2 - ry^2 dx^2 / rx^2 > dy^2 (strictly: a pixel on the ellipse is outside).
// Inside, the offsets are refracted through the surface z = sqrt((1 - dx^2/rx^2 - dy^2/ry^2) m^2),
// m = min(rx, ry) (z negated for n <= 0), each axis apart: for d = dx (then dy),
//   theta = arccos(d / sqrt(d^2 + z^2)), alpha = pi/2 - theta, beta = arcsin(sin(alpha) / |n|),
//   d' = d - z tan(alpha - beta),
// with arccos(v) = atan2(sqrt(1 - v^2), v) and arcsin(v) = atan2(v, sqrt(1 - v^2)). The pixel
// becomes the unchanged raster's pixel at column left + Trunc(ox + rx) and row
// top + Trunc(ry - oy), each Trunc limited to 0 .. W - 1 (H - 1) and the sums to the last
// column (row). Nearest sample, bytes copied as they are. With n = 1 every pixel maps to
// itself.

#include "document/ie_bitmap.h"

namespace borderlux {

/// The lens centred at column x, row y (rows from the top) of an ie24RGB raster, width x
/// height pixels large, refraction n. Nothing changes for -1 < n < 1, a negative width or
/// height, a region of no pixels, or another format. The alpha plane is left as it is.
void LensBitmap(TIEBitmap& bmp, int x, int y, int width, int height, double refraction);

} // namespace borderlux
