// Rotate, quarter turns and Flip. The fast paths (tiled transposition, passes 2 and 3 fused
// row by row, rows over threads) are checked byte for byte against a literal transcription of
// the algorithm below: full buffers, one pixel at a time, in the order the steps give.

#include "adjust/rotate.h"
#include "document/parallel_rows.h"
#include "tests/util/test_util.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

using namespace borderlux;
using namespace borderlux::test;

namespace {

// Every Rotate call fills uncovered canvas with this colour. The shear comparison spreads it into
// blue, green and red bytes to match the literal version's rows.
constexpr uint32_t kBackground = RGBColor(10, 200, 30); // red 10, green 200, blue 30

// --- The literal version ---------------------------------------------------------------------

// A plane of n bytes per pixel, x across, y down.
struct Plane {
    // n is 3 for a colour raster and 1 for an alpha plane. Values are kept as int so the literal
    // passes can hold clamped blend results before they are compared with bytes.
    int w = 0, h = 0, n = 3;
    std::vector<int> px;
    // Pixels are row-major with channels innermost, so (x, y) starts at (y × w + x) × n. No bounds
    // are checked.
    int* at(int x, int y) { return &px[(size_t(y) * w + x) * n]; }
    // Repeats the n values at b over every pixel. px.size() is a multiple of n, so i % n picks the
    // channel.
    void fill(const int* b)
    {
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = b[i % n];
    }
};

// The vector starts zero-filled, and every pass overwrites it with the background before blending.
Plane makePlane(int w, int h, int n)
{
    return { w, h, n, std::vector<int>(size_t(w) * h * n) };
}

Plane fromBitmap(const TIEBitmap& b)
{
    // Anything but ie24RGB is read as one byte per pixel, which covers the 8-bit alpha planes.
    // Only Width × n bytes of each row are copied, so any row padding stays out of the plane.
    const int n = b.PixelFormat() == ie24RGB ? 3 : 1;
    Plane p = makePlane(b.Width(), b.Height(), n);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width() * n; ++x)
            p.px[size_t(y) * b.Width() * n + x] = b.Row(y)[x];
    return p;
}

double roundEven(double v)
{
    // std::nearbyint follows the current rounding mode, which by default rounds to nearest with
    // ties to even: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(v);
}

void blendInto(int* out, const int* l, const int* p, int d, int n)
{
    // d weighs the left neighbour l and e = 4096 − d weighs the pixel p, in 1/4096 steps. Example:
    // l = 200, p = 100, d = 1024 gives (204800 + 307200 + 2048) / 4096 = 125.5, floored to 125.
    // Pass 1 can pass a negative d, so the weights may extrapolate. Floor keeps negative sums
    // rounding down, and the clamp keeps results in 0..255.
    const int e = 4096 - d;
    for (int k = 0; k < n; ++k) {
        // div rounding down
        const int v = int(std::floor((double(l[k]) * d + double(p[k]) * e + 2048) / 4096));
        out[k] = std::clamp(v, 0, 255);
    }
}

// The new width is the old height. New (x, y) reads old (y, h − 1 − x), so the new top-left is the
// old bottom-left. The parameter is non-const because at() is.
Plane turnClockwise(Plane& o)
{
    Plane r = makePlane(o.h, o.w, o.n);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            for (int k = 0; k < o.n; ++k)
                r.at(x, y)[k] = o.at(y, o.h - 1 - x)[k];
    return r;
}

// New (x, y) reads old (w − 1 − y, x), so the new top-left is the old top-right.
Plane turnCounterClockwise(Plane& o)
{
    Plane r = makePlane(o.h, o.w, o.n);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            for (int k = 0; k < o.n; ++k)
                r.at(x, y)[k] = o.at(o.w - 1 - y, x)[k];
    return r;
}

// src is taken by value so quarter turns can replace it. Positive angles turn counter-clockwise.
// Each step above 45 is a counter-clockwise quarter turn and each step below −45 a clockwise one,
// leaving a shear of −45..45. Examples: 135 becomes one turn and 45, −100 becomes one clockwise
// turn and −10, and 270 becomes three counter-clockwise turns and 0, which is returned without
// shearing.
Plane literalRotate(Plane src, double angle, const int* B)
{
    if (angle == 0)
        return src;
    // The angle is truncated to thousandths before the modulo, and the modulo keeps the sign. So
    // 720.0004 gives 720000 % 360000 = 0, while −0.001 stays −1, that is −0.001 degrees.
    const int64_t a = int64_t(std::trunc(angle * 1000)) % 360000;
    double c = double(a) / 1000;
    while (c > 45) {
        src = turnCounterClockwise(src);
        c -= 90;
    }
    while (c < -45) {
        src = turnClockwise(src);
        c += 90;
    }
    if (c == 0)
        return src;
    const int n = src.n, W = src.w, H = src.h;
    const double q = c * std::numbers::pi / 180;
    // T is |tan(q/2)| and S is |sin q|. The sign of c only picks the shear direction in the passes
    // below.
    const double T = std::abs(std::sin(q / 2) / std::cos(q / 2)), S = std::abs(std::sin(q));
    // Worked for 100 × 100 at 30: T = 0.26795 and S = 0.5, so W1 = round(127.79) = 128, off1 = 14,
    // H1 = 165, off2 = round(51 × 0.26795) = 14, H2 = 137 and W2 = round(137.71) = 138. These are
    // the sizes the worked-examples test expects.
    const int W1 = int(roundEven(H * T + W + 1));
    const int off1 = int(roundEven((W1 - W) * S));
    const int H1 = int(roundEven(W1 * S + H + 1));
    const int off2 = int(roundEven((H1 - H - off1) * T));
    const int H2 = H1 - 2 * off1;
    const int W2 = int(roundEven(H2 * T + W1 + 1 - 2 * off2));

    // Pass 1
    Plane first = makePlane(W1, H, n);
    // Pass 1 shears each source row right by K into a W1-wide canvas, split into a whole part C
    // and a fraction D. Here D is truncated to 1/4096, while passes 2 and 3 round theirs, and the
    // byte-for-byte comparison depends on each pass keeping its own rounding. For c > 0, row 0 has
    // K = 0 and is a plain copy.
    for (int y = 0; y < H; ++y) {
        const double K = c > 0 ? y * T : (H - y) * T;
        const int C = int(roundEven(K));
        const int D = int(std::trunc((K - C) * 4096));
        for (int x = 0; x < W1; ++x)
            std::copy(B, B + n, first.at(x, y));
        // Each pixel blends with its left source neighbour, and the first pixel blends with the
        // background.
        const int* L = B;
        for (int i = 0; i < W; ++i) {
            blendInto(first.at(C + i, y), L, src.at(i, y), D, n);
            L = src.at(i, y);
        }
        // With a positive fraction, the last pixel leaks into one more column, blended with the
        // background, when that column still fits in the canvas.
        if (D > 0 && C + W < W1)
            blendInto(first.at(C + W, y), L, B, D, n);
    }
    // Pass 2
    Plane second = makePlane(W1, H2, n);
    // Pass 2 shears each column vertically by K, then lifts it by off1 so the canvas is H2 = H1 −
    // 2 × off1 tall. Pixels landing outside the canvas are dropped.
    for (int x = 0; x < W1; ++x) {
        const double K = c > 0 ? (W1 - x) * S : x * S;
        int C = int(roundEven(K));
        const int D = int(roundEven((K - C) * 4096));
        C -= off1;
        for (int y = 0; y < H2; ++y)
            std::copy(B, B + n, second.at(x, y));
        const int* L = B;
        for (int j = 0; j < H; ++j) {
            const int t = C + j;
            if (t >= 0 && t < H2) {
                blendInto(second.at(x, t), L, first.at(x, j), D, n);
                // L advances only for pixels that land, so the first landed pixel of a column
                // blends with the background rather than with a dropped neighbour.
                L = first.at(x, j);
            }
        }
        if (D > 0 && C + H < H2)
            blendInto(second.at(x, C + H), L, B, D, n);
    }
    // Pass 3
    Plane result = makePlane(W2, H2, n);
    result.fill(B);
    // Pass 3 repeats the row shear of pass 1 on the H2 rows, shifted left by off2, over a canvas
    // prefilled with the background.
    for (int y = 0; y < H2; ++y) {
        const double K = c > 0 ? y * T : (H2 - y) * T;
        int C = int(roundEven(K));
        const int D = int(roundEven((K - C) * 4096));
        C -= off2;
        const int* L = B;
        for (int i = 0; i < W1; ++i) {
            const int t = C + i;
            if (t >= 0 && t < W2) {
                blendInto(result.at(t, y), L, second.at(i, y), D, n);
                L = second.at(i, y);
            }
        }
        if (D > 0 && C + W1 < W2)
            blendInto(result.at(C + W1, y), L, B, D, n);
    }
    return result;
}

// Compares a raster with a plane; returns the first difference as text, empty when equal.
std::string differs(const TIEBitmap& b, Plane& p)
{
    // A size mismatch is reported before any byte comparison, since the row loop indexes by the
    // plane's size.
    if (b.Width() != p.w || b.Height() != p.h)
        return "size " + std::to_string(b.Width()) + "x" + std::to_string(b.Height()) + " vs "
            + std::to_string(p.w) + "x" + std::to_string(p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w * p.n; ++x)
            if (b.Row(y)[x] != p.px[size_t(y) * p.w * p.n + x])
                return "byte " + std::to_string(x) + " of row " + std::to_string(y);
    return {};
}

// Gives random colour plus a random alpha plane, marked not fully opaque to match its contents, so
// the turning code must carry a varied plane.
void randomWithAlpha(TIEBitmap& bmp, int w, int h, std::mt19937& rng)
{
    MakeRandom(bmp, w, h, rng);
    TIEBitmap& plane = bmp.AlphaPlane();
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane.Row(y)[x] = uint8_t(byte(rng));
    plane.SetFullyOpaque(false);
}

} // namespace

TEST(Rotate, SizesOfTheWorkedExamples)
{
    struct Case {
        int w, h;
        double angle;
        int w2, h2;
    } cases[] = {
        { 100, 100, 30, 138, 137 },
        { 100, 100, -30, 138, 137 },
        { 100, 100, 45, 143, 141 },
        { 100, 100, 1, 104, 103 },
        { 640, 480, 10, 715, 586 },
        // One counter-clockwise quarter turn (480 x 640), then 45.
        { 640, 480, 135, 793, 793 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.w) + "x" + std::to_string(c.h) + " by " + std::to_string(c.angle));
        TIEBitmap bmp;
        MakeSolid(bmp, c.w, c.h, { 1, 2, 3 });
        Rotate(bmp, c.angle, kBackground);
        EXPECT_EQ(bmp.Width(), c.w2);
        EXPECT_EQ(bmp.Height(), c.h2);
    }
}

// The expected maps follow from the angle alone. −90 and 270 are the clockwise turn, 90, 450 and
// −270 the counter-clockwise turn, and ±180 the half turn. 360 and 720.0004 leave the photo as it
// is, since the extra 0.0004 falls below a thousandth.
TEST(Rotate, QuarterTurnsCopyPixelsExactly)
{
    // 640 x 480 coded so that every pixel names its place: red = x mod 256, green = y mod 256,
    // blue = x div 256 + 16 (y div 256).
    const int W = 640, H = 480;
    auto code = [](int x, int y) {
        return TRGB { uint8_t(x / 256 + 16 * (y / 256)), uint8_t(y % 256), uint8_t(x % 256) };
    };
    TIEBitmap photo;
    MakeRaster(photo, W, H, code);
    // Where old pixel (x, y) lands for each angle: new size and the map new -> old.
    struct Case {
        double angle;
        bool swaps;
        std::function<std::pair<int, int>(int, int)> old; // new (x, y) -> old (x, y)
    } cases[] = {
        { -90, true,
            [&](int x, int y) {
                return std::pair { y, H - 1 - x };
            } },
        { 270, true,
            [&](int x, int y) {
                return std::pair { y, H - 1 - x };
            } },
        { 90, true,
            [&](int x, int y) {
                return std::pair { W - 1 - y, x };
            } },
        { 450, true,
            [&](int x, int y) {
                return std::pair { W - 1 - y, x };
            } },
        { -270, true,
            [&](int x, int y) {
                return std::pair { W - 1 - y, x };
            } },
        { 180, false,
            [&](int x, int y) {
                return std::pair { W - 1 - x, H - 1 - y };
            } },
        { -180, false,
            [&](int x, int y) {
                return std::pair { W - 1 - x, H - 1 - y };
            } },
        { 360, false,
            [&](int x, int y) {
                return std::pair { x, y };
            } },
        { 720.0004, false,
            [&](int x, int y) {
                return std::pair { x, y };
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        TIEBitmap bmp;
        bmp.Assign(photo);
        Rotate(bmp, c.angle, kBackground);
        ASSERT_EQ(bmp.Width(), c.swaps ? H : W);
        ASSERT_EQ(bmp.Height(), c.swaps ? W : H);
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x) {
                const auto [ox, oy] = c.old(x, y);
                ASSERT_TRUE(SameColour(bmp.ReadRGB(x, y), code(ox, oy))) << x << "," << y;
            }
    }
}

TEST(Rotate, RightThenLeftRestoresThePhotoAndItsPlane)
{
    std::mt19937 rng(5);
    TIEBitmap photo, bmp;
    randomWithAlpha(photo, 131, 77, rng);
    bmp.Assign(photo);
    Rotate(bmp, -90, kBackground); // Rotate-Right
    EXPECT_EQ(bmp.Width(), 77);
    // The top-left pixel goes to the top-right corner.
    EXPECT_TRUE(SameColour(bmp.ReadRGB(76, 0), photo.ReadRGB(0, 0)));
    Rotate(bmp, -270, kBackground); // Rotate-Left
    EXPECT_EQ(DiffBytes(bmp, photo), 0);
    ASSERT_TRUE(bmp.HasAlphaPlane());
    EXPECT_EQ(DiffBytes(*bmp.ExistingAlphaPlane(), *photo.ExistingAlphaPlane()), 0);
    EXPECT_FALSE(bmp.ExistingAlphaPlane()->FullyOpaque());

    // After the restore, a further −270 alone is one counter-clockwise turn of the 131 × 77 photo.
    // That gives 77 × 131 with old (0, 0) at (0, 130).
    Rotate(bmp, -270, kBackground); // Rotate-Left alone: the top-left pixel to the bottom-left
    EXPECT_TRUE(SameColour(bmp.ReadRGB(0, 130), photo.ReadRGB(0, 0)));
}

TEST(Rotate, TiledQuarterTurnMatchesTheStraightforwardOneOnEveryShape)
{
    // Sizes around the tiles (256 destination rows by 16 columns, 16 x 16 blocks of the vector
    // loop in groups of 64 rows), with rows that do and do not need padding, the vector loop
    // and the plain one, and the worker threads on and off.
    std::mt19937 rng(11);
    for (auto [threads, simd] :
        { std::pair { 1, true }, { 3, true }, { 1, false }, { 3, false } }) {
        SetWorkerThreadCount(threads);
        SetTransposeSimd(simd);
        for (auto [w, h] : { std::pair { 1, 1 }, { 1, 70 }, { 70, 1 }, { 15, 17 }, { 257, 255 },
                 { 17, 513 }, { 129, 200 }, { 16, 16 }, { 48, 80 }, { 95, 33 }, { 1500, 1100 } }) {
            for (bool clockwise : { true, false }) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h)
                    + (clockwise ? " cw" : " ccw") + " threads " + std::to_string(threads)
                    + (simd ? " vector" : " plain"));
                TIEBitmap bmp;
                randomWithAlpha(bmp, w, h, rng);
                // The planes are captured before TurnQuarter, which works in place on bmp and its
                // alpha plane.
                Plane colour = fromBitmap(bmp), alpha = fromBitmap(*bmp.ExistingAlphaPlane());
                ASSERT_TRUE(TurnQuarter(bmp, clockwise));
                Plane want = clockwise ? turnClockwise(colour) : turnCounterClockwise(colour);
                Plane wantAlpha = clockwise ? turnClockwise(alpha) : turnCounterClockwise(alpha);
                EXPECT_EQ(differs(bmp, want), "");
                EXPECT_EQ(differs(*bmp.ExistingAlphaPlane(), wantAlpha), "");
            }
        }
    }
    // The worker count and the vector switch are set through free functions, not on a bitmap, so
    // they outlast this test. They are put back to 0 and on here.
    SetWorkerThreadCount(0);
    SetTransposeSimd(true);
}

TEST(Rotate, ShearsMatchTheLiteralAlgorithm)
{
    std::mt19937 rng(3);
    // fromBitmap copies raw row bytes, blue first, so the background triple is laid out the same
    // way. The alpha plane's background is 0, which is transparent.
    const int bg[3] = { BlueOf(kBackground), GreenOf(kBackground), RedOf(kBackground) };
    const int transparent[1] = { 0 };
    struct Case {
        int w, h;
        double angle;
    } cases[] = {
        { 100, 100, 30 },
        { 100, 100, -30 },
        { 97, 41, 45 },
        { 41, 97, -45 },
        { 64, 48, 1 },
        { 64, 48, -0.001 },
        { 33, 20, 12.345 },
        { 20, 33, 135 },
        { 50, 30, -100 },
        { 1, 1, 30 },
        { 1, 40, 20 },
        { 40, 1, -20 },
        { 2, 2, 44.9 },
        { 300, 170, 7.5 },
        { 170, 300, -179.99 },
        // Large enough for its bands to be split over the threads.
        { 1000, 700, 30 },
    };
    // With an alpha plane colour and alpha turn together as 4-byte pixels; without one the
    // colour turns alone.
    for (int threads : { 1, 3 })
        for (bool withAlpha : { true, false }) {
            SetWorkerThreadCount(threads);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " by "
                    + std::to_string(c.angle) + " threads " + std::to_string(threads)
                    + (withAlpha ? " with alpha" : ""));
                TIEBitmap bmp;
                if (withAlpha)
                    randomWithAlpha(bmp, c.w, c.h, rng);
                else
                    MakeRandom(bmp, c.w, c.h, rng);
                Plane colour = literalRotate(fromBitmap(bmp), c.angle, bg);
                Plane alpha = withAlpha
                    ? literalRotate(fromBitmap(*bmp.ExistingAlphaPlane()), c.angle, transparent)
                    : Plane {};
                Rotate(bmp, c.angle, kBackground);
                EXPECT_EQ(differs(bmp, colour), "");
                // Rotate adds no alpha plane to a raster that had none.
                ASSERT_EQ(bmp.HasAlphaPlane(), withAlpha);
                if (withAlpha) {
                    EXPECT_EQ(differs(*bmp.ExistingAlphaPlane(), alpha), "");
                }
            }
        }
    SetWorkerThreadCount(0);
}

TEST(Rotate, UncoveredCornersHoldTheBackgroundAndNoAlpha)
{
    TIEBitmap bmp;
    MakeSolid(bmp, 100, 100, { 90, 90, 90 });
    // AlphaPlane() is called only for its effect. The test then expects the uncovered corners at 0
    // and the plane no longer flagged fully opaque.
    bmp.AlphaPlane(); // opaque, as the rotate command makes it
    Rotate(bmp, 30, kBackground);
    const TIEBitmap& plane = *bmp.ExistingAlphaPlane();
    EXPECT_FALSE(plane.FullyOpaque());
    const int w = bmp.Width(), h = bmp.Height();
    for (auto [x, y] : { std::pair { 0, 0 }, { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 } }) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_TRUE(SameColour(bmp.ReadRGB(x, y), Rgb(10, 200, 30)));
        EXPECT_EQ(plane.Row(y)[x], 0);
    }
    // The centre is the photo, opaque.
    EXPECT_TRUE(SameColour(bmp.ReadRGB(w / 2, h / 2), { 90, 90, 90 }));
    EXPECT_EQ(plane.Row(h / 2)[w / 2], 255);
}

TEST(Rotate, WholeShiftsAndEqualNeighboursKeepPixelValues)
{
    // A blend with D = 0 is the pixel itself, (P x 4096 + 2048) div 4096 = P, and so is the
    // blend of equal neighbours whatever D is: a uniform photo comes through every pass with
    // its value wherever it covers the canvas, and row 0 of pass 1 (K = 0) is a plain copy.
    TIEBitmap bmp;
    MakeSolid(bmp, 100, 100, { 77, 140, 201 });
    Rotate(bmp, 30, kBackground);
    // The window 40..99 lies near the centre of the 138 × 137 result, well inside the turned 100 ×
    // 100 square, so no background blend reaches it.
    for (int y = 40; y < 100; ++y)
        for (int x = 40; x < 100; ++x)
            ASSERT_TRUE(SameColour(bmp.ReadRGB(x, y), { 77, 140, 201 })) << x << "," << y;
}

TEST(Rotate, NothingHappensToEmptyRastersOrAtZero)
{
    TIEBitmap empty;
    Rotate(empty, 30, kBackground);
    EXPECT_TRUE(empty.IsEmpty());
    TurnQuarter(empty, true);
    Flip(empty, TFlipDirection::Vertical);
    EXPECT_TRUE(empty.IsEmpty());

    std::mt19937 rng(2);
    TIEBitmap bmp, before;
    MakeRandom(bmp, 13, 7, rng);
    before.Assign(bmp);
    Rotate(bmp, 0, kBackground);
    Rotate(bmp, 0.0004, kBackground); // zero thousandths
    EXPECT_EQ(DiffBytes(bmp, before), 0);
    // Neither zero-angle call adds an alpha plane.
    EXPECT_FALSE(bmp.HasAlphaPlane());
}

TEST(Flip, MirrorsRowsOrTheirOrderWithThePlane)
{
    TIEBitmap bmp;
    MakeRaster(bmp, 5, 3, Coded);
    bmp.WriteAlpha(0, 0, 9);
    // A horizontal flip mirrors each row. In a 5-wide raster x goes to 4 − x, the middle column 2
    // stays put, and the alpha byte at (0, 0) moves to (4, 0).
    Flip(bmp, TFlipDirection::Horizontal);
    EXPECT_TRUE(SameColour(bmp.ReadRGB(0, 1), Coded(4, 1)));
    EXPECT_TRUE(SameColour(bmp.ReadRGB(2, 2), Coded(2, 2)));
    EXPECT_EQ(bmp.ReadAlpha(4, 0), 9);
    // A vertical flip reverses the row order. After both flips, (0, 0) holds the original (4, 2),
    // and the alpha byte sits at (4, 2).
    Flip(bmp, TFlipDirection::Vertical);
    EXPECT_TRUE(SameColour(bmp.ReadRGB(0, 0), Coded(4, 2)));
    EXPECT_EQ(bmp.ReadAlpha(4, 2), 9);
}
