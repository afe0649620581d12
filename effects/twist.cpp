#include "effects/twist.h"

#include "document/parallel_rows.h"
#include "document/progress.h"
#include "document/row_loop.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace borderlux {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kQuarter = kTwistQuarter;
// 1.5 x 2^52: in double arithmetic, adding and taking it away rounds to an integer.
constexpr double kRound = 6755399441055744.0;

// Steps 4 to 7 of a sampling point: its integer part, weights and wrap. Shared by both paths,
// which differ only in how they find the point.
TwistSample sampleFrom(float fx, float fy, int w, int h)
{
    TwistSample s;
    s.fx = fx;
    s.fy = fy;
    s.ix = int(fx);
    s.iy = int(fy);
    if (fx >= 0) {
        s.wx1 = float(double(fx) - s.ix);
        s.wx0 = float(1.0 - s.wx1);
    } else {
        s.wx0 = float(-(double(fx) - s.ix));
        s.wx1 = float(1.0 - s.wx0);
    }
    if (fy >= 0) {
        s.wy1 = float(double(fy) - s.iy);
        s.wy0 = float(1.0 - s.wy1);
    } else {
        s.wy0 = float(-(double(fy) - s.iy));
        s.wy1 = float(1.0 - s.wy0);
    }
    if (s.ix < 0)
        s.ix = (w - 1) - ((-s.ix) % w);
    else if (s.ix > w - 1)
        s.ix %= w;
    if (s.iy < 0)
        s.iy = (h - 1) - ((-s.iy) % h);
    else if (s.iy > h - 1)
        s.iy %= h;
    return s;
}

// Steps 8 and 9: the four neighbours (columns c0, c1 of rows r0, r1, given as their first
// bytes) weighted into one destination pixel, in the order (c0, r0), (c0, r1), (c1, r0),
// (c1, r1). Shared by both paths.
inline void blendPixel(const uint8_t* c0r0, const uint8_t* c0r1, const uint8_t* c1r0,
    const uint8_t* c1r1, float wx0, float wx1, float wy0, float wy1, uint8_t* out)
{
    const uint8_t* p[4] = { c0r0, c0r1, c1r0, c1r1 };
    const float w[4] = { float(double(wx0) * double(wy0)), float(double(wx0) * double(wy1)),
        float(double(wx1) * double(wy0)), float(double(wx1) * double(wy1)) };
    float t[3] = { 0, 0, 0 };
    for (int n = 0; n < 4; ++n)
        for (int k = 0; k < 3; ++k)
            t[k] = float(double(t[k]) + double(p[n][k]) * double(w[n]));
    for (int k = 0; k < 3; ++k) {
        // Adding and taking away 1.5 x 2^52 rounds to the nearest integer, halves to even.
        const double rounded = (double(t[k]) + kRound) - kRound;
        out[k] = uint8_t(std::clamp(rounded, 0.0, 255.0));
    }
}

// The neighbours of a sample: a neighbour beyond the last row or column is row or column 0.
inline int nextOf(int i, int size)
{
    return i + 1 < size ? i + 1 : 0;
}

float centreOf(int size)
{
    return float((size - 1) / 2.0);
}

bool prepareDestination(const TIEBitmap& source, TIEBitmap& destination)
{
    if (source.IsEmpty()) {
        destination.Clear();
        return true;
    }
    if (destination.Width() == source.Width() && destination.Height() == source.Height()
        && destination.PixelFormat() == ie24RGB && !destination.HasAlphaPlane())
        return true;
    return destination.Allocate(source.Width(), source.Height(), ie24RGB);
}

// Sine and cosine: the angle reduced by multiples of pi/2 (Cody and Waite, pi/2 in three parts
// of 33, 33 and 53 bits, so k x part is exact for |k| < 2^20), then minimax polynomials on
// [-pi/4, pi/4] (the classic coefficients of the freely distributable fdlibm kernels).
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kPio2Part1 = 1.57079632673412561417e+00;
constexpr double kPio2Part2 = 6.07710050630396597660e-11;
constexpr double kPio2Part3 = 2.02226624871116645580e-21;
constexpr double kS1 = -1.66666666666666324348e-01, kS2 = 8.33333333332248946124e-03,
                 kS3 = -1.98412698298579493134e-04, kS4 = 2.75573137070700676789e-06,
                 kS5 = -2.50507602534068634195e-08, kS6 = 1.58969099521155010221e-10;
constexpr double kC1 = 4.16666666666666019037e-02, kC2 = -1.38888888888741095749e-03,
                 kC3 = 2.48015872894767294178e-05, kC4 = -2.75573143513906633035e-07,
                 kC5 = 2.08757232129817482790e-09, kC6 = -1.13596475577881948265e-11;
// Angles at least this large take the library's functions.
constexpr double kSinCosLimit = 524288.0;

BL_ROW_LOOP void sinCosKernel(const double* angle, double* sine, double* cosine, int n)
{
    for (int i = 0; i < n; ++i) {
        const double x = angle[i];
        // The nearest multiple of pi/2, halves to even.
        const double k = (x * kTwoOverPi + kRound) - kRound;
        const double y = ((x - k * kPio2Part1) - k * kPio2Part2) - k * kPio2Part3;
        const double z = y * y;
        const double s
            = y + y * z * (kS1 + z * (kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)))));
        const double hz = 0.5 * z;
        const double v = 1.0 - hz;
        const double c = v
            + (((1.0 - v) - hz)
                + z * z * (kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6))))));
        const int q = int(k);
        const bool odd = (q & 1) != 0;
        const double sv = odd ? c : s;
        const double cv = odd ? s : c;
        sine[i] = (q & 2) ? -sv : sv;
        cosine[i] = ((q + 1) & 2) ? -cv : cv;
    }
}

// One coordinate of the sampling point, r x (cos or sin of the angle) rounded to a float: the
// kernel's value wherever every value within the error bound of it gives the same float,
// otherwise the library's.
float rotated(double kernel, double r, double angle, double (*library)(double))
{
    const double v = kernel * r;
    // The kernel is within 2^-50 of the library; 2^-40 x r leaves room for the products'
    // rounding many times over.
    const double e = r * 0x1p-40;
    const float f = float(v);
    if (float(v - e) == f && float(v + e) == f && std::fabs(angle) < kSinCosLimit)
        return f;
    return float(library(angle) * r);
}

// The fast path on the row pairs (y, h - 1 - y) for y in begin .. end - 1 (of the top halves).
class FastRows {
public:
    FastRows(const TIEBitmap& source, TIEBitmap& destination, int amount)
        : m_src(source)
        , m_dst(destination)
        , m_w(source.Width())
        , m_h(source.Height())
        , m_amount(amount)
        , m_cx(centreOf(m_w))
        , m_cy(centreOf(m_h))
    {
    }

    void run(int begin, int end, bool report)
    {
        const size_t w = size_t(m_w);
        m_dx.resize(w);
        m_atan.resize(w);
        m_r.resize(w);
        m_angle.resize(w);
        m_sin.resize(w);
        m_cos.resize(w);
        m_taps.resize(w);
        for (int x = 0; x < m_w; ++x)
            m_dx[size_t(x)] = float(x - double(m_cx));
        for (int yt = begin; yt < end; ++yt) {
            const int yb = m_h - 1 - yt;
            const float dyt = float(yt - double(m_cy));
            // The arctangent of dy / dx is odd in both: the pixels mirrored about the centre
            // lines take the one of the top row's right half, negated.
            for (int x = 0; x < m_w; ++x)
                if (m_dx[size_t(x)] > 0)
                    m_atan[size_t(x)] = std::atan(double(dyt) / double(m_dx[size_t(x)]));
            row(yt, dyt, 1.0);
            if (yb != yt)
                row(yb, -dyt, -1.0);
            if (report && (yt - begin) % 16 == 15)
                ReportProgress(yt - begin + 1, end - begin);
        }
        if (report)
            ReportProgress(end - begin, end - begin);
    }

private:
    void row(int y, float dy, double sign)
    {
        const int w = m_w;
        for (int x = 0; x < w; ++x) {
            const float dx = m_dx[size_t(x)];
            m_r[size_t(x)] = float(std::sqrt(double(dx) * dx + double(dy) * dy));
            float a;
            if (dx > 0)
                a = float(sign * m_atan[size_t(x)]);
            else if (dx < 0)
                a = float(-sign * m_atan[size_t(w - 1 - x)] + kPi);
            else
                a = dy > 0 ? kTwistQuarter : -kTwistQuarter;
            m_angle[size_t(x)]
                = double(float(double(a) - double(m_r[size_t(x)]) / m_amount + kQuarter));
        }
        sinCosKernel(m_angle.data(), m_sin.data(), m_cos.data(), w);

        // The sampling points of the whole row first, so that the pixels they read can be
        // fetched from memory ahead of their use: the points wander across the source's rows,
        // and waiting for each would cost more than all the arithmetic.
        const int64_t stride = m_src.RowLength();
        for (int x = 0; x < w; ++x) {
            const double r = m_r[size_t(x)];
            float fx = 0, fy = 0;
            if (r != 0) {
                const double t = m_angle[size_t(x)];
                fx = rotated(m_cos[size_t(x)], r, t, [](double v) { return std::cos(v); });
                fy = rotated(m_sin[size_t(x)], r, t, [](double v) { return std::sin(v); });
            }
            const TwistSample s
                = sampleFrom(float(double(fx) + m_cx), float(double(fy) + m_cy), m_w, m_h);
            m_taps[size_t(x)] = { s.iy * stride + 3 * s.ix, nextOf(s.iy, m_h) * stride + 3 * s.ix,
                3 * (nextOf(s.ix, m_w) - s.ix), s.wx0, s.wx1, s.wy0, s.wy1 };
        }

        const uint8_t* base = m_src.Row(0);
        uint8_t* out = m_dst.Row(y);
        constexpr int ahead = 12;
        for (int x = 0; x < w; ++x) {
            if (x + ahead < w) {
                const Tap& next = m_taps[size_t(x + ahead)];
                __builtin_prefetch(base + next.row0);
                __builtin_prefetch(base + next.row1);
            }
            const Tap& t = m_taps[size_t(x)];
            blendPixel(base + t.row0, base + t.row1, base + t.row0 + t.right,
                base + t.row1 + t.right, t.wx0, t.wx1, t.wy0, t.wy1, out + 3 * x);
        }
    }

    // A sample as byte offsets into the source: (c0, r0), (c0, r1), and the step to c1.
    struct Tap {
        int64_t row0, row1;
        int64_t right;
        float wx0, wx1, wy0, wy1;
    };

    const TIEBitmap& m_src;
    TIEBitmap& m_dst;
    const int m_w, m_h, m_amount;
    const float m_cx, m_cy;
    std::vector<float> m_dx, m_r;
    std::vector<double> m_atan, m_angle, m_sin, m_cos;
    std::vector<Tap> m_taps;
};

} // namespace

float VectorAngle(float dx, float dy)
{
    if (dx == 0)
        return dy > 0 ? kTwistQuarter : -kTwistQuarter;
    double a = std::atan(double(dy) / double(dx));
    if (dx < 0)
        a += kPi;
    return float(a);
}

TwistSample TwistSampleAt(int width, int height, int amount, int x, int y)
{
    amount = std::max(amount, 1);
    const float cx = centreOf(width), cy = centreOf(height);
    const float dx = float(x - double(cx)), dy = float(y - double(cy));
    const float r = float(std::sqrt(double(dx) * dx + double(dy) * dy));
    float fx = 0, fy = 0;
    if (r != 0) {
        const float t
            = float(double(VectorAngle(dx, dy)) - double(r) / amount + double(kTwistQuarter));
        fx = float(std::cos(double(t)) * double(r));
        fy = float(std::sin(double(t)) * double(r));
    }
    return sampleFrom(float(double(fx) + cx), float(double(fy) + cy), width, height);
}

bool TwistBitmapStraight(const TIEBitmap& source, TIEBitmap& destination, int amount)
{
    if (source.PixelFormat() != ie24RGB && !source.IsEmpty())
        return false;
    if (!prepareDestination(source, destination))
        return false;
    const int w = source.Width(), h = source.Height();
    for (int y = 0; y < h; ++y) {
        uint8_t* out = destination.Row(y);
        for (int x = 0; x < w; ++x) {
            const TwistSample s = TwistSampleAt(w, h, amount, x, y);
            const int c1 = nextOf(s.ix, w), r1 = nextOf(s.iy, h);
            blendPixel(source.Row(s.iy) + 3 * int64_t(s.ix), source.Row(r1) + 3 * int64_t(s.ix),
                source.Row(s.iy) + 3 * int64_t(c1), source.Row(r1) + 3 * int64_t(c1), s.wx0, s.wx1,
                s.wy0, s.wy1, out + 3 * x);
        }
    }
    return true;
}

bool TwistBitmap(const TIEBitmap& source, TIEBitmap& destination, int amount)
{
    if (source.PixelFormat() != ie24RGB && !source.IsEmpty())
        return false;
    // The mirror symmetry the fast path uses holds while every dx and dy is an exact float.
    if (source.Width() >= (1 << 23) || source.Height() >= (1 << 23))
        return TwistBitmapStraight(source, destination, amount);
    if (!prepareDestination(source, destination))
        return false;
    if (source.IsEmpty())
        return true;
    amount = std::max(amount, 1);
    const int pairs = (source.Height() + 1) / 2;
    const std::thread::id caller = std::this_thread::get_id();
    // Each row costs about as much as copying 20 rows would: worth threads from small
    // pictures up.
    ParallelRows(pairs, 2 * 20 * int64_t(source.Width()) * 3, [&](int begin, int end) {
        FastRows rows(source, destination, amount);
        rows.run(begin, end, std::this_thread::get_id() == caller);
    });
    return true;
}

namespace twist_detail {

void SinCos(const double* angle, double* sine, double* cosine, int n)
{
    sinCosKernel(angle, sine, cosine, n);
}

} // namespace twist_detail

} // namespace borderlux
