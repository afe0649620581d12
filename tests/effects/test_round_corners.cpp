// Round corners: the curve points and cleared pixels of the worked examples, and the whole
// alpha plane against the corner rectangles cleared point by point (the effect clears one
// staircase per row instead; this proves that changes nothing).

#include "effects/round_corners.h"
#include "tests/util/test_util.h"

#include <gtest/gtest.h>

using namespace borderlux;

namespace {

// The corners as described: every curve point clears its rectangles one pixel at a time.
void referenceRound(TIEBitmap& bmp, int a, int b)
{
    const int64_t w = bmp.Width(), h = bmp.Height();
    for (CurvePoint p : SampleBezier({ 0, b }, { 0, 0 }, { a, 0 }, { a, 0 }, a + b)) {
        const int64_t x = std::min(p.x, w - 1), y = std::min(p.y, h - 1);
        if (x < 0 || y < 0)
            continue;
        for (int64_t j = 0; j <= y; ++j)
            for (int64_t i = 0; i <= x; ++i) {
                bmp.WriteAlpha(int(i), int(j), 0);
                bmp.WriteAlpha(int(w - 1 - i), int(j), 0);
            }
    }
    for (CurvePoint p : SampleBezier({ w, h - b }, { w, h }, { w - a, h }, { w - a, h }, a + b)) {
        const int64_t x = std::max<int64_t>(p.x, 0), y = std::max<int64_t>(p.y, 0);
        for (int64_t j = h - 1; j >= y; --j)
            for (int64_t i = w - 1; i >= x; --i) {
                bmp.WriteAlpha(int(i), int(j), 0);
                bmp.WriteAlpha(int(w - 1 - i), int(j), 0);
            }
    }
    bmp.SyncOpaqueFlag();
}

// The transparent columns of row y as "from-to" runs.
std::string clearRuns(TIEBitmap& bmp, int y, bool column = false)
{
    std::string runs;
    const int n = column ? bmp.Height() : bmp.Width();
    for (int i = 0; i < n;) {
        const auto clear
            = [&](int k) { return (column ? bmp.ReadAlpha(y, k) : bmp.ReadAlpha(k, y)) == 0; };
        if (!clear(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && clear(j + 1))
            ++j;
        runs += (runs.empty() ? "" : " ") + std::to_string(i) + "-" + std::to_string(j);
        i = j + 1;
    }
    return runs;
}

} // namespace

TEST(RoundCorners, CurvePointsOfSizeOne)
{
    // n = 2, t = 0.5 and 1: the top curve gives (0, 0) and (1, 0), the bottom one of a 10 x 10
    // picture (10, 10) and (9, 10).
    const auto top = SampleBezier({ 0, 1 }, { 0, 0 }, { 1, 0 }, { 1, 0 }, 2);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].x, 0);
    EXPECT_EQ(top[0].y, 0);
    EXPECT_EQ(top[1].x, 1);
    EXPECT_EQ(top[1].y, 0);
    const auto bottom = SampleBezier({ 10, 9 }, { 10, 10 }, { 9, 10 }, { 9, 10 }, 2);
    ASSERT_EQ(bottom.size(), 2u);
    EXPECT_EQ(bottom[0].x, 10);
    EXPECT_EQ(bottom[0].y, 10);
    EXPECT_EQ(bottom[1].x, 9);
    EXPECT_EQ(bottom[1].y, 10);

    // So only (0, 0), (1, 0), (8, 0) and (9, 0) become transparent.
    TIEBitmap bmp;
    test::MakeRaster(bmp, 10, 10, test::Coded);
    RoundImageBitmap(bmp, 1, 1);
    EXPECT_EQ(clearRuns(bmp, 0), "0-1 8-9");
    for (int y = 1; y < 10; ++y)
        EXPECT_EQ(clearRuns(bmp, y), "") << y;
    EXPECT_FALSE(bmp.ExistingAlphaPlane()->FullyOpaque());
}

TEST(RoundCorners, TwentyOnAHundredSquare)
{
    TIEBitmap bmp;
    test::MakeRaster(bmp, 100, 100, test::Coded);
    RoundImageBitmap(bmp, 20, 20);
    EXPECT_EQ(clearRuns(bmp, 0), "0-20 79-99");
    EXPECT_EQ(clearRuns(bmp, 99), "0-15 84-99");
    EXPECT_EQ(clearRuns(bmp, 0, true), "0-19 85-99");
    EXPECT_EQ(clearRuns(bmp, 99, true), "0-19 85-99");
    for (auto [x, y] : { std::pair { 50, 50 }, { 50, 0 }, { 50, 99 }, { 0, 50 }, { 99, 50 } })
        EXPECT_EQ(bmp.ReadAlpha(x, y), 255) << x << "," << y;
    // The colour bytes are never changed.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_TRUE(test::SameColour(bmp.ReadRGB(x, y), test::Coded(x, y)));
}

TEST(RoundCorners, EqualsTheRectanglesPointByPoint)
{
    struct Case {
        int w, h, a, b;
    };
    const Case cases[] = { { 100, 100, 20, 20 }, { 64, 48, 30, 5 }, { 64, 48, 3, 40 },
        { 30, 20, 25, 25 }, // corners overlapping in the middle
        { 12, 9, 100, 70 }, // sizes beyond the picture, cut at its borders
        { 1, 1, 1, 1 }, { 7, 1, 2, 3 }, { 1, 9, 4, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.a << "/" << c.b);
        TIEBitmap bmp, expected;
        test::MakeRaster(bmp, c.w, c.h, test::Coded);
        expected.Assign(bmp);
        referenceRound(expected, c.a, c.b);
        RoundImageBitmap(bmp, c.a, c.b);
        ASSERT_TRUE(bmp.HasAlphaPlane());
        EXPECT_EQ(test::DiffBytes(*bmp.ExistingAlphaPlane(), *expected.ExistingAlphaPlane()), 0);
        EXPECT_EQ(
            bmp.ExistingAlphaPlane()->FullyOpaque(), expected.ExistingAlphaPlane()->FullyOpaque());
    }
}

TEST(RoundCorners, ZeroOrNegativeSizesChangeNothing)
{
    for (auto [a, b] : { std::pair { 0, 20 }, { 20, 0 }, { -5, 20 }, { 20, -5 }, { -3, -3 } }) {
        TIEBitmap bmp;
        test::MakeRaster(bmp, 30, 30, test::Coded);
        RoundImageBitmap(bmp, a, b);
        EXPECT_FALSE(bmp.HasAlphaPlane()) << a << "/" << b;
    }
}
