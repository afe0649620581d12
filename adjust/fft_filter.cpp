#include "adjust/fft_filter.h"

#include "adjust/equalize.h"
#include "document/parallel_rows.h"
#include "document/progress.h"
#include "document/row_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#if defined(__SSE__)
#include <immintrin.h>
#endif

namespace borderlux {

namespace {

// How the two-dimensional transform runs: a pass transforms every row and writes the result
// transposed into a second plane, so two passes make the transform (rows, then what were the
// columns) and leave it in the first plane the right way round. A pass takes kLanes rows at a
// time: they are gathered point by point into a lane buffer, transformed together with the
// butterflies running across the lanes (one vector loop per butterfly, whatever the stage), and
// each point's kLanes values are written as one cache line into the other plane. Rows are
// kPad floats longer than the square is wide, so that rows a power of two apart do not fall
// into the same cache sets.
constexpr int kLanes = 16;
constexpr int kPad = 16;

// e^(-2 pi i j / n) for j < n / 2, in double rounded to float.
struct Twiddles {
    std::vector<float> c, s;
    explicit Twiddles(int n)
        : c(size_t(std::max(n / 2, 1)))
        , s(c.size())
    {
        for (int j = 0; j < n / 2; ++j) {
            const double a = -2 * std::numbers::pi * j / n;
            c[size_t(j)] = float(std::cos(a));
            s[size_t(j)] = float(std::sin(a));
        }
    }
};

std::vector<int> bitReversal(int n)
{
    std::vector<int> rev(size_t(n), 0);
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    for (int i = 0; i < n; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if (i & (1 << b))
                r |= 1 << (bits - 1 - b);
        rev[size_t(i)] = r;
    }
    return rev;
}

// Decimation in frequency: kLanes transforms of n points, point k of lane l at
// [k x kLanes + l], in natural order on entry and bit-reversed order on exit. `sign` = -1 takes
// the twiddles as they are, +1 their conjugates.
BL_ROW_LOOP void butterflies(
    float* re, float* im, int n, const float* tc, const float* ts, float sign)
{
    for (int m = n / 2; m >= 1; m >>= 1) {
        const int step = n / (2 * m);
        for (int start = 0; start < n; start += 2 * m) {
            for (int j = 0; j < m; ++j) {
                const float c = tc[j * step], s = -sign * ts[j * step];
                float* ar = re + size_t(start + j) * kLanes;
                float* ai = im + size_t(start + j) * kLanes;
                float* br = ar + size_t(m) * kLanes;
                float* bi = ai + size_t(m) * kLanes;
                for (int l = 0; l < kLanes; ++l) {
                    const float dr = ar[l] - br[l], di = ai[l] - bi[l];
                    ar[l] += br[l];
                    ai[l] += bi[l];
                    br[l] = dr * c - di * s;
                    bi[l] = dr * s + di * c;
                }
            }
        }
    }
}

// `lanes` rows, `stride` floats apart, into the lane buffer, point k of row l at
// [k x kLanes + l]; a kLanes x kLanes tile at a time, so that both sides stay in the cache.
void gatherRows(const float* in, size_t stride, int lanes, int n, float* buf)
{
    for (int k0 = 0; k0 < n; k0 += kLanes) {
        const int span = std::min(kLanes, n - k0);
        float* tile = buf + size_t(k0) * kLanes;
        for (int l = 0; l < lanes; ++l) {
            const float* row = in + size_t(l) * stride + size_t(k0);
            for (int kk = 0; kk < span; ++kk)
                tile[size_t(kk) * kLanes + size_t(l)] = row[kk];
        }
    }
}

// One point's kLanes values (a cache line) to their place in the other plane. Planes larger
// than the cache are written around it: the next pass reads them from memory anyway.
inline void putLine(float* out, const float* line, bool stream)
{
#if defined(__SSE__)
    if (stream) {
        for (int i = 0; i < kLanes; i += 4)
            _mm_stream_ps(out + i, _mm_load_ps(line + i));
        return;
    }
#else
    (void)stream;
#endif
    std::memcpy(out, line, sizeof(float) * kLanes);
}

// Memory for a plane part, aligned to a cache line. (Huge pages would spare the transposing
// writes their page-table walks, but where the system has to compact memory for them the
// first touch costs several times the transform.)
struct PlaneFree {
    void operator()(float* p) const { std::free(p); }
};
using PlaneMemory = std::unique_ptr<float[], PlaneFree>;

PlaneMemory planeMemory(size_t count)
{
    const size_t bytes = std::max<size_t>(count * sizeof(float), 64);
    void* p = nullptr;
    if (posix_memalign(&p, 64, bytes) != 0)
        throw std::bad_alloc();
    return PlaneMemory(static_cast<float*>(p));
}

// An n x n plane of complex samples, rows `stride` floats apart.
struct PlaneParts {
    int n = 0;
    size_t stride = 0;
    PlaneMemory re, im;
    explicit PlaneParts(int size)
        : n(size)
        , stride(size_t(size) + kPad)
        , re(planeMemory(size_t(size) * stride))
        , im(planeMemory(size_t(size) * stride))
    {
    }
    float* Re(int row) { return re.get() + size_t(row) * stride; }
    float* Im(int row) { return im.get() + size_t(row) * stride; }
};

// One pass: the n-point transforms of the rows of `in` (only the rows of the lane groups
// g0 .. g1 - 1 may be non-zero; the others transform to zero), written transposed into `out`:
// out row k, column r = row r's transform at k.
void transformRowsTransposed(
    PlaneParts& in, PlaneParts& out, float sign, int g0, int g1, const Twiddles& tw, const std::vector<int>& rev)
{
    const int n = in.n;
    const int lanes = std::min(kLanes, n);
    const int groups = (n + kLanes - 1) / kLanes;
    const bool stream = lanes == kLanes && size_t(n) * in.stride * 8 > (size_t(32) << 20);
    ParallelRows(groups, int64_t(kLanes) * n * 16, [&](int begin, int end) {
        const size_t slot = size_t(n) * kLanes;
        PlaneMemory bre = planeMemory(slot), bim = planeMemory(slot);
        for (int g = begin; g < end; ++g) {
            const int r0 = g * kLanes;
            const bool zero = g < g0 || g >= g1;
            if (zero || lanes < kLanes) {
                std::fill_n(bre.get(), slot, 0.0f);
                std::fill_n(bim.get(), slot, 0.0f);
            }
            if (!zero) {
                gatherRows(in.Re(r0), in.stride, lanes, n, bre.get());
                gatherRows(in.Im(r0), in.stride, lanes, n, bim.get());
                butterflies(bre.get(), bim.get(), n, tw.c.data(), tw.s.data(), sign);
            }
            // Point k of the buffer is frequency rev(k).
            for (int k = 0; k < n; ++k) {
                const float* lre = bre.get() + size_t(k) * kLanes;
                const float* lim = bim.get() + size_t(k) * kLanes;
                float* ore = out.Re(rev[size_t(k)]) + r0;
                float* oim = out.Im(rev[size_t(k)]) + r0;
                if (lanes == kLanes) {
                    putLine(ore, lre, stream);
                    putLine(oim, lim, stream);
                } else {
                    std::copy_n(lre, lanes, ore);
                    std::copy_n(lim, lanes, oim);
                }
            }
        }
#if defined(__SSE__)
        _mm_sfence();
#endif
    });
}

// The two-dimensional transform of `plane` in place, through `scratch`; rows outside
// firstRow .. lastRow - 1 of the plane are zero.
void transform2D(PlaneParts& plane, PlaneParts& scratch, int sign, int firstRow, int lastRow)
{
    const int n = plane.n;
    if (n <= 1)
        return;
    const Twiddles tw(n);
    const std::vector<int> rev = bitReversal(n);
    const float fs = sign < 0 ? -1.0f : 1.0f;
    const int g0 = firstRow / kLanes;
    const int g1 = lastRow > firstRow ? (lastRow + kLanes - 1) / kLanes : g0;
    transformRowsTransposed(plane, scratch, fs, g0, g1, tw, rev);
    transformRowsTransposed(scratch, plane, fs, 0, (n + kLanes - 1) / kLanes, tw, rev);
}

// One plane of the square: its samples, transformed in place.
class Plane {
public:
    explicit Plane(int n)
        : m_parts(n)
        , m_scratch(n)
    {
    }
    int N() const { return m_parts.n; }
    float* Re(int row) { return m_parts.Re(row); }
    float* Im(int row) { return m_parts.Im(row); }

    // The samples of channel `channel` (0 blue, 1 green, 2 red; -1 grey) of the picture placed
    // at (ox, oy), normalised and with the centring negation.
    void Fill(const TIEBitmap& pic, int channel, int ox, int oy)
    {
        const int w = pic.Width(), h = pic.Height(), n = N();
        int largest = 0;
        for (int y = 0; y < h; ++y) {
            const uint8_t* p = pic.Row(y);
            for (int x = 0; x < w; ++x, p += 3)
                largest = std::max(largest, sample(p, channel));
        }
        const float divisor = largest < 1 ? 1.0f : float(largest);
        ParallelRows(n, int64_t(n) * 8, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                float* re = Re(i);
                std::fill_n(Im(i), n, 0.0f);
                const int y = i - oy;
                if (y < 0 || y >= h) {
                    std::fill_n(re, n, 0.0f);
                    continue;
                }
                std::fill_n(re, ox, 0.0f);
                std::fill_n(re + ox + w, n - ox - w, 0.0f);
                const uint8_t* p = pic.Row(y);
                for (int x = 0; x < w; ++x, p += 3) {
                    const float v = float(sample(p, channel)) / divisor;
                    re[ox + x] = ((i + ox + x) & 1) ? -v : v;
                }
            }
        });
    }

    // Forward transform of the samples Fill placed (rows oy .. oy + h - 1 hold them), and the
    // inverse of the whole plane.
    void Forward(int oy, int h) { transform2D(m_parts, m_scratch, -1, oy, oy + h); }
    void Inverse() { transform2D(m_parts, m_scratch, +1, 0, N()); }

    // The spectrum view's values as bytes into `out`, n x n row by row.
    void SpectrumBytes(std::vector<uint8_t>& out)
    {
        const int n = N();
        // The shown values take the place of the real parts.
        float lo = 0, hi = 0;
        for (int v = 0; v < n; ++v) {
            float* re = Re(v);
            const float* im = Im(v);
            for (int u = 0; u < n; ++u) {
                const double m = std::sqrt(double(re[u]) * re[u] + double(im[u]) * im[u]);
                const float shown = float(m > 0 ? std::log(std::sqrt(m)) : 0.0);
                re[u] = shown;
                lo = (u | v) == 0 ? shown : std::min(lo, shown);
                hi = (u | v) == 0 ? shown : std::max(hi, shown);
            }
        }
        if (std::abs(lo) <= 0.00001f)
            lo = 0;
        out.resize(size_t(n) * size_t(n));
        // The difference of two floats and its product with 255 are exact in double, so the
        // largest value maps to 255 exactly.
        const double range = double(hi) - lo;
        for (int v = 0; v < n; ++v) {
            const float* shown = Re(v);
            uint8_t* o = out.data() + size_t(v) * size_t(n);
            for (int u = 0; u < n; ++u)
                o[u] = range > 0
                    ? uint8_t(std::clamp(int((double(shown[u]) - lo) * 255 / range), 0, 255))
                    : 0;
        }
    }

private:
    static int sample(const uint8_t* p, int channel)
    {
        return channel < 0 ? GreyOf(p[2], p[1], p[0]) : p[channel];
    }

    PlaneParts m_parts, m_scratch;
};

bool usable(const TIEBitmap& pic)
{
    return !pic.IsEmpty() && pic.PixelFormat() == ie24RGB;
}

// Where a mask marks: the mask's column for each frequency column u and its row for each
// frequency row v (nearest pixel), and the range of u and v its marks reach.
struct MaskCover {
    std::vector<int> mx, my;
    int u0 = 0, u1 = -1, v0 = 0, v1 = -1;

    MaskCover(const TIEBitmap* mask, int n)
    {
        if (!mask || mask->IsEmpty() || mask->PixelFormat() != ie8g)
            return;
        const int mw = mask->Width(), mh = mask->Height();
        const double rx = double(mw) / n, ry = double(mh) / n;
        mx.resize(size_t(n));
        my.resize(size_t(n));
        for (int k = 0; k < n; ++k) {
            mx[size_t(k)] = std::min(int(rx * k), mw - 1);
            my[size_t(k)] = std::min(int(ry * k), mh - 1);
        }
        int left = mw, right = -1, top = mh, bottom = -1;
        for (int y = 0; y < mh; ++y) {
            const uint8_t* r = mask->Row(y);
            for (int x = 0; x < mw; ++x)
                if (r[x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        u0 = v0 = n;
        for (int k = 0; k < n; ++k) {
            if (mx[size_t(k)] >= left && mx[size_t(k)] <= right) {
                u0 = std::min(u0, k);
                u1 = k;
            }
            if (my[size_t(k)] >= top && my[size_t(k)] <= bottom) {
                v0 = std::min(v0, k);
                v1 = k;
            }
        }
    }
};

} // namespace

int FftSize(int width, int height)
{
    if (width < 1 || height < 1)
        return 0;
    const int side = std::max(width, height);
    int n = 1;
    while (n < side)
        n <<= 1;
    return n;
}

void Fft2D(float* re, float* im, int n, int sign, int firstRow, int rowCount)
{
    if (n <= 1)
        return;
    PlaneParts plane(n), scratch(n);
    for (int i = 0; i < n; ++i) {
        std::copy_n(re + size_t(i) * size_t(n), n, plane.Re(i));
        std::copy_n(im + size_t(i) * size_t(n), n, plane.Im(i));
    }
    firstRow = std::clamp(firstRow, 0, n);
    transform2D(plane, scratch, sign, firstRow, std::clamp(firstRow + rowCount, firstRow, n));
    for (int i = 0; i < n; ++i) {
        std::copy_n(plane.Re(i), n, re + size_t(i) * size_t(n));
        std::copy_n(plane.Im(i), n, im + size_t(i) * size_t(n));
    }
}

void FftSpectrum(const TIEBitmap& picture, bool grey, TIEBitmap& spectrum, int maxSide)
{
    spectrum.Clear();
    if (!usable(picture))
        return;
    const int w = picture.Width(), h = picture.Height();
    const int n = FftSize(w, h);
    const int ox = (n - w) / 2, oy = (n - h) / 2;
    // Blocks of block x block frequencies per shown pixel when the square is larger than that.
    const int limit = std::clamp(maxSide, 1, n);
    const int block = (n + limit - 1) / limit;
    const int side = (n + block - 1) / block;
    if (!spectrum.Allocate(side, side, ie24RGB))
        return;
    spectrum.Fill(0);
    Plane plane(n);
    std::vector<uint8_t> bytes;
    const int planes = grey ? 1 : 3;
    for (int c = 0; c < planes; ++c) {
        plane.Fill(picture, grey ? -1 : c, ox, oy);
        plane.Forward(oy, h);
        plane.SpectrumBytes(bytes);
        for (int v = 0; v < n; ++v) {
            uint8_t* row = spectrum.Row(v / block);
            const uint8_t* in = bytes.data() + size_t(v) * size_t(n);
            for (int u = 0; u < n; ++u) {
                uint8_t* px = row + 3 * (u / block);
                for (int k = grey ? 0 : c; k <= (grey ? 2 : c); ++k)
                    px[k] = std::max(px[k], in[u]);
            }
        }
        ReportProgress(c + 1, planes);
    }
}

void FftFilterBitmap(TIEBitmap& picture, bool grey, const TIEBitmap* mask)
{
    if (!usable(picture))
        return;
    const int w = picture.Width(), h = picture.Height();
    const int n = FftSize(w, h);
    const int ox = (n - w) / 2, oy = (n - h) / 2;
    const MaskCover cover(mask, n);

    Plane plane(n);
    const int planes = grey ? 1 : 3;
    for (int c = 0; c < planes; ++c) {
        plane.Fill(picture, grey ? -1 : c, ox, oy);
        plane.Forward(oy, h);
        ReportProgress(4 * c + 1, 4 * planes);
        for (int v = cover.v0; v <= cover.v1; ++v) {
            const uint8_t* r = mask->Row(cover.my[size_t(v)]);
            float* re = plane.Re(v);
            float* im = plane.Im(v);
            for (int u = cover.u0; u <= cover.u1; ++u)
                if (r[cover.mx[size_t(u)]])
                    re[u] = im[u] = 0;
        }
        plane.Inverse();
        ReportProgress(4 * c + 3, 4 * planes);

        // |re| stretched from its range over the whole square onto 0..255.
        float lo = std::abs(plane.Re(0)[0]), hi = lo;
        for (int v = 0; v < n; ++v) {
            const float* re = plane.Re(v);
            for (int u = 0; u < n; ++u) {
                const float a = std::abs(re[u]);
                lo = std::min(lo, a);
                hi = std::max(hi, a);
            }
        }
        // As in the spectrum: the maximum maps to 255 exactly.
        const double range = double(hi) - lo;
        for (int y = 0; y < h; ++y) {
            const float* in = plane.Re(y + oy) + ox;
            uint8_t* out = picture.Row(y);
            for (int x = 0; x < w; ++x) {
                const uint8_t v = range > 0
                    ? uint8_t(std::clamp(int((double(std::abs(in[x])) - lo) * 255 / range), 0, 255))
                    : 0;
                if (grey)
                    out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
                else
                    out[3 * x + c] = v;
            }
        }
        ReportProgress(4 * c + 4, 4 * planes);
    }
}

} // namespace borderlux
