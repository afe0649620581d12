// Colour adjustment: the worked numbers of each page's operation, and the fast paths (per-call
// tables for HSV and HSL, running sums for sharpen) against the formulas written out pixel by
// pixel.

#include "adjust/colour_adjust.h"
#include "document/parallel_rows.h"
#include "tests/util/test_util.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace borderlux;
using test::Rgb;

namespace {

// The cast narrows each argument to a byte, so callers pass values already in 0..255.
TRGB pixelOf(int r, int g, int b)
{
    return Rgb(uint8_t(r), uint8_t(g), uint8_t(b));
}

// One pixel through an operation.
template <typename Op> TRGB one(TRGB in, Op op)
{
    // A 1 x 1 solid raster keeps each worked case to a single pixel.
    TIEBitmap bmp = test::MakeSolid(1, 1, in);
    op(bmp);
    return bmp.ReadRGB(0, 0);
}

::testing::AssertionResult isColour(TRGB p, int r, int g, int b)
{
    if (p.r == r && p.g == g && p.b == b)
        return ::testing::AssertionSuccess();
    // The failure message prints both colours, so a wrong case shows its numbers at once.
    return ::testing::AssertionFailure() << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b)
                                         << ") instead of (" << r << ", " << g << ", " << b << ")";
}

// Every 24-bit colour once: 4096 x 4096, pixel (x, y) = red y div 16, green (y mod 16) x 16 +
// x div 256, blue x mod 256.
TIEBitmap everyColour()
{
    // Pixel (300, 17): red 17 / 16 = 1, green 1 x 16 + 300 / 256 = 17, blue 300 mod 256 = 44. The
    // 16,777,216 pixels cover each 24-bit colour exactly once.
    return test::MakeRaster(
        4096, 4096, [](int x, int y) { return pixelOf(y / 16, (y % 16) * 16 + x / 256, x % 256); });
}

// --- The formulas, pixel by pixel, as written ---------------------------------------------------

int roundEven(double v)
{
    // nearbyint in the default rounding mode rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

TRGB hsvFormula(TRGB px, int dh, int ds, int dv)
{
    // Channels go to a 0..99 scale first: 128 / 255 x 99 = 49.7, rounded to 50.
    const int r = roundEven(px.r / 255.0 * 99), g = roundEven(px.g / 255.0 * 99),
              b = roundEven(px.b / 255.0 * 99);
    const int mx = std::max({ r, g, b }), mn = std::min({ r, g, b });
    const int vv = mx, delta = mx - mn;
    // Saturation is an integer on 0..99, cut toward zero; a grey has mx equal to mn, so ss is 0
    // and the hue stays 0.
    const int ss = mx > 0 ? delta * 99 / mx : 0;
    int hh = 0;
    if (ss != 0) {
        if (r == mx)
            hh = (g - b) * 60 / delta;
        else if (g == mx)
            hh = (b - r) * 60 / delta + 120;
        else
            hh = (r - g) * 60 / delta + 240;
        if (hh < 0)
            hh += 360;
    }
    // The shift wraps once each way; hh is 0..359 and the shifts used here stay within -180..180,
    // so one wrap is enough.
    int h = hh + dh;
    if (h < 0)
        h += 360;
    if (h > 359)
        h -= 360;
    // Saturation and value are clamped to 0..99 after the shift.
    const int s = std::clamp(ss + ds, 0, 99), v = std::clamp(vv + dv, 0, 99);
    int out[3];
    if (s == 0) {
        out[0] = out[1] = out[2] = v;
    } else {
        const int f = h % 60;
        // 5940 is 99 x 60, so s / 99 and f / 60 are applied in one integer division.
        const int p = v - s * v / 99, q = v - s * v * f / 5940, t = v - s * v * (60 - f) / 5940;
        const int table[6][3]
            = { { v, t, p }, { q, v, p }, { p, v, t }, { p, q, v }, { t, p, v }, { v, p, q } };
        // h is 0..359, so h / 60 picks one of the six sectors.
        std::copy(table[h / 60], table[h / 60] + 3, out);
    }
    // Back to bytes: 4, 8 and 12 on the 0..99 scale give 10.3, 20.6 and 30.9, rounded to 10, 21
    // and 31.
    auto back = [](int x) { return uint8_t(roundEven(x / 99.0 * 255)); };
    return Rgb(back(out[0]), back(out[1]), back(out[2]));
}

// The ratios of the integer channel values, as the header states them.
TRGB hslFormula(TRGB px, int dh, int ds, int dl)
{
    const int R = px.r, G = px.g, B = px.b;
    const int mx = std::max({ R, G, B }), mn = std::min({ R, G, B });
    // Lightness as a fraction: 128, 128, 128 gives 256 / 510 = 0.502.
    const double L = (mx + mn) / 510.0;
    double S = 0, H = 0;
    if (mx != mn) {
        // Saturation divides by the distance to the nearer end of the lightness scale: 510 - mx -
        // mn above the middle, mx + mn below it.
        S = L >= 0.5 ? double(mx - mn) / (510 - mx - mn) : double(mx - mn) / (mx + mn);
        double h6;
        if (R == mx)
            h6 = double(G - B) / (mx - mn);
        else if (G == mx)
            h6 = double(B - R) / (mx - mn) + 2;
        else
            h6 = double(R - G) / (mx - mn) + 4;
        // The hue is scaled to 0..1 and lifted by 1 when negative.
        H = h6 / 6;
        if (H < 0)
            H += 1;
    }
    // The shift in degrees becomes a fraction of a turn and is wrapped once; exactly 1 is kept as
    // it is.
    double h = H + dh / 360.0;
    if (h < 0)
        h += 1;
    else if (h > 1)
        h -= 1;
    const double s = std::clamp(S + ds / 100.0, 0.0, 1.0);
    const double l = std::clamp(L + dl / 100.0, 0.0, 1.0);
    double out[3];
    if (s == 0) {
        out[0] = out[1] = out[2] = l;
    } else {
        // q and p are the bounds that F interpolates between; red, green and blue read F at the
        // hue plus a third, at the hue, and at the hue minus a third.
        const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        auto F = [&](double t) {
            if (t < 0)
                t += 1;
            else if (t > 1)
                t -= 1;
            if (6 * t < 1)
                return p + (q - p) * (6 * t);
            if (2 * t < 1)
                return q;
            if (3 * t < 2)
                return p + (q - p) * ((2.0 / 3.0 - t) * 6);
            return p;
        };
        out[0] = F(h + 1.0 / 3.0);
        out[1] = F(h);
        out[2] = F(h - 1.0 / 3.0);
    }
    auto back = [](double x) { return uint8_t(clampByte(roundEven(x * 255))); };
    return Rgb(back(out[0]), back(out[1]), back(out[2]));
}

// Sharpen with the neighbourhood summed pixel by pixel.
void sharpenFormula(const TIEBitmap& src, TIEBitmap& out, int a, int window)
{
    // out takes the source's size and format; each colour byte is then computed from src, never
    // from the partly written out.
    out.Assign(src);
    const int w = src.Width(), h = src.Height(), half = window / 2;
    const double s = a / 10.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The window is clipped at the edges: x = 0 with half 2 spans columns 0..2.
            const int x0 = std::max(0, x - half), x1 = std::min(w - 1, x + half);
            const int y0 = std::max(0, y - half), y1 = std::min(h - 1, y + half);
            // The row and the column through the centre are left out entirely, so count is one
            // less than the span each way: an interior 5 x 5 window sums 4 x 4 = 16 pixels.
            const int count = (x1 - x0) * (y1 - y0);
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = y0; j <= y1; ++j)
                    for (int i = x0; i <= x1; ++i)
                        if (j != y && i != x)
                            sum += src.Row(j)[3 * i + c];
                // A one-pixel span in either direction gives count 0, and the mean is taken as 0.
                const int mean = count > 0 ? sum / count : 0;
                const int v = src.Row(y)[3 * x + c];
                // The amplified difference is cut toward zero before clamping: (50 - 62) x 1 + 50
                // = 38.
                out.Row(y)[3 * x + c] = uint8_t(clampByte(int(std::trunc((v - mean) * s + v))));
            }
        }
}

class Threads {
public:
    // Sets the worker thread count for the scope and sets it back to 0 when the scope ends, so
    // later cases do not inherit it.
    explicit Threads(int n) { SetWorkerThreadCount(n); }
    ~Threads() { SetWorkerThreadCount(0); }
};

} // namespace

// --- Contrast and brightness --------------------------------------------------------------------

TEST(Contrast, FactorInFixedPoint)
{
    // Factors are fixed point with 65536 as 1. Positive c gives 1 + c / 10 (100 gives 11),
    // negative c gives 1 - sqrt(-c) / 10 (-100 gives 0), with fractions cut.
    const std::pair<int, int> cases[] = {
        { 0, 65536 }, { 100, 11 * 65536 }, { -100, 0 }, { 50, 6 * 65536 },
        { -25, 32768 }, // 1 - 5 / 10
        { 1, 72089 }, // 1.1 x 65536 = 72089.6
        { -1, 58982 }, // 0.9 x 65536 = 58982.4
    };
    for (const auto& [c, k] : cases)
        EXPECT_EQ(ContrastFactor(c), k) << c;
}

TEST(Contrast, MeansAreRowMeansCutThenAveragedAndCut)
{
    // Red rows 2, 2, 1 (5 div 3 = 1) and 3, 3, 2 (8 div 3 = 2): (1 + 2) div 2 = 1, where the
    // mean of all six would be 13 / 6, cut to 2. Green 90 and blue 250 everywhere.
    TIEBitmap bmp = test::MakeRaster(3, 2, [](int x, int y) {
        const int red[2][3] = { { 2, 2, 1 }, { 3, 3, 2 } };
        return pixelOf(red[y][x], 90, 250);
    });
    const ChannelMeans m = ChannelMeansOf(bmp);
    EXPECT_EQ(m.r, 1);
    EXPECT_EQ(m.g, 90);
    EXPECT_EQ(m.b, 250);
    // Contrast -100 (k = 0) makes every channel its mean; brightness adds to it.
    TIEBitmap flat;
    flat.Assign(bmp);
    // With k = 0 the difference from the mean vanishes, so each channel is left at its mean.
    ContrastBitmap(flat, -100, 0, m);
    TIEBitmap bright;
    bright.Assign(bmp);
    ContrastBitmap(bright, -100, 20, m);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_TRUE(isColour(flat.ReadRGB(x, y), 1, 90, 250));
            // Brightness 20 is added afterwards: 1 + 20 = 21, 90 + 20 = 110, and 250 + 20 = 270,
            // clamped to 255.
            EXPECT_TRUE(isColour(bright.ReadRGB(x, y), 21, 110, 255));
        }
}

TEST(Contrast, WorkedValues)
{
    std::mt19937 rng(7);
    TIEBitmap photo, copy;
    test::MakeRandom(photo, 37, 11, rng);
    copy.Assign(photo);
    // Contrast 0 with brightness 0 must leave random pixels unchanged byte for byte.
    ContrastBitmap(copy, 0, 0, ChannelMeansOf(copy));
    EXPECT_TRUE(test::SamePixels(copy, photo)) << "k = 65536 changes nothing";

    // A mean of 100 in each channel makes each case's difference from the mean easy to follow.
    const ChannelMeans m { 100, 100, 100 };
    struct Case {
        int c, b, in, out;
    };
    const Case cases[] = {
        { 100, 0, 110, 210 }, // (10 x 11 x 65536) / 65536 + 100
        { 100, 0, 90, 0 }, // -10 x 11 + 100 = -10, clamped
        { 100, 0, 120, 255 }, // 320, clamped
        { -25, 0, 103, 101 }, // 3 x 32768 / 65536 = 1.5, cut
        { -25, 0, 97, 99 }, // -1.5 cut toward zero: -1
        { -50, 0, 0, 71 }, // k = Trunc((1 - sqrt(50) / 10) x 65536) = 19195; -100 k / 65536 = -29.3
        { 0, -100, 40, 0 }, { 0, 100, 200, 255 },
        { 50, -30, 110, 130 }, // 10 x 6 + 100 = 160, then -30
    };
    for (const Case& c : cases) {
        const TRGB p
            = one(pixelOf(c.in, c.in, c.in), [&](TIEBitmap& b) { ContrastBitmap(b, c.c, c.b, m); });
        EXPECT_TRUE(isColour(p, c.out, c.out, c.out)) << c.c << " " << c.b << " " << c.in;
    }
}

TEST(RgbOffsets, EachChannelItsOwnOffsetClamped)
{
    // 10 - 20 = -10 clamps to 0, 200 + 60 = 260 clamps to 255, and 128 + 127 = 255.
    EXPECT_TRUE(
        isColour(one(pixelOf(10, 200, 128), [](TIEBitmap& b) { RgbOffsetBitmap(b, -20, 60, 127); }),
            0, 255, 255));
    EXPECT_TRUE(
        isColour(one(pixelOf(10, 200, 128), [](TIEBitmap& b) { RgbOffsetBitmap(b, 5, -255, 0); }),
            15, 0, 128));
    // 0 + 255 reaches the top and 255 - 1 = 254: each channel is clamped on its own.
    EXPECT_TRUE(
        isColour(one(pixelOf(0, 255, 77), [](TIEBitmap& b) { RgbOffsetBitmap(b, 255, -1, 0); }),
            255, 254, 77));
}

// Tables go over four pixels at a time and the means add eight pixels' bytes in lanes: rows of
// every width up to 19 (whole groups and every tail), and one long row, against the
// pixel-by-pixel formulas.
TEST(ColourAdjust, GroupedRowsEqualPixelByPixel)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<int> widths { 2061 }; // more than 256 blocks of eight pixels in a row
    for (int w = 1; w <= 19; ++w)
        widths.push_back(w);
    for (int w : widths) {
        std::vector<TRGB> pixels;
        for (int i = 0; i < w * 3; ++i)
            pixels.push_back(pixelOf(byte(rng), byte(rng), byte(rng)));
        const TIEBitmap bmp
            = test::MakeRaster(w, 3, [&](int x, int y) { return pixels[size_t(y * w + x)]; });
        TIEBitmap shifted;
        shifted.Assign(bmp);
        // Each channel gets a different offset, so a table applied to the wrong channel shows up.
        RgbOffsetBitmap(shifted, 100, -7, 3); // a different table for each channel
        int64_t sums[3][3] = {};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) {
                const TRGB in = bmp.ReadRGB(x, y);
                EXPECT_TRUE(isColour(shifted.ReadRGB(x, y), clampByte(in.r + 100),
                    clampByte(in.g - 7), clampByte(in.b + 3)))
                    << "width " << w << " at " << x << ", " << y;
                sums[y][0] += in.r;
                sums[y][1] += in.g;
                sums[y][2] += in.b;
            }
        const ChannelMeans m = ChannelMeansOf(bmp);
        // Expected means: each row's sum is divided by the width and cut, then the three row means
        // are averaged and cut.
        EXPECT_EQ(m.r, (sums[0][0] / w + sums[1][0] / w + sums[2][0] / w) / 3) << w;
        EXPECT_EQ(m.g, (sums[0][1] / w + sums[1][1] / w + sums[2][1] / w) / 3) << w;
        EXPECT_EQ(m.b, (sums[0][2] / w + sums[1][2] / w + sums[2][2] / w) / 3) << w;
    }
}

// --- HSV ----------------------------------------------------------------------------------------

TEST(Hsv, WorkedValues)
{
    struct Case {
        TRGB in;
        int dh, ds, dv;
        int r, g, b;
    };
    // Red turned by 120 degrees lands on pure green and by -120 on pure blue; saturation -100
    // leaves only the value, so full red becomes white.
    const Case cases[] = {
        { pixelOf(255, 0, 0), 120, 0, 0, 0, 255, 0 }, // pure red to pure green
        { pixelOf(255, 0, 0), -120, 0, 0, 0, 0, 255 },
        { pixelOf(255, 0, 0), 0, -100, 0, 255, 255, 255 }, // no saturation: all v
        { pixelOf(0, 0, 0), 0, 0, 100, 255, 255, 255 },
        { pixelOf(10, 20, 30), 0, 0, 0, 10, 21, 31 }, // the 0..99 scale: 4, 8, 12 back to bytes
    };
    // Grey 128 with s = 50, v = 50 (128 / 255 x 99 = 49.7 -> 50), h = 90: sector 1,
    // f = 30, q = 50 - 50 x 50 x 30 div 5940 = 38, p = 50 - 25 = 25: (q, v, p) = (38, 50, 25).
    EXPECT_TRUE(
        isColour(one(pixelOf(128, 128, 128), [](TIEBitmap& b) { HsvShiftBitmap(b, 90, 50, 0); }),
            98, 129, 64));
    for (const Case& c : cases) {
        const TRGB p = one(c.in, [&](TIEBitmap& b) { HsvShiftBitmap(b, c.dh, c.ds, c.dv); });
        EXPECT_TRUE(isColour(p, c.r, c.g, c.b)) << c.dh << " " << c.ds << " " << c.dv;
    }
}

TEST(Hsv, TableEqualsTheFormulaForEveryColour)
{
    const TIEBitmap all = everyColour();
    // The settings are no change, an uneven mix, and the extremes of the hue, saturation and value
    // shifts.
    const int settings[][3] = { { 0, 0, 0 }, { 137, -40, 23 }, { -180, 100, -100 } };
    for (const auto& s : settings) {
        SCOPED_TRACE(testing::Message() << s[0] << " " << s[1] << " " << s[2]);
        TIEBitmap bmp;
        bmp.Assign(all);
        HsvShiftBitmap(bmp, s[0], s[1], s[2]);
        // Mismatches are counted so that the 16.7 million pixels report one number instead of one
        // failure each.
        int64_t wrong = 0;
        for (int y = 0; y < 4096; ++y)
            for (int x = 0; x < 4096; ++x)
                wrong += !test::SameColour(
                    bmp.ReadRGB(x, y), hsvFormula(all.ReadRGB(x, y), s[0], s[1], s[2]));
        EXPECT_EQ(wrong, 0);
    }
}

// --- HSL ----------------------------------------------------------------------------------------

TEST(Hsl, WorkedValues)
{
    // Mid-grey with luminosity +50 becomes white: L = 256 / 510 = 0.502, l limited to 1.
    EXPECT_TRUE(
        isColour(one(pixelOf(128, 128, 128), [](TIEBitmap& b) { HslShiftBitmap(b, 0, 0, 50); }),
            255, 255, 255));
    EXPECT_TRUE(isColour(
        one(pixelOf(255, 0, 0), [](TIEBitmap& b) { HslShiftBitmap(b, 120, 0, 0); }), 0, 255, 0));
    EXPECT_TRUE(
        isColour(one(pixelOf(255, 0, 0), [](TIEBitmap& b) { HslShiftBitmap(b, 0, -100, 0); }), 128,
            128, 128)); // s = 0: l = 0.5, x 255 = 127.5 -> 128
    EXPECT_TRUE(
        isColour(one(pixelOf(200, 100, 50), [](TIEBitmap& b) { HslShiftBitmap(b, 0, 0, 0); }), 200,
            100, 50));
    EXPECT_TRUE(isColour(
        one(pixelOf(0, 0, 0), [](TIEBitmap& b) { HslShiftBitmap(b, 0, 100, 0); }), 0, 0, 0));
}

TEST(Hsl, TablesEqualTheFormulaForEveryColour)
{
    // Every colour through each vector loop (where the processor has it) and the plain loop.
    const TIEBitmap all = everyColour();
    const int settings[][3]
        = { { 0, 0, 0 }, { 40, 20, 10 }, { -180, -100, -100 }, { 180, 100, 100 }, { -7, 33, -50 },
              { 120, 0, 50 }, { 61, 17, -9 }, { -180, -100, 100 }, { 179, 100, -33 } };
    // 512 and 256 select the vector loops and 0 the plain loop; each setting is checked on every
    // colour.
    for (const int simd : { 512, 256, 0 }) {
        SetColourSimd(simd);
        for (const auto& s : settings) {
            SCOPED_TRACE(testing::Message()
                << "simd " << simd << ": " << s[0] << " " << s[1] << " " << s[2]);
            TIEBitmap bmp;
            bmp.Assign(all);
            HslShiftBitmap(bmp, s[0], s[1], s[2]);
            int64_t wrong = 0;
            for (int y = 0; y < 4096; ++y)
                for (int x = 0; x < 4096; ++x)
                    wrong += !test::SameColour(
                        bmp.ReadRGB(x, y), hslFormula(all.ReadRGB(x, y), s[0], s[1], s[2]));
            EXPECT_EQ(wrong, 0);
            // A width that is no multiple of the vector step: the row's last pixels take the
            // plain loop after the vector loop.
            std::mt19937 rng(7);
            const TIEBitmap odd = test::MakeRaster(
                1003, 3, [&](int, int) { return pixelOf(rng() & 255, rng() & 255, rng() & 255); });
            bmp.Assign(odd);
            HslShiftBitmap(bmp, s[0], s[1], s[2]);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 1003; ++x)
                    wrong += !test::SameColour(
                        bmp.ReadRGB(x, y), hslFormula(odd.ReadRGB(x, y), s[0], s[1], s[2]));
            EXPECT_EQ(wrong, 0);
        }
    }
    // Restores 512, the first setting tried, so the cases that follow do not run with the plain
    // loop forced.
    SetColourSimd(512);
}

// --- Gamma --------------------------------------------------------------------------------------

TEST(Gamma, TableAndChannels)
{
    uint8_t t[256];
    // Gamma 1 must map every byte to itself.
    GammaTable(1.0, t);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t[i], i);
    GammaTable(2.0, t);
    EXPECT_EQ(t[64], 128); // 255 x sqrt(64 / 255) = 127.75
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[255], 255);
    GammaTable(0.5, t);
    EXPECT_EQ(t[128], 64); // 255 x (128 / 255)^2 = 64.25
    GammaTable(0.1, t);
    EXPECT_EQ(t[254], 245); // 255 x (254 / 255)^10 = 245.2

    EXPECT_TRUE(
        isColour(one(pixelOf(64, 64, 64), [](TIEBitmap& b) { GammaCorrectBitmap(b, 2.0, gcAll); }),
            128, 128, 128));
    // Channel flags choose which channels take the table: red and blue go to 128 and green stays
    // at 64.
    EXPECT_TRUE(isColour(
        one(pixelOf(64, 64, 64), [](TIEBitmap& b) { GammaCorrectBitmap(b, 2.0, gcRed | gcBlue); }),
        128, 64, 128));
    EXPECT_TRUE(isColour(
        one(pixelOf(64, 64, 64), [](TIEBitmap& b) { GammaCorrectBitmap(b, 2.0, gcGreen); }), 64,
        128, 64));
}

// --- Sharpen ------------------------------------------------------------------------------------

TEST(Sharpen, WorkedValues)
{
    // 100 surrounded by 50, amplitude 10 (s = 1), window 4 (h = 2): the mean is 50, so
    // (100 - 50) x 1 + 100 = 150.
    TIEBitmap bmp = test::MakeRaster(5, 5, [](int x, int y) {
        return x == 2 && y == 2 ? pixelOf(100, 100, 100) : pixelOf(50, 50, 50);
    });
    // The arguments are amplitude and window, with s = amplitude / 10 and half = window / 2.
    SharpenBitmap(bmp, 10, 4);
    EXPECT_TRUE(isColour(bmp.ReadRGB(2, 2), 150, 150, 150));
    // The corner (0, 0): rows 0..2 less row 0, columns 0..2 less column 0: the 2 x 2 block
    // holding the 100 and three 50s, mean 250 div 4 = 62; (50 - 62) + 50 = 38.
    EXPECT_TRUE(isColour(bmp.ReadRGB(0, 0), 38, 38, 38));

    // Window 1 (and any one-pixel-wide picture) has no neighbourhood: the mean is 0 and the
    // pixel is multiplied by 1 + s.
    TIEBitmap single = test::MakeSolid(3, 3, pixelOf(100, 40, 0));
    // Amplitude 5 gives s = 0.5: 100 x 1.5 = 150, 40 x 1.5 = 60, and 0 stays 0.
    SharpenBitmap(single, 5, 1);
    EXPECT_TRUE(isColour(single.ReadRGB(1, 1), 150, 60, 0));
    TIEBitmap column = test::MakeSolid(1, 4, pixelOf(100, 40, 200));
    // In a single column each window spans one column, so count is 0. With s = 0.3, 100 becomes
    // 130, 40 becomes 52, and 200 becomes 260, clamped to 255.
    SharpenBitmap(column, 3, 8);
    EXPECT_TRUE(isColour(column.ReadRGB(0, 2), 130, 52, 255));
}

TEST(Sharpen, RunningSumsEqualTheWindowSummedPixelByPixel)
{
    std::mt19937 rng(11);
    struct Case {
        int w, h, a, window;
    };
    // The cases include a single pixel, windows wider than the picture (64 over 40 x 30) and both
    // odd and even windows, so clipping at every edge is exercised.
    const Case cases[] = {
        { 1, 1, 10, 4 },
        { 2, 3, 50, 2 },
        { 17, 9, 7, 3 },
        { 9, 17, 1, 5 },
        { 40, 30, 33, 64 },
        { 70, 70, 12, 64 },
        { 31, 5, 50, 7 },
        { 64, 40, 25, 16 },
        { 300, 260, 20, 4 },
    };
    for (const Case& c : cases)
        for (int threads : { 1, 3 }) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " a " << c.a << " window "
                                            << c.window << ", " << threads << " thread(s)");
            const Threads use(threads);
            TIEBitmap src, fast, slow;
            test::MakeRandom(src, c.w, c.h, rng);
            fast.Assign(src);
            SharpenBitmap(fast, c.a, c.window);
            sharpenFormula(src, slow, c.a, c.window);
            // The fast result must match the pixel-by-pixel sum to the byte.
            EXPECT_EQ(test::DiffBytes(fast, slow), 0);
        }
}

TEST(ColourAdjust, OtherFormatsAndEmptyRastersAreLeftAlone)
{
    TIEBitmap grey;
    // An 8-bit grey raster and an empty raster go through every operation.
    grey.Allocate(4, 4, ie8g);
    grey.Fill(77);
    TIEBitmap empty;
    for (TIEBitmap* b : { &grey, &empty }) {
        ContrastBitmap(*b, 100, 100, { 1, 2, 3 });
        RgbOffsetBitmap(*b, 100, 100, 100);
        HsvShiftBitmap(*b, 100, 100, 100);
        HslShiftBitmap(*b, 100, 100, 100);
        GammaCorrectBitmap(*b, 3.0, gcAll);
        SharpenBitmap(*b, 50, 8);
    }
    // The last grey byte still holds 77, and the empty raster stays empty.
    EXPECT_EQ(grey.Row(3)[3], 77);
    EXPECT_TRUE(empty.IsEmpty());
}
