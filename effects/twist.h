#pragma once

// Twist: every pixel takes its colour from a point of the photo at the same distance from the
// centre, turned by an angle that falls off linearly with that distance.
//
// Shared rules of this header:
// - Real quantities are 32-bit floats. Each is computed from its operands in double precision
//   and rounded to a float once, when it is assigned; the colour sums are rounded to a float
//   after each addition.
// - Amount K = 201 - 2p for the window's slider position p (0 to 100): odd, 1 (strongest) to
//   201 (weakest). K >= 1.
// - Rasters are ie24RGB; D has the size of S and every pixel of D is written. Points that fall
//   outside S wrap around to the opposite side.

#include "document/ie_bitmap.h"

namespace borderlux {

/// The 32-bit float nearest to pi / 2 (1.57079637050628662109375).
constexpr float kTwistQuarter = 1.5707964f;

/// The angle of (dx, dy): dx = 0: kTwistQuarter when dy > 0, else -kTwistQuarter; otherwise
/// arctan(dy / dx), plus pi when dx < 0, rounded to a float (between -pi/2 and 3pi/2).
float VectorAngle(float dx, float dy);

/// Where destination pixel (x, y) of a width x height picture samples the source.
struct TwistSample {
    /// The sampling point in source pixels.
    float fx = 0, fy = 0;
    /// Its integer part (truncated toward zero), wrapped into the picture.
    int ix = 0, iy = 0;
    /// Weights of columns ix, ix + 1 and rows iy, iy + 1. For a non-negative coordinate the
    /// second weight is the fraction; for a negative one the first weight is.
    float wx0 = 0, wx1 = 0, wy0 = 0, wy1 = 0;
};

/// With cx = (width - 1) / 2, cy = (height - 1) / 2, dx = x - cx, dy = y - cy,
/// r = sqrt(dx^2 + dy^2): the centre (r = 0) samples (cx, cy); every other point samples
/// (cx + r cos t, cy + r sin t) with t = VectorAngle(dx, dy) - r / amount + kTwistQuarter.
/// Wrap of the integer part: below 0 it becomes (size - 1) - ((-i) mod size), above
/// size - 1 it becomes i mod size.
TwistSample TwistSampleAt(int width, int height, int amount, int x, int y);

/// Fills destination, reallocated to the source's size unless it has it, pixel by pixel:
/// channel k is the sum over the neighbours (ix, iy), (ix, iy + 1), (ix + 1, iy),
/// (ix + 1, iy + 1) of TwistSampleAt (a neighbour beyond the last row or column is row or
/// column 0) of channel k times wx x wy, rounded to the nearest integer (halves to even).
/// An empty source gives an empty destination. Returns false when no storage can be had for
/// destination (left empty). destination must not be source.
///
/// The fast path shares the arctangent of mirrored pixels, computes sine and cosine with its
/// own kernel and falls back to the library's where a result could round otherwise, and splits
/// rows over worker threads: its output is TwistBitmapStraight's, bit for bit.
bool TwistBitmap(const TIEBitmap& source, TIEBitmap& destination, int amount);

/// The straightforward per-pixel implementation of TwistBitmap (TwistSampleAt for each
/// pixel, the library's double-precision functions), kept as the reference its fast path is
/// tested and timed against.
bool TwistBitmapStraight(const TIEBitmap& source, TIEBitmap& destination, int amount);

namespace twist_detail {
/// The fast path's sine and cosine of n angles, in double precision; within 2^-50 of the
/// library's for |angle| < 2^19 (tests check the bound the fall-back relies on).
void SinCos(const double* angle, double* sine, double* cosine, int n);
} // namespace twist_detail

} // namespace borderlux
