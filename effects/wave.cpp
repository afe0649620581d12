#include "effects/wave.h"

#include "document/parallel_rows.h"
#include "document/progress.h"

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

namespace borderlux {

namespace {

struct Geometry {
    int w = 0, h = 0;
    double cx = 0, cy = 0, xs = 1, ys = 1;
    double amplitude = 0, length = 0, phase = 0;
    bool reflective = false;
};

// Trunc(v) limited to 0 .. top (top may be -1 for a one-pixel side: then 0).
inline int base(double t, int top)
{
    if (t > top)
        t = top;
    return t < 0 ? 0 : int(t);
}

inline double fraction(double v, double t)
{
    const double f = v - t;
    return f < 0 ? f + 1 : f;
}

// One output row (bottom-up index y) from the unchanged source. `a` holds the displacement of
// every column of the row, `dx` the columns' scaled offsets.
void waveRow(const Geometry& g, const TIEBitmap& src, uint8_t* out, const double* dx,
    const double* a, double dy)
{
    const int w = g.w, h = g.h;
    const bool inside = w >= 2 && h >= 2;
    for (int x = 0; x < w; ++x) {
        double sx, sy;
        if (!g.reflective) {
            sx = (a[x] + dx[x]) / g.xs + g.cx;
            sy = (a[x] + dy) / g.ys + g.cy;
        } else {
            sx = g.cx + dx[x] * a[x] / g.xs;
            sy = g.cy + dy * a[x] / g.ys;
        }
        const double tx = std::trunc(sx), ty = std::trunc(sy);
        const int s = base(tx, w - 2), v = base(ty, h - 2);
        const double fx = fraction(sx, tx), fy = fraction(sy, ty);
        // Bottom-up row v is storage row h - 1 - v; the row above it (v + 1) comes before it.
        const uint8_t* lower = src.Row(h - 1 - v) + 3 * s;
        uint8_t* o = out + 3 * x;
        if (inside) {
            const uint8_t* upper = lower - src.RowLength();
            for (int c = 0; c < 3; ++c)
                o[c] = uint8_t((1 - fy) * ((1 - fx) * lower[c] + fx * lower[3 + c])
                    + fy * ((1 - fx) * upper[c] + fx * upper[3 + c]));
        } else {
            const bool right = s + 1 < w, up = v + 1 < h;
            const uint8_t* upper = up ? src.Row(h - 2 - v) + 3 * s : nullptr;
            for (int c = 0; c < 3; ++c) {
                const double p00 = lower[c], p10 = right ? lower[3 + c] : 0;
                const double p01 = up ? upper[c] : 0, p11 = up && right ? upper[3 + c] : 0;
                o[c] = uint8_t(
                    (1 - fy) * ((1 - fx) * p00 + fx * p10) + fy * ((1 - fx) * p01 + fx * p11));
            }
        }
    }
}

} // namespace

void WaveBitmap(TIEBitmap& bmp, int amplitude, int wavelength, int phase, bool reflective)
{
    if (amplitude == 0 || wavelength == 0 || bmp.IsEmpty() || bmp.PixelFormat() != ie24RGB)
        return;
    Geometry g;
    g.w = bmp.Width();
    g.h = bmp.Height();
    g.cx = (g.w - 1) / 2.0;
    g.cy = (g.h - 1) / 2.0;
    const double hw = g.w / 2.0, hh = g.h / 2.0;
    if (hw < hh)
        g.xs = hh / hw;
    else if (hw > hh)
        g.ys = hw / hh;
    g.amplitude = amplitude;
    g.length = 2.0 * wavelength;
    g.phase = phase * std::numbers::pi / 180;
    g.reflective = reflective;

    // All reads come from an unchanged copy; the results are written over the raster itself,
    // which keeps its alpha plane and storage.
    TIEBitmap src;
    src.SetPreferFileStorage(false);
    if (!src.Allocate(g.w, g.h, ie24RGB))
        throw std::bad_alloc();
    std::memcpy(src.Bits(), bmp.Bits(), size_t(bmp.ByteSize()));

    std::vector<double> dx(size_t(g.w));
    for (int x = 0; x < g.w; ++x)
        dx[size_t(x)] = (x - g.cx) * g.xs;

    // The displacement depends on the distance from the centre alone, and the offsets of
    // mirrored columns (x and W - 1 - x) and rows are exact negatives of each other, so each
    // value of a is computed once for the four mirrored pixels: for half a row, used by the
    // row and by its mirror.
    const int pairs = (g.h + 1) / 2;
    ParallelRows(pairs, int64_t(g.w) * 3 * 2 * 8, [&](int begin, int end) {
        std::vector<double> a(size_t(g.w));
        for (int p = begin; p < end; ++p) {
            const int y = p; // bottom-up; its mirror is h - 1 - y
            const double dy = (y - g.cy) * g.ys;
            const int half = (g.w + 1) / 2;
            for (int x = 0; x < half; ++x) {
                const double d = dx[size_t(x)];
                const double r = std::sqrt(d * d + dy * dy);
                const double t = (r / g.length) * (2 * std::numbers::pi) + g.phase;
                const double s = std::sin(t);
                a[size_t(x)] = (g.reflective ? std::fabs(s) : s) * g.amplitude;
                a[size_t(g.w - 1 - x)] = a[size_t(x)];
            }
            waveRow(g, src, bmp.Row(g.h - 1 - y), dx.data(), a.data(), dy);
            const int mirror = g.h - 1 - y;
            if (mirror != y)
                waveRow(g, src, bmp.Row(g.h - 1 - mirror), dx.data(), a.data(), -dy);
            if ((p - begin) % 32 == 31)
                ReportProgress(p - begin, end - begin);
        }
    });
    ReportProgress(1, 1);
}

} // namespace borderlux
