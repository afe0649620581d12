// Equalization: thresholds, levels and the histogram equalisation with its worked numbers, and
// the neighbourhood step's column sums against the 3 x 3 mean summed pixel by pixel.

#include "adjust/equalize.h"
#include "document/parallel_rows.h"
#include "tests/util/test_util.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace borderlux;
using test::Rgb;

namespace {

TRGB grey(int v)
{
    return Rgb(uint8_t(v), uint8_t(v), uint8_t(v));
}

// A row of every byte value 0..255 in all three channels.
TIEBitmap ramp()
{
    return test::MakeRaster(256, 1, [](int x, int) { return grey(x); });
}

// Step 3 written out: the 3 x 3 mean with indices limited to the picture, per pixel.
void equalizeFormula(TIEBitmap& bmp)
{
    const EqualizeRanges ranges = EqualizeRangesOf(bmp);
    TIEBitmap src;
    src.Assign(bmp);
    const int w = src.Width(), h = src.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int m[3] = { 0, 0, 0 };
            for (int j = y - 1; j <= y + 1; ++j)
                for (int i = x - 1; i <= x + 1; ++i) {
                    const uint8_t* p = src.Row(std::clamp(j, 0, h - 1)) + 3 * std::clamp(i, 0, w - 1);
                    for (int c = 0; c < 3; ++c)
                        m[c] += p[c];
                }
            for (int& v : m)
                v /= 9;
            const uint8_t* p = src.Row(y) + 3 * x;
            uint8_t* o = bmp.Row(y) + 3 * x;
            const int gp = GreyOf(p[2], p[1], p[0]), gm = GreyOf(m[2], m[1], m[0]);
            for (int c = 0; c < 3; ++c) {
                if (ranges.low[size_t(gp)] == ranges.high[size_t(gp)])
                    o[c] = ranges.low[p[c]];
                else if (gm > ranges.high[size_t(gp)])
                    o[c] = ranges.high[p[c]];
                else if (gm < ranges.low[size_t(gp)])
                    o[c] = ranges.low[p[c]];
                else
                    o[c] = uint8_t(m[c]);
            }
        }
}

} // namespace

TEST(Equalize, FirstUseValuesChangeNothing)
{
    std::mt19937 rng(3);
    TIEBitmap photo, copy;
    test::MakeRandom(photo, 61, 23, rng);
    copy.Assign(photo);
    EqualizeBitmap(copy, EqualizeParams {});
    EXPECT_TRUE(test::SamePixels(copy, photo));
    // Levels with E0 = 0 and E1 = 255 run (they differ) and are the identity.
    copy = ramp();
    EqualizeParams p;
    p.lowThreshold = { 0, 0, 1 }; // thresholds run too: blue 1 becomes 0
    EqualizeBitmap(copy, p);
    for (int v = 0; v < 256; ++v) {
        const TRGB c = copy.ReadRGB(v, 0);
        ASSERT_TRUE(c.r == v && c.g == v && c.b == (v <= 1 ? 0 : v)) << v;
    }
}

TEST(Equalize, ThresholdsAndLevelsPerChannel)
{
    struct Case {
        const char* what;
        EqualizeParams params;
        std::vector<std::pair<int, int>> red; // value in, value out (red channel)
        // Only "lower threshold 100" sets green as red; the others leave green at first use.
    };
    auto params = [](ChannelTriple t0, ChannelTriple t1, ChannelTriple e0, ChannelTriple e1) {
        EqualizeParams p;
        p.lowThreshold = t0;
        p.highThreshold = t1;
        p.lowLevel = e0;
        p.highLevel = e1;
        return p;
    };
    const Case cases[] = {
        { "lower threshold 100", params({ 100, 100, 100 }, { 255, 255, 255 }, { 0, 0, 0 }, { 255, 255, 255 }),
            { { 0, 0 }, { 50, 0 }, { 100, 0 }, { 101, 101 }, { 255, 255 } } },
        { "upper threshold 200", params({ 0, 0, 0 }, { 200, 255, 255 }, { 0, 0, 0 }, { 255, 255, 255 }),
            { { 200, 200 }, { 201, 255 }, { 0, 0 } } },
        // D = 155: A(178) = Round(78 / 155 x 255) = Round(128.3) = 128.
        { "low level 100", params({ 0, 0, 0 }, { 255, 255, 255 }, { 100, 0, 0 }, { 255, 255, 255 }),
            { { 99, 0 }, { 100, 0 }, { 178, 128 }, { 255, 255 } } },
        // B(64) = Round(64 / 128 x 255) = Round(127.5) = 128 (halves to even); B(200) clamps.
        { "high level 128", params({ 0, 0, 0 }, { 255, 255, 255 }, { 0, 0, 0 }, { 128, 255, 255 }),
            { { 64, 128 }, { 1, 2 }, { 200, 255 } } },
        // E1 = 0 is raised to 1 first; then E0 = (1, 0, 0) equals it in red only, which does not
        // skip the step: A(v) = Round((v - 1) / 254 x 255), B(u) = clamp(u x 255).
        { "high level 0", params({ 0, 0, 0 }, { 255, 255, 255 }, { 1, 0, 0 }, { 0, 255, 255 }),
            { { 0, 0 }, { 1, 0 }, { 2, 255 } } },
        // Thresholds before levels: 120 becomes 0 first, 130 goes through A with E0 = 125.
        { "both", params({ 120, 0, 0 }, { 255, 255, 255 }, { 125, 0, 0 }, { 255, 255, 255 }),
            { { 120, 0 }, { 130, 10 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TIEBitmap bmp = ramp();
        EqualizeBitmap(bmp, c.params);
        for (const auto& [in, out] : c.red)
            EXPECT_EQ(bmp.ReadRGB(in, 0).r, out) << in;
        // Green keeps the first-use values (unchanged) unless the case sets it as red.
        for (int v = 0; v < 256; v += 51)
            EXPECT_EQ(bmp.ReadRGB(v, 0).g, c.params.lowThreshold.g == 100 ? v <= 100 ? 0 : v : v);
    }
    // All levels equal after raising E1: the step is skipped (E0 = E1 = (1, 1, 1)).
    TIEBitmap bmp = ramp();
    EqualizeBitmap(bmp, params({ 0, 0, 0 }, { 255, 255, 255 }, { 1, 1, 1 }, { 0, 1, 0 }));
    EXPECT_TRUE(test::SamePixels(bmp, ramp()));
}

TEST(Equalize, UniformPicturesOwnZeroTo250)
{
    // 99 x 99 = 9801 counted pixels on one level g, step = 10000 / 256 = 39.0625: Low(g) = 0,
    // High(g) = 250 (9801 / 39.0625 = 250.9); levels below g own 0..0, above it 250..250.
    const EqualizeRanges r = EqualizeRangesOf(test::MakeSolid(100, 100, grey(128)));
    EXPECT_EQ(r.low[128], 0);
    EXPECT_EQ(r.high[128], 250);
    EXPECT_EQ(r.high[127], 0);
    EXPECT_EQ(r.low[129], 250);
    EXPECT_EQ(r.high[255], 250);

    EqualizeParams on;
    on.equalize = true;
    TIEBitmap mid = test::MakeSolid(100, 100, grey(128));
    EqualizeBitmap(mid, on);
    EXPECT_EQ(test::DifferentPixels(mid, test::MakeSolid(100, 100, grey(128))), 0);
    TIEBitmap white = test::MakeSolid(100, 100, grey(255));
    EqualizeBitmap(white, on);
    EXPECT_EQ(test::DifferentPixels(white, test::MakeSolid(100, 100, grey(250))), 0);
}

TEST(Equalize, ColumnSumsEqualTheNeighbourhoodSummedPixelByPixel)
{
    std::mt19937 rng(5);
    for (const auto& [w, h] : { std::pair { 1, 1 }, { 2, 1 }, { 1, 5 }, { 3, 3 }, { 40, 17 }, { 300, 200 } })
        for (int threads : { 1, 3 }) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << ", " << threads << " thread(s)");
            SetWorkerThreadCount(threads);
            // Smooth areas with noise, so that every branch of the rule is taken.
            TIEBitmap src = test::MakeRaster(w, h, [&](int x, int y) {
                const int base = (x * 7 + y * 3) % 200;
                std::uniform_int_distribution<int> noise(0, 50);
                return Rgb(uint8_t(base + noise(rng)), uint8_t(base / 2 + noise(rng)),
                    uint8_t(255 - base - noise(rng)));
            });
            TIEBitmap fast, slow;
            fast.Assign(src);
            slow.Assign(src);
            EqualizeParams on;
            on.equalize = true;
            EqualizeBitmap(fast, on);
            equalizeFormula(slow);
            EXPECT_EQ(test::DiffBytes(fast, slow), 0);
        }
    SetWorkerThreadCount(0);
}
