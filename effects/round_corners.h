#pragma once

// Round corners: the four corners of a raster become transparent outside a staircase that
// follows a cubic Bezier curve. Only the alpha plane changes.
//
// A curve P0, P1, P2, P3 sampled with n points gives, for t = h, 2h, ... (h = 1 / n, t summed
// in doubles; no point for t = 0), x = Round(P0.x c0 + P1.x c1 + P2.x c2 + P3.x c3) and y alike,
// with c0 = 1 - 3t + 3t^2 - t^3, c1 = 3t - 6t^2 + 3t^3, c2 = 3t^2 - 3t^3, c3 = t^3 and Round
// taking halves to the even neighbour.
//
// With a = round width, b = round height, n = a + b on a W x H raster:
// - top: the curve (0, b), (0, 0), (a, 0), (a, 0); each point (x, y) with X = min(x, W - 1),
//   Y = min(y, H - 1) both >= 0 clears rows 0 .. Y, columns 0 .. X and their mirror
//   W - 1 - X .. W - 1;
// - bottom: the curve (W, H - b), (W, H), (W - a, H), (W - a, H); each point with
//   X = max(x, 0), Y = max(y, 0) clears rows Y .. H - 1, columns X .. W - 1 and their mirror
//   0 .. W - 1 - X (nothing when X > W - 1 or Y > H - 1);
// - then FullyOpaque is set from the plane.

#include "document/ie_bitmap.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace borderlux {

struct CurvePoint {
    int64_t x = 0, y = 0;
};

/// Calls visit with each of the n points of the curve in order (none for n < 1).
void ForEachBezierPoint(CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3, int64_t n,
    const std::function<void(CurvePoint)>& visit);
/// The n points as a list.
std::vector<CurvePoint> SampleBezier(
    CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3, int64_t n);

/// Rounds the corners of any raster (its alpha plane is made, all 255, when something is
/// cleared and it has none). Nothing changes when W, H, a or b is 0, or when a or b is
/// negative.
void RoundImageBitmap(TIEBitmap& bmp, int roundWidth, int roundHeight);

} // namespace borderlux
