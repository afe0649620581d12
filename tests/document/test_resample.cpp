/*
 * Tests the resampler against hand-worked numbers and against per-pixel reference resamplers
 * written here with doubles and plain loops. toPlane copies a bitmap into a Plane of ints.
 * refFastLinear and refKernel both run a horizontal pass into a work plane that is dw wide and as
 * tall as the source, then a vertical pass from it into the dw x dh result. refKernel takes its
 * per-axis weight lists from refContributors, which calls KernelWeight, so
 * KernelWeightsWorkedByHand anchors the values it uses. planeDiff then counts the values where a
 * fast result and its reference disagree.
 */
#include "document/layer_view.h"
#include "document/parallel_rows.h"
#include "document/resample.h"
#include "tests/util/test_util.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace borderlux;
using namespace borderlux::test;

namespace {

// Plain byte images for the reference resamplers: w x h x c, row-major.
struct Plane {
    // c is 3 for ie24RGB sources and 1 otherwise, as toPlane sets it; v holds w x h x c values.
    int w = 0, h = 0, c = 1;
    std::vector<int> v;
    // Channel ch of pixel (x, y) sits at (y w + x) c + ch; nothing checks bounds, so callers keep
    // x, y and ch in range.
    int& at(int x, int y, int ch) { return v[size_t((y * w + x) * c + ch)]; }
    int at(int x, int y, int ch) const { return v[size_t((y * w + x) * c + ch)]; }
};

Plane toPlane(const TIEBitmap& b)
{
    // Any format other than ie24RGB is read as one byte per pixel, which matches the ie8g rasters
    // these tests build.
    Plane p { b.Width(), b.Height(), b.PixelFormat() == ie24RGB ? 3 : 1, {} };
    p.v.resize(size_t(p.w) * p.h * p.c);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            for (int ch = 0; ch < p.c; ++ch)
                p.at(x, y, ch) = b.Row(y)[x * p.c + ch];
    return p;
}

// The fast linear resampler written out per pixel with doubles and std::floor.
Plane refFastLinear(const Plane& s, int dw, int dh)
{
    // Equal sizes return the source as it is, as FastLinearEqualScaleCopiesAndUnitScaleAverages
    // expects of the real resampler.
    if (dw == s.w && dh == s.h)
        return s;
    // fx and fy are output size over source size: above 1 an axis is enlarged by interpolation, at
    // or below 1 it is reduced by averaging.
    const double fx = double(dw) / s.w, fy = double(dh) / s.h;
    Plane work { dw, s.h, s.c, std::vector<int>(size_t(dw) * s.h * s.c) };
    for (int y = 0; y < s.h; ++y)
        for (int i = 0; i < dw; ++i) {
            // t is the source position of output column i, q its whole part, and p its fraction in
            // steps of 1/131072.
            const double t = i / fx;
            const int q = int(std::trunc(t));
            const int p = int(std::trunc((t - q) * 131072));
            // r is the source column of the next output column (of the last one for the last
            // column); the 1e-10 keeps a quotient that lands just under a whole number from
            // truncating down. Halving 0, 10, 20, 30 to 2 gives q = 0, r = 2 for column 0 (mean
            // 10) and q = r = 2 for column 1 (20).
            const int r = int(std::trunc(std::min(i + 1, dw - 1) / fx + 1e-10));
            for (int ch = 0; ch < s.c; ++ch) {
                if (fx > 1) {
                    const int a = s.at(q, y, ch), b = s.at(std::min(q + 1, s.w - 1), y, ch);
                    // floor, not truncation, so a falling step rounds down as well. Doubling 0,
                    // 255: column 1 has p = 65536, so 127.5 becomes 127; column 3 clamps to the
                    // last pixel and stays 255.
                    work.at(i, y, ch) = a + int(std::floor((b - a) * double(p) / 131072));
                } else {
                    int sum = 0;
                    for (int k = q; k <= r; ++k)
                        sum += s.at(k, y, ch);
                    // The mean over columns q to r inclusive, truncated by integer division; with
                    // fx exactly 1 this averages each column with the next and leaves the last one
                    // alone.
                    work.at(i, y, ch) = sum / (r - q + 1);
                }
            }
        }
    Plane out { dw, dh, s.c, std::vector<int>(size_t(dw) * dh * s.c) };
    for (int j = 0; j < dh; ++j)
        for (int x = 0; x < dw; ++x)
            for (int ch = 0; ch < s.c; ++ch) {
                if (fy > 1) {
                    const double t = j / fy;
                    const int h = int(std::trunc(t));
                    const int m = int(std::trunc((t - h) * 131072));
                    const int a = work.at(x, h, ch);
                    // The next row is clamped to the last source row, so output rows past it
                    // repeat that row.
                    const int b = work.at(x, h + 1 < s.h ? h + 1 : h, ch);
                    out.at(x, j, ch) = a + int(std::floor((b - a) * double(m) / 131072));
                } else {
                    const int lo = int(std::trunc(j / fy));
                    // Rows lo to hi are averaged the same way as columns q to r above.
                    const int hi = int(std::trunc(std::min(j + 1, dh - 1) / fy));
                    int sum = 0;
                    for (int k = lo; k <= hi; ++k)
                        sum += work.at(x, k, ch);
                    out.at(x, j, ch) = sum / (hi - lo + 1);
                }
            }
    return out;
}

// The kernel resampler written out per pixel. It takes the kernel values from KernelWeight,
// which KernelWeightsWorkedByHand holds to hand-computed values.
struct Contrib {
    // index is a source pixel after mirroring; weight is in 256ths and can be negative for kernels
    // with negative lobes.
    int index, weight;
};

std::vector<std::vector<Contrib>> refContributors(int dsize, int ssize, TResampleFilter f)
{
    // S is the kernel's support: from that distance on, KernelWeight is zero.
    const double S = KernelSupport(f);
    const double scale
        = (ssize == 1 || dsize == 1) ? double(dsize) / ssize : double(dsize - 1) / (ssize - 1);
    std::vector<std::vector<Contrib>> all(static_cast<size_t>(dsize));
    for (int i = 0; i < dsize; ++i) {
        const double c = i / scale;
        // When reducing, the kernel is stretched by 1 / scale, so it reaches S / scale source
        // pixels each way (support 1 at scale 0.5 gives 2).
        const double width = scale >= 1 ? S : S / scale;
        for (int k = int(std::floor(c - width)); k <= int(std::ceil(c + width)); ++k) {
            // Weights are in 256ths; when reducing, the argument is multiplied by scale and so is
            // the weight, so 5 -> 3 gives 128 f((c - k) / 2).
            const double w = scale >= 1
                ? KernelWeight(f, c - k) * 256
                : KernelWeight(f, (c - k) / (1 / scale)) * 256 / (1 / scale);
            // nearbyint rounds halves to even under the default rounding mode; a weight that
            // rounds to 0 would add nothing and is left out.
            const int wi = int(std::nearbyint(w));
            if (wi == 0)
                continue;
            // Indices past an end are mirrored without repeating the edge pixel (-1 -> 1, 5 -> 4
            // for a size of 5); the clamp catches indices still outside, as when the kernel
            // reaches farther than the source is wide.
            int idx = k < 0 ? -k : (k >= ssize ? 2 * ssize - 1 - k : k);
            idx = std::clamp(idx, 0, ssize - 1);
            all[size_t(i)].push_back({ idx, wi });
        }
    }
    return all;
}

int refChannel(int64_t sum, int64_t total)
{
    // The pixel is the weighted sum over the summed weights, truncated; if the weights cancel to
    // zero, the sum is shifted down by 8 bits instead. Negative lobes can push the value outside 0
    // to 255, hence the clamp.
    const int64_t v = total == 0 ? (sum >> 8) : sum / total;
    return int(std::clamp<int64_t>(v, 0, 255));
}

Plane refKernel(const Plane& s, int dw, int dh, TResampleFilter f)
{
    // The lists depend only on the sizes and the filter, so each axis's list is built once and
    // shared by every row or column.
    const auto cols = refContributors(dw, s.w, f);
    const auto rows = refContributors(dh, s.h, f);
    Plane work { dw, s.h, s.c, std::vector<int>(size_t(dw) * s.h * s.c) };
    for (int y = 0; y < s.h; ++y)
        for (int i = 0; i < dw; ++i)
            for (int ch = 0; ch < s.c; ++ch) {
                int64_t sum = 0, total = 0;
                for (const Contrib& k : cols[size_t(i)]) {
                    sum += int64_t(k.weight) * s.at(k.index, y, ch);
                    total += k.weight;
                }
                work.at(i, y, ch) = refChannel(sum, total);
            }
    // The vertical pass reads the work plane, so the rounding and clamping of the horizontal pass
    // carry into it.
    Plane out { dw, dh, s.c, std::vector<int>(size_t(dw) * dh * s.c) };
    for (int j = 0; j < dh; ++j)
        for (int x = 0; x < dw; ++x)
            for (int ch = 0; ch < s.c; ++ch) {
                int64_t sum = 0, total = 0;
                for (const Contrib& k : rows[size_t(j)]) {
                    sum += int64_t(k.weight) * work.at(x, k.index, ch);
                    total += k.weight;
                }
                out.at(x, j, ch) = refChannel(sum, total);
            }
    return out;
}

int64_t planeDiff(const Plane& a, const Plane& b)
{
    // -1 marks different shapes and so can never pass as zero differences; otherwise the result
    // counts the values that differ.
    if (a.w != b.w || a.h != b.h || a.c != b.c)
        return -1;
    int64_t n = 0;
    for (size_t i = 0; i < a.v.size(); ++i)
        n += a.v[i] != b.v[i];
    return n;
}

void makeGreyRow(TIEBitmap& b, const std::vector<int>& values)
{
    // Every pixel gets r = g = b = the listed value, cast to a byte, on a raster one row high.
    MakeRaster(b, int(values.size()), 1, [&](int x, int) {
        const auto v = uint8_t(values[size_t(x)]);
        return TRGB { v, v, v };
    });
}

} // namespace

TEST(Resample, WorkedRows)
{
    // Worked: triangle 3 to 5 has scale 2, and pixel 3 at c = 1.5 weighs 90 and 255 by 128 each,
    // giving 172.5, truncated to 172; linear 2 to 3 puts pixel 1 at c = 0.5, giving 255 x 128 /
    // 256 = 127.5, truncated to 127.
    struct Case {
        const char* what;
        TResampleFilter filter;
        std::vector<int> in;
        int width;
        std::vector<int> out;
    } cases[] = {
        { "fast linear halving takes means", rfFastLinear, { 0, 10, 20, 30 }, 2, { 10, 20 } },
        { "fast linear doubling", rfFastLinear, { 0, 255 }, 4, { 0, 127, 255, 255 } },
        { "linear 2 to 3", rfLinear, { 0, 255 }, 3, { 0, 127, 255 } },
        { "nearest 3 to 7", rfNone, { 10, 20, 30 }, 7, { 10, 10, 10, 20, 20, 30, 30 } },
        { "triangle keeps corners", rfTriangle, { 0, 90, 255 }, 5, { 0, 45, 90, 172, 255 } },
    };
    for (const Case& c : cases) {
        TIEBitmap src, dst;
        makeGreyRow(src, c.in);
        ASSERT_TRUE(ResampleTo(src, dst, c.width, 1, c.filter)) << c.what;
        ASSERT_EQ(dst.Width(), c.width) << c.what;
        std::vector<int> got;
        for (int x = 0; x < c.width; ++x) {
            const TRGB p = dst.ReadRGB(x, 0);
            // The source is grey, so the three channels must agree, and red then stands for the
            // pixel.
            EXPECT_TRUE(p.r == p.g && p.g == p.b) << c.what;
            got.push_back(p.r);
        }
        EXPECT_EQ(got, c.out) << c.what;
    }
}

// The kernels at distances 0 to 3, worked out from their formulas (a = |x|):
//   triangle   1 - a                                  (a < 1)
//   Hermite    (2a - 3) a^2 + 1                       (a < 1)
//   bell       0.75 - a^2 (a < 0.5), 0.5 (a - 1.5)^2  (a < 1.5)
//   B-spline   a^3 / 2 - a^2 + 2/3 (a < 1), (2 - a)^3 / 6  (a < 2)
//   Lanczos3   sinc(a) sinc(a / 3), sinc(t) = sin(pi t) / (pi t)  (a < 3)
//   Mitchell   (7a^3 - 12a^2 + 16/3) / 6 (a < 1),
//              (-7/3 a^3 + 12a^2 - 20a + 32/3) / 6  (a < 2)
//   nearest    1 for -0.5 < x <= 0.5;  linear  x + 1 (-1 <= x < 0), 1 - x (0 <= x < 1)
// Every kernel is 0 from its support on.
TEST(Resample, KernelWeightsWorkedByHand)
{
    // Quarter steps from 0 to 3 reach past every listed support; the largest, Lanczos3's, ends at
    // 3, where the weight must be 0.
    constexpr double kDistances[]
        = { 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3 };
    struct Case {
        const char* name;
        TResampleFilter filter;
        double support;
        double f[std::size(kDistances)]; // f(x) at the distances above
    } cases[] = {
        { "triangle", rfTriangle, 1, { 1, 0.75, 0.5, 0.25, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        // 0.25: (0.5 - 3) / 16 + 1 = 0.84375;  0.5: -2 / 4 + 1;  0.75: (1.5 - 3) 0.5625 + 1
        { "Hermite", rfHermite, 1, { 1, 0.84375, 0.5, 0.15625, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        // 0.25: 0.75 - 1/16;  0.5: 0.5 x 1;  0.75: 0.5 x 0.5625;  1: 0.5 x 0.25;
        // 1.25: 0.5 x 0.0625
        { "bell", rfBell, 1.5,
            { 0.75, 0.6875, 0.5, 0.28125, 0.125, 0.03125, 0, 0, 0, 0, 0, 0, 0 } },
        // 0.25: 1/128 - 1/16 + 2/3 = 235/384;  0.5: 1/16 - 1/4 + 2/3 = 184/384;
        // 0.75: 27/128 - 9/16 + 2/3 = 121/384;  1: 1/6 = 64/384;  1.25: 0.75^3 / 6 = 27/384;
        // 1.5: 0.5^3 / 6 = 8/384;  1.75: 0.25^3 / 6 = 1/384
        { "B-spline", rfBSpline, 2,
            { 256.0 / 384, 235.0 / 384, 184.0 / 384, 121.0 / 384, 64.0 / 384, 27.0 / 384, 8.0 / 384,
                1.0 / 384, 0, 0, 0, 0, 0 } },
        // sinc(a) x sinc(a / 3): 0.25: 0.9003163 x 0.9886159;  0.5: 0.6366198 x 0.9549297;
        // 0.75: 0.3001054 x 0.9003163;  1.25: -0.1800633 x 0.7379130;
        // 1.5: -0.2122066 x 0.6366198;  1.75: -0.1286166 x 0.5270807;
        // 2.25: 0.1000351 x 0.3001054;  2.5: 0.1273240 x 0.1909859;
        // 2.75: 0.0818469 x 0.0898742;  1 and 2: sin(pi a) = 0
        { "Lanczos3", rfLanczos3, 3,
            { 1, 0.8900671, 0.6079271, 0.2701898, 0, -0.1328710, -0.1350949, -0.0677913, 0,
                0.0300211, 0.0243171, 0.0073559, 0 } },
        // 0: 16/3 / 6 = 8/9;  0.25: (0.109375 - 0.75 + 5.333333) / 6;
        // 0.5: (0.875 - 3 + 5.333333) / 6 = 77/144;  0.75: (2.953125 - 6.75 + 5.333333) / 6;
        // 1: (-7/3 + 12 - 20 + 32/3) / 6 = 1/18;  1.25: (-4.557292 + 18.75 - 25 + 10.666667) / 6;
        // 1.5: (-7.875 + 27 - 30 + 10.666667) / 6 = -5/144;
        // 1.75: (-12.505208 + 36.75 - 35 + 10.666667) / 6;  2: (-56/3 + 48 - 40 + 32/3) / 6 = 0
        { "Mitchell", rfMitchell, 2,
            { 8.0 / 9, 0.7821181, 77.0 / 144, 0.2560764, 1.0 / 18, -0.0234375, -5.0 / 144,
                -0.0147569, 0, 0, 0, 0, 0 } },
        { "nearest", rfNearest, 1, { 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "linear", rfLinear, 1, { 1, 0.75, 0.5, 0.25, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Supports are compared exactly, since refContributors takes its range of source pixels
        // from them.
        EXPECT_EQ(KernelSupport(c.filter), c.support);
        for (size_t i = 0; i < std::size(kDistances); ++i) {
            const double x = kDistances[i];
            // 5e-8 is half a unit in the seventh decimal, to which the Lanczos3 and Mitchell
            // values are rounded.
            EXPECT_NEAR(KernelWeight(c.filter, x), c.f[i], 5e-8) << "x = " << x;
            // Symmetric, except at the half-open ends of nearest and linear (below).
            if (c.filter != rfNearest && c.filter != rfLinear) {
                EXPECT_NEAR(KernelWeight(c.filter, -x), c.f[i], 5e-8) << "x = " << -x;
            }
        }
    }
    // nearest takes +0.5 and not -0.5; linear is x + 1 on [-1, 0).
    EXPECT_EQ(KernelWeight(rfNearest, -0.25), 1);
    // -0.5 lies outside nearest's half-open interval (-0.5, 0.5], while +0.5 lies inside (weight 1
    // in the table).
    EXPECT_EQ(KernelWeight(rfNearest, -0.5), 0);
    EXPECT_EQ(KernelWeight(rfLinear, -0.25), 0.75);
    // At -1 the formula x + 1 gives 0, and below -1 the weight is 0 as well.
    EXPECT_EQ(KernelWeight(rfLinear, -1), 0);
    EXPECT_EQ(KernelWeight(rfLinear, -1.5), 0);
    // Filters that are no kernels have neither support nor weight.
    for (const TResampleFilter f : { rfNone, rfFastLinear, rfBilinear }) {
        EXPECT_EQ(KernelSupport(f), 0) << f;
        EXPECT_EQ(KernelWeight(f, 0), 0) << f;
    }
}

// One output pixel per kernel through ResampleTo, worked out from the kernel values above.
// The source is the grey row 10, 50, 200, 120, 30 (a single row passes the vertical pass
// unchanged: every row weight falls on row 0).
// - Enlarging 5 -> 17: scale (17 - 1) / (5 - 1) = 4, pixel 9 sits at c = 9 / 4 = 2.25; source
//   pixel k weighs w = RoundEven(256 f(2.25 - k)).
// - Reducing 5 -> 3: scale 2 / 4 = 0.5, pixel 1 sits at c = 2; k weighs
//   w = RoundEven(128 f((2 - k) / 2)), with k from 2 - 2 x support to 2 + 2 x support.
// Indices past the ends are mirrored: -1 -> 1, -3 -> 3, 5 -> 4, 7 -> 2. The pixel is
// sum(w v) / sum(w), truncated. Each line below: k: w (v).
TEST(Resample, KernelPixelsWorkedByHand)
{
    struct Case {
        const char* name;
        TResampleFilter filter;
        int enlarged; // pixel 9 of 17
        int reduced; // pixel 1 of 3
    } cases[] = {
        // 2: 192 (200), 3: 64 (120) -> 46080 / 256 = 180
        // 1: 64 (50), 2: 128 (200), 3: 64 (120) -> 36480 / 256 = 142.5
        { "triangle", rfTriangle, 180, 142 },
        // 2: 216 (200), 3: 40 (120) -> 48000 / 256 = 187.5
        // f(0.5) = 0.5 as for the triangle -> 142
        { "Hermite", rfHermite, 187, 142 },
        // 1: 8 (50), 2: 176 (200), 3: 72 (120) -> 44240 / 256 = 172.8
        // 0: 16 (10), 1: 64 (50), 2: 96 (200), 3: 64 (120), 4: 16 (30) -> 30720 / 256 = 120
        { "bell", rfBell, 172, 120 },
        // 1: 18 (50), 2: 156.7 -> 157 (200), 3: 80.7 -> 81 (120), 4: 0.67 -> 1 (30)
        //   -> 42050 / 257 = 163.6
        // -1: 2.67 -> 3 (50), 0: 21.3 -> 21 (10), 1: 61.3 -> 61 (50), 2: 85.3 -> 85 (200),
        //   3: 61 (120), 4: 21 (30), 5: 3 (30) -> 28450 / 255 = 111.6
        { "B-spline", rfBSpline, 163, 111 },
        // 0: 7.69 -> 8 (10), 1: -34.0 -> -34 (50), 2: 227.9 -> 228 (200), 3: 69.2 -> 69 (120),
        //   4: -17.4 -> -17 (30), 5: 1.88 -> 2 (30) -> 51810 / 256 = 202.4
        // -3: 3.11 -> 3 (120), -1: -17.3 -> -17 (50), 1: 77.8 -> 78 (50), 2: 128 (200),
        //   3: 78 (120), 5: -17 (30), 7: 3 (200) -> 38460 / 256 = 150.2
        { "Lanczos3", rfLanczos3, 202, 150 },
        // 1: -6 (50), 2: 200.2 -> 200 (200), 3: 65.6 -> 66 (120), 4: -3.78 -> -4 (30)
        //   -> 47500 / 256 = 185.5
        // -1: -4.44 -> -4 (50), 0: 7.11 -> 7 (10), 1: 68.4 -> 68 (50), 2: 113.8 -> 114 (200),
        //   3: 68 (120), 4: 7 (30), 5: -4 (30) -> 34320 / 256 = 134.1
        { "Mitchell", rfMitchell, 185, 134 },
        // 2: 256 (200) -> 200;  1: 128 (50, at +0.5), 2: 128 (200) -> 32000 / 256 = 125
        { "nearest", rfNearest, 200, 125 },
        // the triangle's weights
        { "linear", rfLinear, 180, 142 },
    };
    TIEBitmap src;
    makeGreyRow(src, { 10, 50, 200, 120, 30 });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIEBitmap dst;
        // One dst takes both results, so the width checks also show that it is resized each time.
        ASSERT_TRUE(ResampleTo(src, dst, 17, 1, c.filter));
        ASSERT_EQ(dst.Width(), 17);
        EXPECT_TRUE(SameColour(dst.ReadRGB(9, 0), Rgb(c.enlarged, c.enlarged, c.enlarged)))
            << int(dst.ReadRGB(9, 0).r);
        ASSERT_TRUE(ResampleTo(src, dst, 3, 1, c.filter));
        ASSERT_EQ(dst.Width(), 3);
        EXPECT_TRUE(SameColour(dst.ReadRGB(1, 0), Rgb(c.reduced, c.reduced, c.reduced)))
            << int(dst.ReadRGB(1, 0).r);
    }
}

TEST(Resample, TargetSizeRules)
{
    // sw, sh is the source size, nw, nh the request, and w, h the expected result when ok. The
    // table shows -1 taking that side from the other by the source's aspect (200 x 100 with height
    // 50 gives 100), 0 keeping the source side, -30 giving 30, a result below 1 raised to 1, and
    // -30 with -1 refused.
    struct Case {
        int sw, sh, nw, nh;
        bool ok;
        int w, h;
    } cases[] = {
        { 200, 100, -1, 50, true, 100, 50 },
        { 200, 100, 300, -1, true, 300, 150 },
        { 200, 100, 0, 0, true, 200, 100 },
        { 200, 100, 50, 0, true, 50, 100 },
        { 200, 100, -30, 20, true, 30, 20 },
        { 3, 1000, -1, 1, true, 1, 1 }, // 1 x 3 div 1000 = 0 -> 1
        { 200, 100, -30, -1, false, 0, 0 },
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(ResampleTargetSize(c.sw, c.sh, c.nw, c.nh, w, h), c.ok)
            << c.sw << "x" << c.sh << " -> " << c.nw << "," << c.nh;
        if (c.ok) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h))
                << c.sw << "x" << c.sh << " -> " << c.nw << "," << c.nh;
        }
    }
    // ResampleTo follows the same rules: 200 x 100 with -1 by 50 becomes 100 x 50, and -5, -5 is
    // refused.
    TIEBitmap src, dst;
    MakeSolid(src, 200, 100, { 1, 2, 3 });
    ASSERT_TRUE(ResampleTo(src, dst, -1, 50, rfLinear));
    EXPECT_EQ(dst.Width(), 100);
    EXPECT_EQ(dst.Height(), 50);
    EXPECT_FALSE(ResampleTo(src, dst, -5, -5, rfLinear));
}

TEST(Resample, FastLinearEqualScaleCopiesAndUnitScaleAverages)
{
    // A fixed seed makes the random pictures, and so any failure, repeatable.
    std::mt19937 rng(5);
    TIEBitmap src, same, wide;
    MakeRandom(src, 100, 100, rng);
    ResampleTo(src, same, 100, 100, rfFastLinear);
    EXPECT_EQ(DiffBytes(same, src), 0);
    // fx = 2 enlarges the columns, while fy = 1 is not above 1, so the rows go through the
    // averaging branch.
    ResampleTo(src, wide, 200, 100, rfFastLinear);
    // Column 0 sits on source column 0; rows average with the next one, the last row alone.
    EXPECT_EQ(wide.ReadRGB(0, 10).r, (src.ReadRGB(0, 10).r + src.ReadRGB(0, 11).r) / 2);
    EXPECT_EQ(wide.ReadRGB(0, 99).g, src.ReadRGB(0, 99).g);
}

TEST(Resample, TransparentPixelsTurnGreyAndAlphaFollows)
{
    TIEBitmap src, dst;
    MakeSolid(src, 4, 2, { 0, 0, 255 });
    src.WriteAlpha(0, 0, 0);
    src.WriteAlpha(1, 0, 10);
    ASSERT_TRUE(ResampleTo(src, dst, 8, 4, rfFastLinear));
    // ResampleTo changes the source as well: the alpha-0 pixel now reads grey 128, while the
    // alpha-10 pixel keeps its blue.
    EXPECT_TRUE(SameColour(src.ReadRGB(0, 0), { 128, 128, 128 }));
    EXPECT_TRUE(SameColour(src.ReadRGB(1, 0), { 0, 0, 255 }));
    // The destination gets an alpha plane of its own: 0 at the transparent corner and 255 at the
    // far, opaque corner.
    ASSERT_TRUE(dst.HasAlphaPlane());
    EXPECT_TRUE(dst.ExistingAlphaPlane()->IsAlphaPlane());
    EXPECT_FALSE(dst.ExistingAlphaPlane()->FullyOpaque());
    EXPECT_EQ(dst.ReadAlpha(0, 0), 0);
    EXPECT_EQ(dst.ReadAlpha(7, 3), 255);

    // Without a plane the destination loses an old one.
    TIEBitmap plain;
    MakeSolid(plain, 4, 2, { 1, 1, 1 });
    ResampleTo(plain, dst, 8, 4, rfLinear);
    EXPECT_FALSE(dst.HasAlphaPlane());
}

TEST(Resample, TwoColourSourceFiltersAsColour)
{
    TIEBitmap src, dst;
    // A 2 x 1 one-bit raster; its pixels sit in the byte's bits from the high end down.
    ASSERT_TRUE(src.Allocate(2, 1, ie1g));
    src.Row(0)[0] = 0x80; // white, black
    // Filtering needs shades between the two, so the result is 24-bit: white, the midpoint 127,
    // then black.
    ASSERT_TRUE(ResampleTo(src, dst, 3, 1, rfLinear));
    EXPECT_EQ(dst.PixelFormat(), ie24RGB);
    EXPECT_EQ(dst.ReadRGB(0, 0).r, 255);
    EXPECT_EQ(dst.ReadRGB(1, 0).r, 127);
    EXPECT_EQ(dst.ReadRGB(2, 0).r, 0);
    ASSERT_TRUE(ResampleTo(src, dst, 4, 1, rfNone)); // nearest keeps the format
    EXPECT_EQ(dst.PixelFormat(), ie1g);
    // The four pixels fill the top four bits; 0xC0 sets the first two, so each source pixel became
    // two.
    EXPECT_EQ(dst.Row(0)[0] & 0xF0, 0xC0);
}

// The row-wise, table-driven, threaded resamplers against the per-pixel reference formulas,
// for colour and for alpha planes, enlarging, reducing and mixed.
TEST(Resample, FastPathsMatchReferenceFormulas)
{
    std::mt19937 rng(77);
    // Entries are sw, sh, dw, dh: enlarging, reducing, one axis unchanged (fx = 1), mixed, and a
    // one-pixel-wide source, which takes refContributors' size-1 scale.
    const int sizes[][4] = { { 37, 23, 80, 50 }, { 80, 50, 37, 23 }, { 50, 40, 50, 90 },
        { 64, 64, 17, 100 }, { 9, 300, 31, 7 }, { 1, 20, 5, 7 } };
    for (const auto& s : sizes)
        for (const TIEPixelFormat format : { ie24RGB, ie8g })
            for (const int threads : { 1, 4 }) {
                SetWorkerThreadCount(threads);
                SetResamplerSimd(threads == 1); // the generic pixel loops on the other pass
                TIEBitmap src, fast;
                MakeRandom(src, s[0], s[1], rng, format);
                // The reference is computed from the same source bytes before either fast path
                // runs.
                const Plane ref = refFastLinear(toPlane(src), s[2], s[3]);
                ResampleFastLinear(src, fast, s[2], s[3]);
                EXPECT_EQ(planeDiff(toPlane(fast), ref), 0)
                    << "fast linear " << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3]
                    << " format " << format << " threads " << threads;
                // Every filter whose enum value lies from rfTriangle to rfLinear, checked against
                // refKernel.
                for (TResampleFilter f = rfTriangle; f <= rfLinear; f = TResampleFilter(f + 1)) {
                    TIEBitmap kernel;
                    ResampleKernel(src, kernel, s[2], s[3], f);
                    EXPECT_EQ(planeDiff(toPlane(kernel), refKernel(toPlane(src), s[2], s[3], f)), 0)
                        << "kernel " << f << " " << s[0] << "x" << s[1] << " -> " << s[2] << "x"
                        << s[3] << " format " << format << " threads " << threads;
                }
            }
    // Puts back the thread count and vector setting this test changed, so later tests run with 0
    // and true.
    SetWorkerThreadCount(0);
    SetResamplerSimd(true);
}

TEST(Resample, ProcessorResampleKeepsLayerStorage)
{
    TIELayerView view;
    MakeSolid(view.LayerAt(0).Bitmap, 8, 6, { 1, 2, 3 });
    // Width 4 with height -1: the 8 x 6 layer keeps its aspect and becomes 4 x 3.
    view.Proc().Resample(4, -1, rfLinear);
    const TIEBitmap& b = view.LayerAt(0).Bitmap;
    EXPECT_EQ(b.Width(), 4);
    EXPECT_EQ(b.Height(), 3);
    // The resample leaves the layer's bitmap in the same kind of storage.
    EXPECT_EQ(b.Location(), ieTBitmap);
    // The caption records the request as given, -1 included, not the computed height.
    EXPECT_EQ(view.Proc().SnapshotCaption(0), "Resample 4,-1");
}
