// Lightness: the worked numbers, the formulas for every channel value and amount (the fast
// 16-bit path against the formulas as written), and the bytes a row may not touch.

#include "adjust/lightness.h"

#include <gtest/gtest.h>
#include <vector>

using namespace borderlux;

namespace {

constexpr uint8_t kPadding = 0xA5;

// One row of width pixels whose bytes (blue, green, red, ...) are `values` repeated, and
// whose padding bytes hold kPadding.
void rowOf(TIEBitmap& bmp, const std::vector<int>& values, int width)
{
    ASSERT_TRUE(bmp.Allocate(width, 1, ie24RGB));
    uint8_t* row = bmp.Row(0);
    for (int64_t i = 0; i < bmp.RowLength(); ++i)
        row[i] = i < 3 * width ? uint8_t(values[size_t(i) % values.size()]) : kPadding;
}

} // namespace

TEST(Lightness, WorkedNumbers)
{
    struct Case {
        bool lighten;
        int amount;
        std::vector<int> in, out;
    };
    const Case cases[] = {
        { true, 10, { 0, 100, 255 }, { 10, 106, 255 } },
        { false, 10, { 0, 100, 255 }, { 0, 97, 245 } },
        { true, 254, { 0, 1, 128 }, { 254, 254, 254 } }, // 1 + 254*254/255 = 1 + 253
        { true, 256, { 0, 1, 128 }, { 255, 255, 255 } },
        { true, 400, { 0, 77, 254 }, { 255, 255, 255 } },
        { false, 400, { 1, 77, 255 }, { 0, 0, 0 } },
        { false, 254, { 255, 128, 1 }, { 1, 1, 1 } }, // 255 - 254 = 1; 128 - 127; 1 - 0
        { true, 0, { 0, 100, 255 }, { 0, 100, 255 } },
        { false, 0, { 0, 100, 255 }, { 0, 100, 255 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lighten ? "lighten " : "darken ") + std::to_string(c.amount));
        // 11 pixels: the vector loops' tail and the padding after it.
        TIEBitmap bmp;
        rowOf(bmp, c.in, 11);
        c.lighten ? LightenBitmap(bmp, c.amount) : DarkenBitmap(bmp, c.amount);
        for (int i = 0; i < 33; ++i)
            ASSERT_EQ(bmp.Row(0)[i], c.out[size_t(i) % 3]) << "byte " << i;
        for (int64_t i = 33; i < bmp.RowLength(); ++i)
            ASSERT_EQ(bmp.Row(0)[i], kPadding) << "padding byte " << i;
    }
}

TEST(Lightness, EveryChannelValueAndAmountFollowTheFormulas)
{
    std::vector<int> all(256);
    for (int c = 0; c < 256; ++c)
        all[size_t(c)] = c;
    for (int amount = -300; amount <= 400; ++amount) {
        TIEBitmap light, dark;
        rowOf(light, all, 256);
        rowOf(dark, all, 256);
        LightenBitmap(light, amount);
        DarkenBitmap(dark, amount);
        for (int i = 0; i < 3 * 256; ++i) {
            const int c = all[size_t(i) % 256];
            ASSERT_EQ(light.Row(0)[i], ClampByte(c + (amount * (255 - c)) / 255))
                << "lighten " << amount << " of " << c;
            ASSERT_EQ(dark.Row(0)[i], ClampByte(c - (c * amount) / 255))
                << "darken " << amount << " of " << c;
        }
    }
}

TEST(Lightness, PixelFormats)
{
    // Darken makes the bitmap 24-bit first; Lighten leaves other formats alone.
    TIEBitmap grey;
    ASSERT_TRUE(grey.Allocate(2, 1, ie8g));
    grey.Row(0)[0] = 100;
    grey.Row(0)[1] = 255;
    DarkenBitmap(grey, 10);
    ASSERT_EQ(grey.PixelFormat(), ie24RGB);
    EXPECT_EQ(grey.ReadRGB(0, 0).g, 97);
    EXPECT_EQ(grey.ReadRGB(1, 0).r, 245);

    TIEBitmap other;
    ASSERT_TRUE(other.Allocate(2, 1, ie8g));
    other.Row(0)[0] = 100;
    LightenBitmap(other, 10);
    EXPECT_EQ(other.PixelFormat(), ie8g);
    EXPECT_EQ(other.Row(0)[0], 100);

    EXPECT_EQ(ClampByte(256), 255);
    EXPECT_EQ(ClampByte(-1), 0);
    EXPECT_EQ(ClampByte(200), 200);
}
