// Lens: the region rules of the worked examples, the unchanged cases, and the whole picture
// against the refraction applied pixel by pixel (the effect shares the work of mirrored
// pixels; this proves that changes nothing).

#include "effects/lens.h"
#include "tests/util/test_util.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

using namespace borderlux;

namespace {

double acosForm(double v)
{
    return std::atan2(std::sqrt(1 - v * v), v);
}

double asinForm(double v)
{
    return std::atan2(v, std::sqrt(1 - v * v));
}

double refracted(double d, double z, double n)
{
    const double theta = acosForm(d / std::sqrt(d * d + z * z));
    const double alpha = std::numbers::pi / 2 - theta;
    const double beta = asinForm(std::sin(alpha) / std::fabs(n));
    return d - z * std::tan(alpha - beta);
}

// The lens straight from its description: columns outer, rows inner, a result bitmap of the
// region copied in at the end.
void referenceLens(TIEBitmap& bmp, int x, int y, int width, int height, double n)
{
    const int w = bmp.Width(), h = bmp.Height();
    const int hw = width / 2, hh = height / 2;
    const int left = std::clamp(x - hw, 0, w - 1), right = std::clamp(x + hw, 0, w - 1);
    const int top = std::clamp(y - hh, 0, h - 1), bottom = std::clamp(y + hh, 0, h - 1);
    const int rw = right - left, rh = bottom - top;
    if (rw <= 0 || rh <= 0)
        return;
    const double rx = rw / 2.0, ry = rh / 2.0, m = std::min(rx, ry);
    TIEBitmap src, result;
    src.Assign(bmp);
    result.Allocate(rw, rh, ie24RGB);
    for (int i = 0; i < rw; ++i)
        for (int j = 0; j < rh; ++j) {
            const double dx = i - rx + 0.5, dy = ry - j - 0.5;
            TRGB p = src.ReadRGB(left + i, top + j);
            if (ry * ry - ry * ry * dx * dx / (rx * rx) > dy * dy) {
                double z = std::sqrt((1 - dx * dx / (rx * rx) - dy * dy / (ry * ry)) * (m * m));
                if (n <= 0)
                    z = -z;
                const double ox = refracted(dx, z, n), oy = refracted(dy, z, n);
                const int c = std::clamp(int(std::trunc(ox + rx)), 0, w - 1);
                const int r = std::clamp(int(std::trunc(ry - oy)), 0, h - 1);
                p = src.ReadRGB(std::min(left + c, w - 1), std::min(top + r, h - 1));
            }
            *result.PixelPtr(i, j) = p;
        }
    for (int j = 0; j < rh; ++j)
        for (int i = 0; i < rw; ++i)
            *bmp.PixelPtr(left + i, top + j) = result.ReadRGB(i, j);
}

} // namespace

TEST(Lens, InitialValuesWithRefractionOneChangeNothing)
{
    std::mt19937 rng(1);
    for (auto [w, h] : { std::pair { 37, 23 }, { 100, 100 }, { 8, 60 } }) {
        TIEBitmap bmp, before;
        test::MakeRandom(bmp, w, h, rng);
        before.Assign(bmp);
        LensBitmap(bmp, 0, 0, 2 * w, 2 * h, 1);
        EXPECT_EQ(test::DiffBytes(bmp, before), 0) << w << "x" << h;
    }
}

TEST(Lens, RegionOfTheInitialValuesLeavesTheLastRowAndColumn)
{
    // 101 x 101 with centre (0, 0) and size 202 x 202: left = top = 0, right = bottom = 100,
    // so the region is 100 x 100 (rx = ry = 50) and row 100 and column 100 stay as they are.
    TIEBitmap bmp, before;
    test::MakeRaster(bmp, 101, 101, test::Coded);
    before.Assign(bmp);
    LensBitmap(bmp, 0, 0, 202, 202, 4);
    int changed = 0;
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 101; ++x) {
            const bool same = test::SameColour(bmp.ReadRGB(x, y), before.ReadRGB(x, y));
            if (x == 100 || y == 100) {
                ASSERT_TRUE(same) << x << "," << y;
            }
            changed += !same;
        }
    EXPECT_GT(changed, 1000);
    // The centre of the lens magnifies: it shows the region's centre pixel (50, 50).
    EXPECT_TRUE(test::SameColour(bmp.ReadRGB(50, 50), test::Coded(50, 50)));
    // The corners lie outside the ellipse.
    EXPECT_TRUE(test::SameColour(bmp.ReadRGB(0, 0), test::Coded(0, 0)));
    EXPECT_TRUE(test::SameColour(bmp.ReadRGB(99, 99), test::Coded(99, 99)));
}

TEST(Lens, EqualsTheRefractionPixelByPixel)
{
    struct Case {
        int w, h, x, y, width, height;
        double n;
    };
    const Case cases[] = {
        { 101, 101, 0, 0, 202, 202, 2 },
        { 64, 48, 30, 20, 41, 27, 10 },
        { 64, 48, 10, 40, 60, 50, 3 },
        { 40, 40, 20, 20, 15, 31, -2 }, // negative refraction: the surface turns inwards
        { 33, 17, 16, 8, 33, 17, 1.5 },
        { 9, 9, 4, 4, 3, 3, 5 },
    };
    std::mt19937 rng(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.w << "x" << c.h << " lens " << c.width << "x" << c.height << " n " << c.n);
        TIEBitmap bmp, expected;
        test::MakeRandom(bmp, c.w, c.h, rng);
        expected.Assign(bmp);
        referenceLens(expected, c.x, c.y, c.width, c.height, c.n);
        LensBitmap(bmp, c.x, c.y, c.width, c.height, c.n);
        EXPECT_EQ(test::DiffBytes(bmp, expected), 0);
    }
}

TEST(Lens, UnchangedCases)
{
    struct Case {
        int x, y, width, height;
        double n;
    };
    const Case cases[] = {
        { 20, 10, -30, 20, 3 }, // a negative width
        { 20, 10, 30, -20, 3 }, // a negative height
        { 20, 10, 30, 20, 0 }, // refraction below 1
        { 20, 10, 30, 20, 0.5 }, { 20, 10, 30, 20, -0.99 },
        { 20, 10, 1, 20, 3 }, // width 1: no columns (1 div 2 = 0)
        { 100, 10, 30, 20, 3 }, // centre beyond the right edge: no columns
    };
    std::mt19937 rng(4);
    TIEBitmap bmp, before;
    test::MakeRandom(bmp, 40, 25, rng);
    before.Assign(bmp);
    for (const Case& c : cases) {
        LensBitmap(bmp, c.x, c.y, c.width, c.height, c.n);
        EXPECT_EQ(test::DiffBytes(bmp, before), 0)
            << c.x << " " << c.y << " " << c.width << " " << c.height << " " << c.n;
    }
}
