// Tile: the reduction's fixed-point arithmetic by hand, and the tiling with its kept strips and
// the counts that leave the photo as it is.

#include "effects/tile.h"
#include "tests/util/test_util.h"

#include <gtest/gtest.h>
#include <random>

using namespace borderlux;
using namespace borderlux::test;

TEST(Tile, ShrinkBilinearByHand)
{
    // Source 5 x 2, channel value 10 x column + 100 x row; tile 3 x 2.
    // xs = (4 x 32768) div 3 = 43690, ys = (1 x 32768) div 2 = 16384.
    TIEBitmap src, tile;
    MakeRaster(src, 5, 2, [](int x, int y) {
        const uint8_t v = uint8_t(10 * x + 100 * y);
        return TRGB { v, v, uint8_t(v + 1) };
    });
    ASSERT_TRUE(tile.Allocate(3, 2, ie24RGB));
    ShrinkBilinear(src, tile);
    struct Case {
        int x, y, blue;
    };
    const Case cases[] = {
        { 0, 0, 0 }, // the first column and row sample the source's first
        // x 1: c0 1, fx 10922; row 0: fy 0, so w1 21846, w2 10922:
        // (10 x 21846 + 20 x 10922) >> 15 = 436900 >> 15 = 13
        { 1, 0, 13 },
        // x 2: c0 2, fx 21844; y 1: r0 0, fy 16384, gy 16384: w2 = w4 = 10922, w1 = w3 = 5462:
        // (20 x 5462 + 30 x 10922 + 120 x 5462 + 130 x 10922) >> 15 = 2512200 >> 15 = 76
        { 2, 1, 76 },
        // x 0, y 1: w1 = gy 16384, w3 = fy 16384: (0 + 100) / 2 = 50
        { 0, 1, 50 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tile.ReadRGB(c.x, c.y).b, c.blue) << c.x << "," << c.y;
        EXPECT_EQ(tile.ReadRGB(c.x, c.y).g, c.blue) << c.x << "," << c.y;
    }
    // Red (one more than blue in the source): (21 x 5462 + 31 x 10922 + 121 x 5462 +
    // 131 x 10922) >> 15 = 2544968 >> 15 = 77.
    EXPECT_EQ(tile.ReadRGB(2, 1).r, 77);

    // One source column: the second column's weight is 0 and nothing beyond it is read.
    TIEBitmap column, thin;
    MakeRaster(column, 1, 6, Coded);
    ASSERT_TRUE(thin.Allocate(1, 3, ie24RGB));
    ShrinkBilinear(column, thin);
    // ys = (5 x 32768) div 3 = 54613: row 1 has r0 1, fy 21845, gy 10923; green = y:
    // (1 x 10923 + 2 x 21845) >> 15 = 54613 >> 15 = 1; row 2: sy 109226, r0 3, fy 10922:
    // (3 x 21846 + 4 x 10922) >> 15 = 109226 >> 15 = 3.
    EXPECT_EQ(thin.ReadRGB(0, 1).g, 1);
    EXPECT_EQ(thin.ReadRGB(0, 2).g, 3);
}

TEST(Tile, CountsThatLeaveThePhoto)
{
    struct Case {
        int w, h, count;
    };
    // 0 and below; 24 div 5 = 4 < 5; 9 div 2 = 4 < 5 in one direction only.
    for (const Case c :
        { Case { 24, 24, 0 }, Case { 24, 24, -3 }, Case { 24, 24, 5 }, Case { 30, 9, 2 } }) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " count "
            + std::to_string(c.count));
        TIEBitmap src, inPlace, apart;
        MakeRaster(src, c.w, c.h, Coded);
        inPlace.Assign(src);
        ASSERT_TRUE(TileBitmap(inPlace, inPlace, c.count));
        EXPECT_EQ(DiffBytes(inPlace, src), 0);
        ASSERT_TRUE(TileBitmap(src, apart, c.count));
        EXPECT_EQ(DiffBytes(apart, src), 0);
    }
}

TEST(Tile, TilesAndKeptStrips)
{
    struct Case {
        int w, h, count, tw, th;
    };
    // 24 x 24 with 4: 6 x 6 tiles, nothing left over. 1000 x 600 with 3: 333 x 200 tiles, the
    // column x = 999 kept. 23 x 17 with 3: 7 x 5 tiles, two columns and two rows kept. Count 1:
    // one tile of the photo's size, smoothed, not a copy.
    const Case cases[] = { { 24, 24, 4, 6, 6 }, { 1000, 600, 3, 333, 200 }, { 23, 17, 3, 7, 5 },
        { 12, 10, 1, 12, 10 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " count "
            + std::to_string(c.count));
        TIEBitmap src, dst, tile;
        MakeRaster(src, c.w, c.h, [](int x, int y) {
            return TRGB { uint8_t(x * 7 + y), uint8_t(x), uint8_t(y) };
        });
        ASSERT_TRUE(tile.Allocate(c.tw, c.th, ie24RGB));
        ShrinkBilinear(src, tile);
        dst.Assign(src);
        ASSERT_TRUE(TileBitmap(dst, dst, c.count));
        ASSERT_EQ(dst.Width(), c.w);
        ASSERT_EQ(dst.Height(), c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const bool kept = x >= c.count * c.tw || y >= c.count * c.th;
                const TRGB expected = kept ? src.ReadRGB(x, y) : tile.ReadRGB(x % c.tw, y % c.th);
                ASSERT_TRUE(SameColour(dst.ReadRGB(x, y), expected)) << x << "," << y;
            }
        // A separate destination gets the same.
        TIEBitmap apart;
        ASSERT_TRUE(TileBitmap(src, apart, c.count));
        EXPECT_EQ(DiffBytes(apart, dst), 0);
        if (c.count == 1) {
            EXPECT_GT(DiffBytes(dst, src), 0);
        }
    }
}

TEST(Tile, VectorReductionEqualsThePlainOne)
{
    // Widths around the vector loop's blocks of eight and its stop two pixels short of the
    // end; random sources, so every byte position and weight is exercised.
    std::mt19937 rng(3);
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = { { 20, 7, 10, 3 }, { 23, 9, 11, 9 }, { 40, 40, 17, 5 },
        { 1000, 60, 333, 20 }, { 64, 8, 64, 8 }, { 97, 13, 96, 12 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sw) + " x " + std::to_string(c.sh) + " to "
            + std::to_string(c.dw) + " x " + std::to_string(c.dh));
        TIEBitmap src, plain, vector;
        MakeRandom(src, c.sw, c.sh, rng);
        ASSERT_TRUE(plain.Allocate(c.dw, c.dh, ie24RGB));
        ASSERT_TRUE(vector.Allocate(c.dw, c.dh, ie24RGB));
        SetShrinkSimd(false);
        ShrinkBilinear(src, plain);
        SetShrinkSimd(true);
        ShrinkBilinear(src, vector);
        EXPECT_EQ(DiffBytes(plain, vector), 0);
    }
}
