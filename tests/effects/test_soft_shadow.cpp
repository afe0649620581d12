// Soft shadow: the canvas growth of the worked examples, a hard-edged shadow checked pixel by
// pixel, the intensity factor, negative offsets, and the photo's own pixels never touched.

#include "effects/soft_shadow.h"
#include "tests/util/test_util.h"

#include <gtest/gtest.h>

using namespace borderlux;

namespace {

constexpr uint32_t kRed = RGBColor(255, 0, 0);

struct Expect {
    bool photo; // the photo's own pixel at (x - at, y - at)
    bool shadow; // the shadow colour
    int alpha;
};

// Checks every pixel of a shadowed w x h photo (coded colours) placed at (at, at).
void checkPixels(
    TIEBitmap& bmp, int at, int w, int h, const std::function<Expect(int, int)>& expect)
{
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            const Expect e = expect(x, y);
            const TRGB p = bmp.ReadRGB(x, y);
            if (e.photo) {
                ASSERT_TRUE(x - at < w && y - at < h);
                ASSERT_TRUE(test::SameColour(p, test::Coded(x - at, y - at))) << x << "," << y;
            } else if (e.shadow) {
                ASSERT_TRUE(p.r == 255 && p.g == 0 && p.b == 0) << x << "," << y;
            } else {
                ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0) << x << "," << y;
            }
            ASSERT_EQ(bmp.ReadAlpha(x, y), e.alpha) << x << "," << y;
        }
}

} // namespace

TEST(SoftShadow, RadiusAndOffsetsZeroGrowByOneTransparentColumnAndRow)
{
    // g = max(0 + 0, 1) = 1; the photo stays at (0, 0) (1 div 2 = 0).
    TIEBitmap bmp;
    test::MakeRaster(bmp, 6, 4, test::Coded);
    AddSoftShadowBitmap(bmp, 0, 0, 0, true, kRed, 100);
    ASSERT_EQ(bmp.Width(), 7);
    ASSERT_EQ(bmp.Height(), 5);
    checkPixels(bmp, 0, 6, 4, [](int x, int y) {
        const bool photo = x < 6 && y < 4;
        return Expect { photo, false, photo ? 255 : 0 };
    });
    EXPECT_FALSE(bmp.ExistingAlphaPlane()->FullyOpaque());
}

TEST(SoftShadow, HardEdgedShadowShiftedByTheOffsets)
{
    // Radius 0, offsets 4 and 4: g = 8, the photo at (4, 4) in a 14 x 12 canvas, and its
    // unblurred silhouette at (8, 8): opaque red where it leaves the photo.
    TIEBitmap bmp;
    test::MakeRaster(bmp, 6, 4, test::Coded);
    AddSoftShadowBitmap(bmp, 0, 4, 4, true, kRed, 100);
    ASSERT_EQ(bmp.Width(), 14);
    ASSERT_EQ(bmp.Height(), 12);
    checkPixels(bmp, 4, 6, 4, [](int x, int y) {
        const bool photo = x >= 4 && x < 10 && y >= 4 && y < 8;
        const bool shadow = !photo && x >= 8 && x < 14 && y >= 8 && y < 12;
        return Expect { photo, shadow, photo || shadow ? 255 : 0 };
    });

    // Negative offsets shift it up and to the left: g = 2 x 3 = 6, photo at (3, 3), silhouette
    // at (0, 0).
    test::MakeRaster(bmp, 6, 4, test::Coded);
    AddSoftShadowBitmap(bmp, 0, -3, -2, true, kRed, 100);
    ASSERT_EQ(bmp.Width(), 12);
    checkPixels(bmp, 3, 6, 4, [](int x, int y) {
        const bool photo = x >= 3 && x < 9 && y >= 3 && y < 7;
        const bool shadow = !photo && x < 6 && y >= 1 && y < 5;
        return Expect { photo, shadow, photo || shadow ? 255 : 0 };
    });

    // Intensity 0: h = 3, so the shadow's alpha is 255 / 3 = 85.
    test::MakeRaster(bmp, 6, 4, test::Coded);
    AddSoftShadowBitmap(bmp, 0, 4, 4, true, kRed, 0);
    EXPECT_EQ(bmp.ReadAlpha(12, 10), 85);
    EXPECT_EQ(bmp.ReadAlpha(5, 5), 255);
}

TEST(SoftShadow, InitialValuesOnTheWorkedPhoto)
{
    // Radius 5, offsets 4 and 4: g = 2 x 4 + 25 = 33, so 100 x 80 becomes 133 x 113 with the
    // photo at (16, 16), its pixels untouched and opaque.
    TIEBitmap bmp;
    test::MakeRaster(bmp, 100, 80, test::Coded);
    AddSoftShadowBitmap(bmp, 5, 4, 4, true, kRed, 100);
    ASSERT_EQ(bmp.Width(), 133);
    ASSERT_EQ(bmp.Height(), 113);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            ASSERT_TRUE(test::SameColour(bmp.ReadRGB(x + 16, y + 16), test::Coded(x, y)));
            ASSERT_EQ(bmp.ReadAlpha(x + 16, y + 16), 255);
        }
    // Along the middle row, to the right of the photo, the shadow fades out in red; to the
    // left, where the silhouette moved away, there is less of it.
    int last = 256;
    for (int x = 116; x < 133; ++x) {
        const int a = bmp.ReadAlpha(x, 56);
        EXPECT_LE(a, last) << x;
        last = a;
        if (a > 0) {
            EXPECT_TRUE(test::SameColour(bmp.ReadRGB(x, 56), TRGB { 0, 0, 255 })) << x;
        }
    }
    EXPECT_GT(bmp.ReadAlpha(116, 56), 128);
    EXPECT_LT(bmp.ReadAlpha(15, 56), bmp.ReadAlpha(116, 56));
    EXPECT_EQ(bmp.ReadAlpha(0, 0), 0);
}
