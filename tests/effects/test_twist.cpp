// Twist: the sampling points of the worked numbers (through TwistSampleAt), the angle, every
// destination pixel written once within its bytes, and the fast path bit for bit against the
// straightforward one on coded, random and real pictures.

#include "document/parallel_rows.h"
#include "effects/twist.h"
#include "platform/image_io/image_io.h"
#include "tests/util/test_util.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

using namespace borderlux;
using namespace borderlux::test;

TEST(Twist, VectorAngle)
{
    struct Case {
        float dx, dy, angle;
    };
    constexpr double pi = std::numbers::pi;
    const Case cases[] = {
        { 0, 1, kTwistQuarter },
        { 0, -1, -kTwistQuarter },
        { 0, 0, -kTwistQuarter },
        { 1, 1, float(pi / 4) },
        { -1, 1, float(3 * pi / 4) },
        { -1, -1, float(5 * pi / 4) },
        { 1, -1, float(-pi / 4) },
        { -2, 0, float(pi) },
        { 3, 0, 0.0f },
    };
    EXPECT_EQ(double(kTwistQuarter), 1.57079637050628662109375);
    for (const Case& c : cases)
        EXPECT_EQ(VectorAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

TEST(Twist, SamplingPointsOfAHundredAndOnePixelPhoto)
{
    struct Case {
        int amount, x, y;
        double fx, fy;
    };
    const Case cases[] = {
        { 201, 60, 50, 50.4973, 59.9876 },
        { 201, 50, 60, 40.0124, 50.4973 },
        { 201, 50, 50, 50.0, 50.0 }, // the centre
        { 1, 60, 50, 44.5598, 41.6093 },
        { 201, 0, 0, 79.7086, -14.1669 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("K " + std::to_string(c.amount) + " at " + std::to_string(c.x) + ","
            + std::to_string(c.y));
        const TwistSample s = TwistSampleAt(101, 101, c.amount, c.x, c.y);
        EXPECT_NEAR(s.fx, c.fx, 5e-5);
        EXPECT_NEAR(s.fy, c.fy, 5e-5);
    }

    // (0, 0) samples above the picture: row -14 wraps to 100 - 14 = 86, and the weight of the
    // negative coordinate's fraction goes to that row.
    const TwistSample s = TwistSampleAt(101, 101, 201, 0, 0);
    EXPECT_EQ(s.ix, 79);
    EXPECT_EQ(s.iy, 86);
    EXPECT_NEAR(s.wx0, 0.2914, 5e-4);
    EXPECT_NEAR(s.wx1, 0.7086, 5e-4);
    EXPECT_NEAR(s.wy0, 0.167, 5e-4);
    EXPECT_NEAR(s.wy1, 0.833, 5e-4);

    // The centre copies its source pixel.
    TIEBitmap src, dst;
    MakeRaster(src, 101, 101, Coded);
    ASSERT_TRUE(TwistBitmap(src, dst, 201));
    EXPECT_TRUE(SameColour(dst.ReadRGB(50, 50), Coded(50, 50)));
}

TEST(Twist, EveryDestinationPixelIsWrittenWithinItsBytes)
{
    // A plain source gives its colour everywhere; the destination starts as another colour
    // with marked row padding, so a pixel left out or a byte written past a row shows.
    struct Size {
        int w, h;
    };
    for (const Size size : { Size { 3, 3 }, Size { 10, 5 }, Size { 5, 10 }, Size { 1, 1 },
             Size { 2, 1 }, Size { 1, 7 } })
        for (const int amount : { 1, 161, 201 })
            for (const bool fast : { true, false }) {
                SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + " K "
                    + std::to_string(amount) + (fast ? " fast" : " straight"));
                TIEBitmap src, dst;
                MakeSolid(src, size.w, size.h, { 40, 150, 220 });
                MakeSolid(dst, size.w, size.h, { 1, 2, 3 });
                for (int y = 0; y < size.h; ++y)
                    for (int64_t i = 3 * size.w; i < dst.RowLength(); ++i)
                        dst.Row(y)[i] = 0xA5;
                ASSERT_TRUE(
                    fast ? TwistBitmap(src, dst, amount) : TwistBitmapStraight(src, dst, amount));
                for (int y = 0; y < size.h; ++y) {
                    for (int x = 0; x < size.w; ++x)
                        ASSERT_TRUE(SameColour(dst.ReadRGB(x, y), { 40, 150, 220 }))
                            << x << "," << y;
                    for (int64_t i = 3 * size.w; i < dst.RowLength(); ++i)
                        ASSERT_EQ(dst.Row(y)[i], 0xA5);
                }
            }

    // A one-pixel photo is copied; an empty one gives an empty result.
    TIEBitmap one, out;
    MakeSolid(one, 1, 1, { 9, 8, 7 });
    ASSERT_TRUE(TwistBitmap(one, out, 1));
    EXPECT_TRUE(SameColour(out.ReadRGB(0, 0), { 9, 8, 7 }));
    TIEBitmap empty;
    ASSERT_TRUE(TwistBitmap(empty, out, 161));
    EXPECT_TRUE(out.IsEmpty());
}

TEST(Twist, SineAndCosineKernelStayWithinTheFallBacksBound)
{
    // The fast path keeps its own sine and cosine only where every value within 2^-40 x r of
    // them rounds alike; the kernel must be far closer to the library than that.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> small(-12.0, 12.0);
    std::uniform_real_distribution<double> exponent(-3.0, 19.0);
    constexpr int n = 1 << 18;
    std::vector<double> angle(n), s(n), c(n);
    for (int i = 0; i < n; ++i) {
        const double a = i % 2 ? small(rng) : std::exp2(exponent(rng)) * (i % 4 == 0 ? 1 : -1);
        angle[size_t(i)] = double(float(a)); // the angles are floats
    }
    twist_detail::SinCos(angle.data(), s.data(), c.data(), n);
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        worst = std::max(worst, std::fabs(s[size_t(i)] - std::sin(angle[size_t(i)])));
        worst = std::max(worst, std::fabs(c[size_t(i)] - std::cos(angle[size_t(i)])));
    }
    EXPECT_LE(worst, 0x1p-50);
}

namespace {

void expectFastEqualsStraight(const TIEBitmap& src, int amount)
{
    TIEBitmap straight, fast;
    ASSERT_TRUE(TwistBitmapStraight(src, straight, amount));
    ASSERT_TRUE(TwistBitmap(src, fast, amount));
    EXPECT_EQ(DiffBytes(straight, fast), 0);
}

} // namespace

TEST(Twist, FastPathEqualsTheStraightforwardOne)
{
    // Odd and even sizes (a centre pixel or not), narrow ones, every amount's extremes, on
    // coded and random pictures, with one and with several threads.
    std::mt19937 rng(11);
    struct Case {
        int w, h, amount;
    };
    const Case cases[] = { { 101, 101, 201 }, { 101, 101, 1 }, { 64, 48, 161 }, { 63, 47, 161 },
        { 200, 3, 41 }, { 3, 200, 7 }, { 2, 2, 1 }, { 257, 130, 99 }, { 130, 257, 1 } };
    for (const int threads : { 1, 3 }) {
        SetWorkerThreadCount(threads);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " K "
                + std::to_string(c.amount) + ", threads " + std::to_string(threads));
            TIEBitmap coded, random;
            MakeRaster(coded, c.w, c.h, Coded);
            expectFastEqualsStraight(coded, c.amount);
            MakeRandom(random, c.w, c.h, rng);
            expectFastEqualsStraight(random, c.amount);
        }
    }
    SetWorkerThreadCount(0);
}

TEST(Twist, FastPathEqualsTheStraightforwardOneOnThePhoto)
{
    const char* env = std::getenv("BORDERLUX_PROGRAM_DIR");
    const std::string sample = std::string(env ? env : BL_PROGRAM_DIR) + "/sample/sample.jpg";
    TIEBitmap photo;
    ASSERT_TRUE(ReadImage(sample, photo).ok) << sample;
    ASSERT_EQ(photo.PixelFormat(), ie24RGB);
    // The window's opening position (20: K = 161) and the strongest twist.
    for (const int amount : { 161, 1 }) {
        SCOPED_TRACE(amount);
        expectFastEqualsStraight(photo, amount);
    }
}
