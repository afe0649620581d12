// The Gaussian blur: its kernel's worked numbers, the blur of a single bright pixel and of
// uniform pictures, and the fast passes (vectors, strips, worker threads) against the plain
// line convolution applied row by row and column by column.

#include "document/parallel_rows.h"
#include "effects/blur.h"
#include "tests/util/test_util.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace borderlux;

namespace {

// The blur as its description reads: every row through ConvolveLine, then every column
// gathered, convolved and written back.
void referenceBlur(TIEBitmap& bmp, double radius)
{
    const BlurKernel k = MakeBlurKernel(radius);
    const int c = bmp.PixelFormat() == ie24RGB ? 3 : 1;
    const int w = bmp.Width(), h = bmp.Height();
    std::vector<uint8_t> line(size_t(std::max(w, h) * c)), out(line.size());
    for (int y = 0; y < h; ++y) {
        ConvolveLine(k, bmp.Row(y), out.data(), w, c);
        std::copy(out.begin(), out.begin() + w * c, bmp.Row(y));
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            for (int b = 0; b < c; ++b)
                line[size_t(y * c + b)] = bmp.Row(y)[x * c + b];
        ConvolveLine(k, line.data(), out.data(), h, c);
        for (int y = 0; y < h; ++y)
            for (int b = 0; b < c; ++b)
                bmp.Row(y)[x * c + b] = out[size_t(y * c + b)];
    }
}

} // namespace

TEST(BlurKernel, WorkedWeightsAndHalfWidths)
{
    const BlurKernel one = MakeBlurKernel(1);
    EXPECT_EQ(one.halfWidth, 4);
    const int expected[] = { 26145, 15858, 3538, 290, 9 };
    int sum = 0;
    for (int d = 0; d <= 4; ++d) {
        EXPECT_EQ(one.At(d), expected[d]) << d;
        EXPECT_EQ(one.At(-d), expected[d]) << d;
        sum += d == 0 ? one.At(0) : 2 * one.At(d);
    }
    EXPECT_EQ(sum, 65535);
    EXPECT_EQ(one.At(5), 0);
    EXPECT_EQ(MakeBlurKernel(2).halfWidth, 9);
    EXPECT_EQ(MakeBlurKernel(10).halfWidth, 41);
}

TEST(Blur, SinglePixelBecomesTheWorkedPatch)
{
    // The row through the pixel after the horizontal pass.
    const BlurKernel k = MakeBlurKernel(1);
    uint8_t line[11] = {}, row[11];
    line[5] = 255;
    ConvolveLine(k, line, row, 11, 1);
    const uint8_t horizontal[11] = { 0, 0, 1, 14, 62, 102, 62, 14, 1, 0, 0 };
    EXPECT_TRUE(std::equal(row, row + 11, horizontal));

    const int patch[5][5] = { { 1, 3, 6, 3, 1 }, { 3, 15, 25, 15, 3 }, { 6, 25, 41, 25, 6 },
        { 3, 15, 25, 15, 3 }, { 1, 3, 6, 3, 1 } };
    for (TIEPixelFormat format : { ie8g, ie24RGB }) {
        SCOPED_TRACE(format);
        TIEBitmap bmp;
        bmp.Allocate(11, 11, format);
        bmp.Fill(0);
        const int c = format == ie24RGB ? 3 : 1;
        for (int b = 0; b < c; ++b)
            bmp.Row(5)[5 * c + b] = 255;
        BlurBitmap(bmp, 1);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) {
                const bool inPatch = std::abs(x - 5) <= 2 && std::abs(y - 5) <= 2;
                const int want = inPatch ? patch[y - 3][x - 3] : 0;
                for (int b = 0; b < c; ++b)
                    ASSERT_EQ(bmp.Row(y)[x * c + b], want) << x << "," << y;
            }
    }
}

TEST(Blur, UniformPicturesStayAsTheyAre)
{
    // The weights of r = 1 sum to 65535: (65535 v + 32768) >> 16 is v for every v.
    for (int v = 0; v <= 255; ++v) {
        TIEBitmap bmp;
        bmp.Allocate(21, 3, ie24RGB);
        bmp.Fill(RGBColor(uint8_t(v), uint8_t(255 - v), uint8_t(v / 2)));
        BlurBitmap(bmp, 1);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 21; ++x) {
                const TRGB p = bmp.ReadRGB(x, y);
                ASSERT_TRUE(p.r == v && p.g == 255 - v && p.b == v / 2) << v;
            }
    }
}

TEST(Blur, NothingForRadiusZeroOrOtherFormats)
{
    std::mt19937 rng(3);
    for (auto [format, radius] : { std::pair { ie24RGB, 0.0 }, { ie24RGB, -2.0 }, { ie1g, 3.0 } }) {
        TIEBitmap bmp, before;
        test::MakeRandom(bmp, 19, 7, rng, format);
        before.Assign(bmp);
        BlurBitmap(bmp, radius);
        EXPECT_EQ(test::DiffBytes(bmp, before), 0) << format << " " << radius;
    }
}

TEST(Blur, FastPassesEqualThePlainLineConvolution)
{
    // Sizes that leave vector tails, one-pixel lines, and rasters large enough to be split
    // into bands of rows over threads (the last one into bands much lower than the kernel);
    // radii from below 1 (weights beyond 16 bits: the plain loop) to a half-width of 100.
    struct Case {
        int w, h;
        double radius;
    };
    const Case cases[]
        = { { 37, 23, 1 }, { 1, 9, 2 }, { 9, 1, 2 }, { 53, 41, 0.5 }, { 40, 30, 2.5 },
              { 61, 17, 10 }, { 33, 250, 40 }, { 700, 500, 1 }, { 701, 300, 10 }, { 4000, 9, 10 } };
    std::mt19937 rng(12);
    for (const Case& c : cases)
        for (TIEPixelFormat format : { ie24RGB, ie8g }) {
            SCOPED_TRACE(testing::Message()
                << c.w << "x" << c.h << " r " << c.radius << " format " << format);
            TIEBitmap source, expected;
            test::MakeRandom(source, c.w, c.h, rng, format);
            expected.Assign(source);
            referenceBlur(expected, c.radius);
            for (int threads : { 1, 3 })
                for (int simd : { 512, 256, 128, 0 }) {
                    SetWorkerThreadCount(threads);
                    SetBlurSimd(simd);
                    TIEBitmap bmp;
                    bmp.Assign(source);
                    BlurBitmap(bmp, c.radius);
                    EXPECT_EQ(test::DiffBytes(bmp, expected), 0)
                        << threads << " threads, vectors of " << simd << " bits";
                }
        }
    SetWorkerThreadCount(0);
    SetBlurSimd(512);
}
