// Wave: the worked centre pixel, the aspect factors, and the whole picture against the
// formulas applied pixel by pixel (the effect shares each displacement among four mirrored
// pixels; this proves that changes nothing).

#include "effects/wave.h"
#include "tests/util/test_util.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

using namespace borderlux;

namespace {

// The wave pixel by pixel, straight from its description, with the aspect factors given.
void referenceWave(
    TIEBitmap& bmp, int amplitude, int wavelength, int phase, bool reflective, double xs, double ys)
{
    const int w = bmp.Width(), h = bmp.Height();
    TIEBitmap src;
    src.Assign(bmp);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    const double ph = phase * std::numbers::pi / 180;
    const double length = 2.0 * wavelength;
    // Bottom-up row v, column u; 0 outside.
    const auto at = [&](int u, int v, int c) -> double {
        if (u < 0 || u >= w || v < 0 || v >= h)
            return 0;
        return src.Row(h - 1 - v)[3 * u + c];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - cx) * xs, dy = (y - cy) * ys;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double t = (r / length) * (2 * std::numbers::pi) + ph;
            double sx, sy;
            if (!reflective) {
                const double a = std::sin(t) * amplitude;
                sx = (a + dx) / xs + cx;
                sy = (a + dy) / ys + cy;
            } else {
                const double a = std::fabs(std::sin(t)) * amplitude;
                sx = cx + dx * a / xs;
                sy = cy + dy * a / ys;
            }
            const int s = std::max(std::min(int(std::trunc(sx)), w - 2), 0);
            const int v = std::max(std::min(int(std::trunc(sy)), h - 2), 0);
            double fx = sx - std::trunc(sx), fy = sy - std::trunc(sy);
            fx += fx < 0 ? 1 : 0;
            fy += fy < 0 ? 1 : 0;
            for (int c = 0; c < 3; ++c)
                bmp.Row(h - 1 - y)[3 * x + c]
                    = uint8_t((1 - fy) * ((1 - fx) * at(s, v, c) + fx * at(s + 1, v, c))
                        + fy * ((1 - fx) * at(s, v + 1, c) + fx * at(s + 1, v + 1, c)));
        }
}

} // namespace

TEST(Wave, CentrePixelIsReadUpAndRightOfItself)
{
    // 5 x 5 with the initial values: the centre (2, 2) has r = 0, so a = 5 sin(10 degrees)
    // = 0.868 and it is read from (2.868, 2.868) counting rows upwards: it blends itself, its
    // right neighbour and the two pixels above them, each weight from f = 0.868.
    TIEBitmap bmp;
    test::MakeRaster(bmp, 5, 5, [](int x, int y) {
        return TRGB { uint8_t(40 * x + 7 * y), 0, 0 };
    });
    const double a = 5 * std::sin(10 * std::numbers::pi / 180);
    const double f = a - std::trunc(a);
    const double self = 40 * 2 + 7 * 2, right = 40 * 3 + 7 * 2, up = 40 * 2 + 7 * 1,
                 upRight = 40 * 3 + 7 * 1;
    const int expected
        = int((1 - f) * ((1 - f) * self + f * right) + f * ((1 - f) * up + f * upRight));
    WaveBitmap(bmp, 5, 5, 10, false);
    EXPECT_EQ(bmp.ReadRGB(2, 2).b, expected);
    EXPECT_NEAR(a, 0.868, 0.001);
}

TEST(Wave, EqualsTheFormulasWithTheAspectFactors)
{
    // The aspect factors by hand: hw = W / 2 against hh = H / 2, the shorter axis stretched.
    struct Case {
        int w, h;
        double xs, ys;
        int amplitude, wavelength, phase;
        bool reflective;
    };
    const Case cases[] = {
        { 200, 100, 1, 2, 5, 5, 10, false }, // rings twice as wide as high
        { 100, 200, 2, 1, 20, 3, 90, false },
        { 31, 31, 1, 1, 7, 20, 360, false },
        { 9, 5, 1, 1.8, 3, 1, 0, false },
        { 64, 48, 1, 4.0 / 3, 6, 4, 45, true },
        { 1, 12, 12, 1, 5, 5, 10, false }, // one column: the right neighbours count as 0
        { 12, 1, 1, 12, 5, 5, 10, false },
    };
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " amp " << c.amplitude);
        TIEBitmap bmp, expected;
        test::MakeRandom(bmp, c.w, c.h, rng);
        expected.Assign(bmp);
        referenceWave(expected, c.amplitude, c.wavelength, c.phase, c.reflective, c.xs, c.ys);
        WaveBitmap(bmp, c.amplitude, c.wavelength, c.phase, c.reflective);
        EXPECT_EQ(test::DiffBytes(bmp, expected), 0);
    }
}

TEST(Wave, NoAmplitudeOrNoWavelengthChangesNothing)
{
    std::mt19937 rng(8);
    TIEBitmap bmp, before;
    test::MakeRandom(bmp, 20, 10, rng);
    bmp.WriteAlpha(3, 3, 7);
    before.Assign(bmp);
    WaveBitmap(bmp, 0, 5, 10, false);
    WaveBitmap(bmp, 5, 0, 10, false);
    EXPECT_EQ(test::DiffBytes(bmp, before), 0);
    // The alpha plane is never touched.
    WaveBitmap(bmp, 5, 5, 10, false);
    EXPECT_EQ(test::DiffBytes(*bmp.ExistingAlphaPlane(), *before.ExistingAlphaPlane()), 0);
}
