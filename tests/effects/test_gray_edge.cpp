// Grey and edge detection: the grey values of the worked colours and the vector loop against
// the formula; the edge drawings of the worked pictures pixel by pixel.

#include "document/parallel_rows.h"
#include "effects/edge_detect.h"
#include "effects/gray.h"
#include "tests/util/test_util.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace borderlux;

TEST(Gray, WorkedColours)
{
    struct Case {
        TRGB in;
        int grey;
    };
    const Case cases[] = { { { 0, 0, 255 }, 53 }, { { 0, 255, 0 }, 181 }, { { 255, 0, 0 }, 20 },
        { { 255, 255, 255 }, 255 }, { { 0, 0, 0 }, 0 } };
    TIEBitmap bmp;
    bmp.Allocate(5, 1, ie24RGB);
    for (int i = 0; i < 5; ++i)
        *bmp.PixelPtr(i, 0) = cases[i].in;
    ConvertToGrayBitmap(bmp);
    for (int i = 0; i < 5; ++i) {
        const TRGB p = bmp.ReadRGB(i, 0);
        EXPECT_TRUE(p.r == cases[i].grey && p.g == cases[i].grey && p.b == cases[i].grey) << i;
    }
}

TEST(Gray, EveryPixelByTheFormulaWithAndWithoutVectors)
{
    std::mt19937 rng(9);
    for (bool simd : { true, false })
        for (int w : { 1, 15, 16, 17, 33, 1000 }) {
            SetGraySimd(simd);
            TIEBitmap bmp, source;
            test::MakeRandom(source, w, 1200 / w + 1, rng);
            bmp.Assign(source);
            bmp.WriteAlpha(0, 0, 9);
            ConvertToGrayBitmap(bmp);
            for (int y = 0; y < bmp.Height(); ++y)
                for (int x = 0; x < w; ++x) {
                    const TRGB s = source.ReadRGB(x, y), p = bmp.ReadRGB(x, y);
                    const int g = (21 * s.r + 71 * s.g + 8 * s.b) / 100;
                    ASSERT_TRUE(p.r == g && p.g == g && p.b == g) << w << ": " << x << "," << y;
                }
            EXPECT_EQ(bmp.ReadAlpha(0, 0), 9);
        }
    SetGraySimd(true);
}

namespace {

using Points = std::set<std::pair<int, int>>;

// The black pixels of a 1-bit picture as (x, y).
Points blackPixels(const TIEBitmap& bmp)
{
    Points black;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            if (!(bmp.Row(y)[x >> 3] & (0x80 >> (x & 7))))
                black.insert({ x, y });
    return black;
}

Points edgesOf(int w, int h, const std::function<bool(int, int)>& white)
{
    TIEBitmap bmp;
    test::MakeRaster(bmp, w, h, [&](int x, int y) {
        const uint8_t v = white(x, y) ? 255 : 0;
        return TRGB { v, v, v };
    });
    EdgeDetectBitmap(bmp);
    EXPECT_EQ(bmp.PixelFormat(), ie1g);
    EXPECT_EQ(bmp.Width(), w);
    EXPECT_EQ(bmp.Height(), h);
    return blackPixels(bmp);
}

} // namespace

TEST(EdgeDetect, UniformPhotoIsAllWhite)
{
    for (int v : { 0, 128, 255 })
        EXPECT_TRUE(edgesOf(40, 30, [v](int, int) { return v != 0; }).empty()) << v;
    // Smaller than the wrapped border: the picture repeats more than once around itself.
    EXPECT_TRUE(edgesOf(5, 3, [](int, int) { return true; }).empty());
}

TEST(EdgeDetect, WhiteRectangleOnBlackGetsItsOutlineWithoutCorners)
{
    // White columns 10-29, rows 8-21: black in rows 7 and 22 from column 10 to 29 and in
    // columns 9 and 30 from row 8 to 21, nothing else.
    Points expected;
    for (int x = 10; x <= 29; ++x) {
        expected.insert({ x, 7 });
        expected.insert({ x, 22 });
    }
    for (int y = 8; y <= 21; ++y) {
        expected.insert({ 9, y });
        expected.insert({ 30, y });
    }
    EXPECT_EQ(edgesOf(40, 30, [](int x, int y) { return x >= 10 && x <= 29 && y >= 8 && y <= 21; }),
        expected);
}

TEST(EdgeDetect, OppositeEdgesMeetAcrossTheWrappedBorder)
{
    // White left half, black right half: lines on the first black column and on the last
    // column (which meets the white first column across the border); never in the last row.
    Points vertical;
    for (int y = 0; y < 29; ++y) {
        vertical.insert({ 20, y });
        vertical.insert({ 39, y });
    }
    EXPECT_EQ(edgesOf(40, 30, [](int x, int) { return x < 20; }), vertical);

    // Black top half, white bottom half: lines on the last black row and on row 0, from
    // column 1 (column 0 is always white).
    Points horizontal;
    for (int x = 1; x < 40; ++x) {
        horizontal.insert({ x, 14 });
        horizontal.insert({ x, 0 });
    }
    EXPECT_EQ(edgesOf(40, 30, [](int, int y) { return y >= 15; }), horizontal);
}

TEST(EdgeDetect, SameDrawingWhateverTheThreadsAndVectors)
{
    // A noisy picture has crossings everywhere: bands of rows on three threads (whose edge rows
    // wait for the neighbouring bands) and the vector gradients against one band and the plain
    // loop.
    std::mt19937 rng(6);
    TIEBitmap source, plain;
    test::MakeRandom(source, 1200, 800, rng);
    plain.Assign(source);
    SetWorkerThreadCount(1);
    SetEdgeDetectSimd(false);
    EdgeDetectBitmap(plain);
    for (int threads : { 1, 3 }) {
        SetWorkerThreadCount(threads);
        SetEdgeDetectSimd(true);
        TIEBitmap bmp;
        bmp.Assign(source);
        EdgeDetectBitmap(bmp);
        EXPECT_EQ(test::DiffBytes(bmp, plain), 0) << threads;
    }
    SetWorkerThreadCount(0);
    EXPECT_GT(blackPixels(plain).size(), 100000u);
}
