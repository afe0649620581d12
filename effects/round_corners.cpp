#include "effects/round_corners.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace borderlux {

void ForEachBezierPoint(CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3, int64_t n,
    const std::function<void(CurvePoint)>& visit)
{
    if (n < 1)
        return;
    const double h = 1.0 / double(n);
    double t = h;
    for (int64_t k = 0; k < n; ++k, t += h) {
        const double c0 = 1 - 3 * t + 3 * t * t - t * t * t;
        const double c1 = 3 * t - 6 * t * t + 3 * t * t * t;
        const double c2 = 3 * t * t - 3 * t * t * t;
        const double c3 = t * t * t;
        // nearbyint takes halves to the even neighbour in the default rounding mode.
        visit({ int64_t(std::nearbyint(
                    double(p0.x) * c0 + double(p1.x) * c1 + double(p2.x) * c2 + double(p3.x) * c3)),
            int64_t(std::nearbyint(
                double(p0.y) * c0 + double(p1.y) * c1 + double(p2.y) * c2 + double(p3.y) * c3)) });
    }
}

std::vector<CurvePoint> SampleBezier(
    CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3, int64_t n)
{
    std::vector<CurvePoint> points;
    ForEachBezierPoint(p0, p1, p2, p3, n, [&](CurvePoint p) { points.push_back(p); });
    return points;
}

void RoundImageBitmap(TIEBitmap& bmp, int roundWidth, int roundHeight)
{
    if (bmp.IsEmpty() || roundWidth <= 0 || roundHeight <= 0)
        return;
    const int64_t w = bmp.Width(), h = bmp.Height();
    const int64_t a = roundWidth, b = roundHeight;
    const int64_t n = a + b;

    // Every point clears a rectangle anchored at a corner, so the cleared area of a corner is
    // a staircase: in row j, the columns up to the farthest reach of the points whose
    // rectangles include row j. One reach per row replaces the rectangles' overlapping writes.
    std::vector<int64_t> topReach(size_t(h), -1);
    ForEachBezierPoint({ 0, b }, { 0, 0 }, { a, 0 }, { a, 0 }, n, [&](CurvePoint p) {
        const int64_t x = std::min(p.x, w - 1), y = std::min(p.y, h - 1);
        if (x >= 0 && y >= 0)
            topReach[size_t(y)] = std::max(topReach[size_t(y)], x);
    });
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
    std::vector<int64_t> bottomReach(size_t(h), kNone);
    ForEachBezierPoint({ w, h - b }, { w, h }, { w - a, h }, { w - a, h }, n, [&](CurvePoint p) {
        const int64_t x = std::max<int64_t>(p.x, 0), y = std::max<int64_t>(p.y, 0);
        if (x <= w - 1 && y <= h - 1)
            bottomReach[size_t(y)] = std::min(bottomReach[size_t(y)], x);
    });
    // A top point of row Y reaches every row above it; a bottom point every row below it.
    for (int64_t j = h - 2; j >= 0; --j)
        topReach[size_t(j)] = std::max(topReach[size_t(j)], topReach[size_t(j + 1)]);
    for (int64_t j = 1; j < h; ++j)
        bottomReach[size_t(j)] = std::min(bottomReach[size_t(j)], bottomReach[size_t(j - 1)]);

    TIEBitmap* plane = nullptr;
    for (int64_t j = 0; j < h; ++j) {
        const int64_t top = topReach[size_t(j)], bottom = bottomReach[size_t(j)];
        if (top < 0 && bottom == kNone)
            continue;
        if (!plane) {
            plane = &bmp.AlphaPlane();
            if (plane->IsEmpty())
                throw std::bad_alloc();
        }
        uint8_t* row = plane->Row(int(j));
        if (top >= 0) {
            std::memset(row, 0, size_t(top + 1));
            std::memset(row + (w - 1 - top), 0, size_t(top + 1));
        }
        if (bottom != kNone) {
            std::memset(row + bottom, 0, size_t(w - bottom));
            std::memset(row, 0, size_t(w - bottom));
        }
    }
    bmp.SyncOpaqueFlag();
}

} // namespace borderlux
