#pragma once

// Wave: concentric sine ripples spreading from the centre of the raster.
//
// Rows are counted from the bottom here (y = 0 is the last row as displayed); columns from the
// left. With W x H the raster's size, cx = (W - 1) / 2, cy = (H - 1) / 2, and aspect factors
// xs = hh / hw, ys = 1 when hw < hh (xs = 1, ys = hw / hh when hw > hh; both 1 when equal) for
// hw = W / 2, hh = H / 2, output pixel (x, y) is read from
//   dx = (x - cx) xs, dy = (y - cy) ys, r = sqrt(dx^2 + dy^2),
//   a = sin(r / (2 wavelength) x 2 pi + phase x pi / 180) x amplitude,
//   sx = (a + dx) / xs + cx, sy = (a + dy) / ys + cy
// (reflective: a = |sin(...)| x amplitude, sx = cx + dx a / xs, sy = cy + dy a / ys) by bilinear
// interpolation: base S = Trunc(sx) limited to 0 .. W - 2 (V likewise to 0 .. H - 2), fractions
// from the unlimited position (sx - Trunc(sx), plus 1 when negative), each byte
// Trunc((1 - fy)((1 - fx) p00 + fx p10) + fy((1 - fx) p01 + fx p11)) from the unchanged
// raster; a neighbour outside the raster (only when W or H is 1) counts as 0. Doubles
// throughout.

#include "document/ie_bitmap.h"

namespace borderlux {

/// Ripples an ie24RGB raster in place; amplitude and wavelength in pixels, phase in degrees.
/// Amplitude 0, wavelength 0 or another format: nothing changes. The alpha plane is left as
/// it is.
void WaveBitmap(TIEBitmap& bmp, int amplitude, int wavelength, int phase, bool reflective);

} // namespace borderlux
