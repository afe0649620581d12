// The frequency filter: the transform against the discrete Fourier transform summed term by
// term, the square's size and placement, the spectrum view's centring, the stretch of an
// unmarked round trip, grey mode, and a marked frequency that removes a stripe pattern.

#include "adjust/fft_filter.h"
#include "adjust/equalize.h"
#include "document/parallel_rows.h"
#include "tests/util/test_util.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

using namespace borderlux;
using test::Rgb;

namespace {

TRGB grey(int v)
{
    return Rgb(uint8_t(v), uint8_t(v), uint8_t(v));
}

} // namespace

TEST(Fft, SizeIsTheNextPowerOfTwo)
{
    EXPECT_EQ(FftSize(1, 1), 1);
    EXPECT_EQ(FftSize(2, 1), 2);
    EXPECT_EQ(FftSize(3, 3), 4);
    EXPECT_EQ(FftSize(1025, 10), 2048);
    EXPECT_EQ(FftSize(6000, 4000), 8192);
    EXPECT_EQ(FftSize(0, 5), 0);
}

TEST(Fft, TransformIsTheSummedDft)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> val(-1, 1);
    for (int n : { 2, 4, 8, 32 })
        for (int sign : { -1, 1 })
            for (int threads : { 1, 3 }) {
                SCOPED_TRACE(testing::Message() << n << " sign " << sign << ", " << threads);
                SetWorkerThreadCount(threads);
                std::vector<float> re(size_t(n * n)), im(size_t(n * n));
                for (size_t k = 0; k < re.size(); ++k) {
                    re[k] = val(rng);
                    im[k] = val(rng);
                }
                std::vector<std::complex<double>> x(re.size());
                for (size_t k = 0; k < re.size(); ++k)
                    x[k] = { re[k], im[k] };
                Fft2D(re.data(), im.data(), n, sign);
                double worst = 0;
                for (int u = 0; u < n; ++u)
                    for (int v = 0; v < n; ++v) {
                        std::complex<double> sum = 0;
                        for (int i = 0; i < n; ++i)
                            for (int j = 0; j < n; ++j)
                                sum += x[size_t(i * n + j)]
                                    * std::polar(1.0, sign * 2 * std::numbers::pi * (double(i) * u + double(j) * v) / n);
                        const size_t k = size_t(u * n + v);
                        worst = std::max(worst, std::abs(sum - std::complex<double>(re[k], im[k])));
                    }
                EXPECT_LT(worst, 1e-4 * n * n);
            }
    SetWorkerThreadCount(0);
}

TEST(Fft, SpectrumIsCentred)
{
    // The zero frequency, the largest of a picture without negative values, is moved by the
    // negation to (N / 2, N / 2). Grey mode shows one plane in all three channels.
    TIEBitmap spectrum;
    FftSpectrum(test::MakeSolid(6, 5, grey(200)), true, spectrum);
    ASSERT_EQ(spectrum.Width(), 8);
    ASSERT_EQ(spectrum.Height(), 8);
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            const TRGB p = spectrum.ReadRGB(u, v);
            EXPECT_TRUE(p.r == p.g && p.r == p.b);
        }
    EXPECT_EQ(spectrum.ReadRGB(4, 4).r, 255);
    // A uniform square has nothing but its zero frequency. Colour mode: each plane in its own
    // channel; a picture without blue has a black blue.
    FftSpectrum(test::MakeSolid(8, 8, Rgb(10, 200, 0)), false, spectrum);
    EXPECT_EQ(spectrum.ReadRGB(4, 4).r, 255);
    EXPECT_EQ(spectrum.ReadRGB(4, 4).g, 255);
    EXPECT_EQ(spectrum.ReadRGB(4, 4).b, 0);
    EXPECT_EQ(spectrum.ReadRGB(0, 0).r, 0);
    EXPECT_EQ(spectrum.ReadRGB(5, 4).g, 0);
    // Reduced to 4 x 4: each shown pixel the largest of its 2 x 2 block.
    FftSpectrum(test::MakeSolid(8, 8, grey(30)), true, spectrum, 4);
    ASSERT_EQ(spectrum.Width(), 4);
    EXPECT_EQ(spectrum.ReadRGB(2, 2).r, 255);
    EXPECT_EQ(spectrum.ReadRGB(1, 2).r, 0);
}

TEST(Fft, UnmarkedRoundTripStretchesEachChannel)
{
    // A 16 x 16 picture fills its square: red 40..190, green 100..130, blue 0..250. Each comes
    // back stretched from its own minimum and maximum onto 0..255 (within one for the float
    // transform's rounding before the cut).
    auto pixel = [](int x, int y) { return Rgb(uint8_t(40 + 10 * x), uint8_t(100 + 2 * y), uint8_t((x * y * 250) / 225)); };
    TIEBitmap bmp = test::MakeRaster(16, 16, pixel);
    FftFilterBitmap(bmp, false, nullptr);
    int worst = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const TRGB in = pixel(x, y), out = bmp.ReadRGB(x, y);
            worst = std::max(worst, std::abs(out.r - (in.r - 40) * 255 / 150));
            worst = std::max(worst, std::abs(out.g - (in.g - 100) * 255 / 30));
            worst = std::max(worst, std::abs(out.b - in.b * 255 / 250));
        }
    EXPECT_LE(worst, 1);
    EXPECT_EQ(bmp.ReadRGB(0, 0).r, 0);
    EXPECT_EQ(bmp.ReadRGB(15, 0).r, 255);
    EXPECT_EQ(bmp.ReadRGB(0, 15).g, 255);
    EXPECT_EQ(bmp.ReadRGB(15, 15).b, 255);
}

TEST(Fft, PictureSitsInTheMiddleOfItsBlackSquare)
{
    // 4 x 2 in a 4 x 4 square at row 1: the black rows are the minimum, so red 100..200 comes
    // back as v x 255 / 200.
    const int red[2][4] = { { 100, 150, 200, 120 }, { 180, 100, 110, 160 } };
    TIEBitmap bmp = test::MakeRaster(4, 2, [&](int x, int y) { return Rgb(uint8_t(red[y][x]), 0, 0); });
    FftFilterBitmap(bmp, false, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_NEAR(bmp.ReadRGB(x, y).r, red[y][x] * 255 / 200, 1) << x << "," << y;
}

TEST(Fft, GreyModeReturnsAGreyPicture)
{
    std::mt19937 rng(9);
    TIEBitmap bmp;
    test::MakeRandom(bmp, 13, 7, rng);
    TIEBitmap mask;
    mask.Allocate(16, 16, ie8g);
    mask.Fill(0);
    mask.Row(3)[5] = 255;
    FftFilterBitmap(bmp, true, &mask);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            const TRGB p = bmp.ReadRGB(x, y);
            ASSERT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
        }
}

TEST(Fft, MarkedFrequencyRemovesItsStripes)
{
    // Grey 10 y + 50 on odd columns: the columns' alternation is the highest horizontal
    // frequency, which the negation moves to (0, N / 2). Marking that one frequency (in a mask
    // of half the size: nearest pixel) leaves the ramp 10 y + 25, stretched from 25..175.
    TIEBitmap bmp = test::MakeRaster(16, 16, [](int x, int y) { return grey(10 * y + (x % 2) * 50); });
    TIEBitmap mask;
    mask.Allocate(8, 8, ie8g);
    mask.Fill(0);
    mask.Row(4)[0] = 1; // covers frequencies u 0..1, v 8..9
    TIEBitmap spectrum;
    FftSpectrum(bmp, true, spectrum);
    EXPECT_GT(spectrum.ReadRGB(0, 8).r, 200) << "the stripes' frequency stands out";
    FftFilterBitmap(bmp, true, &mask);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_NEAR(bmp.ReadRGB(x, y).r, 10 * y * 255 / 150, 1) << x << "," << y;
}

TEST(Fft, OnePixelAndOtherFormats)
{
    TIEBitmap one = test::MakeSolid(1, 1, Rgb(9, 99, 200));
    FftFilterBitmap(one, false, nullptr);
    EXPECT_EQ(one.Width(), 1); // one sample: no range to stretch, all 0
    EXPECT_EQ(one.ReadRGB(0, 0).r, 0);
    TIEBitmap g;
    g.Allocate(4, 4, ie8g);
    g.Fill(5);
    FftFilterBitmap(g, true, nullptr);
    EXPECT_EQ(g.Row(0)[0], 5);
}
