// Red-eye removal and CropSel: worked pixels, the selection mask, the background fill and the
// alpha rule.

#include "adjust/crop.h"
#include "adjust/red_eye.h"
#include "document/layer_view.h"
#include "tests/util/test_util.h"

#include <gtest/gtest.h>

using namespace borderlux;
using namespace borderlux::test;

namespace {

struct Colour {
    int r, g, b;
};

TRGB bgr(Colour c)
{
    return Rgb(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b));
}

} // namespace

TEST(RedEye, WorkedPixels)
{
    struct Case {
        Colour in, out;
    } cases[] = {
        { { 255, 0, 0 }, { 0, 0, 0 } }, // s = 1, q = 0 -> 0.5, r = 127.5, m = 0
        { { 200, 50, 50 }, { 0, 38, 25 } }, // r = 2, m = 0.025
        { { 150, 100, 100 }, { 139, 98, 96 } }, // r = 0.75, m = 0.9625
        { { 180, 60, 40 }, { 32, 48, 24 } },
        // r <= 0.7: unchanged (grey, white, black, and a red just below the threshold:
        // 70 / 100 x 1 = 0.7)
        { { 128, 128, 128 }, { 128, 128, 128 } },
        { { 255, 255, 255 }, { 255, 255, 255 } },
        { { 0, 0, 0 }, { 0, 0, 0 } },
        { { 70, 50, 50 }, { 70, 50, 50 } },
        // Green 1: q is blue itself (4 -> 2 -> 1.5), r = 100 / 5 x 1.5 = 30, m = 0.
        { { 100, 1, 4 }, { 0, 1, 2 } },
    };
    TIEBitmap bmp;
    bmp.Allocate(int(std::size(cases)), 1, ie24RGB);
    for (size_t i = 0; i < std::size(cases); ++i)
        *bmp.PixelPtr(int(i), 0) = bgr(cases[i].in);
    RemoveRedEyesBitmap(bmp);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TRGB p = bmp.ReadRGB(int(i), 0);
        EXPECT_EQ(int(p.r), cases[i].out.r) << i;
        EXPECT_EQ(int(p.g), cases[i].out.g) << i;
        EXPECT_EQ(int(p.b), cases[i].out.b) << i;
    }
}

TEST(RedEye, OnlyTheSelectedPixelsChange)
{
    // A red photo with a diagonal selection inside its bounding rectangle 2..6 x 1..5.
    TIELayerView view;
    MakeSolid(view.LayerAt(0).Bitmap, 10, 8, bgr({ 200, 50, 50 }));
    TIEBitmap mask;
    mask.Allocate(10, 8, ie8g);
    mask.Fill(0);
    for (int i = 0; i < 5; ++i)
        mask.Row(1 + i)[2 + i] = 255;
    view.SelectMask(mask);
    view.Proc().SetAutoUndo(false);
    RemoveRedEyes(view.Proc());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool selected = mask.Row(y)[x] != 0;
            EXPECT_TRUE(SameColour(
                view.Bitmap().ReadRGB(x, y), selected ? bgr({ 0, 38, 25 }) : bgr({ 200, 50, 50 })))
                << x << "," << y;
        }
}

TEST(Crop, CutsToTheSelectionFillingWhatTheMaskLeavesOut)
{
    TIELayerView view;
    view.SetBackground(RGBColor(1, 2, 3));
    MakeRaster(view.LayerAt(0).Bitmap, 12, 9, Coded);
    // A mask selecting an L shape in 3..6 x 2..4: the corner (6, 2) left out.
    TIEBitmap mask;
    mask.Allocate(12, 9, ie8g);
    mask.Fill(0);
    for (int y = 2; y <= 4; ++y)
        for (int x = 3; x <= 6; ++x)
            mask.Row(y)[x] = (x == 6 && y == 2) ? 0 : 1;
    view.SelectMask(mask);
    CropSel(view);
    const TIEBitmap& out = view.Bitmap();
    ASSERT_EQ(out.Width(), 4);
    ASSERT_EQ(out.Height(), 3);
    EXPECT_TRUE(SameColour(out.ReadRGB(0, 0), Coded(3, 2)));
    EXPECT_TRUE(SameColour(out.ReadRGB(3, 2), Coded(6, 4)));
    EXPECT_TRUE(SameColour(out.ReadRGB(3, 0), Rgb(1, 2, 3))); // background
    EXPECT_FALSE(out.HasAlphaPlane());
    EXPECT_TRUE(out.PlatformBitmapStorage()); // still a layer's raster
}

TEST(Crop, AlphaStaysOnlyWhereItIsNotAllOpaque)
{
    for (bool transparentInside : { false, true }) {
        SCOPED_TRACE(transparentInside);
        TIELayerView view;
        MakeRaster(view.LayerAt(0).Bitmap, 8, 8, Coded);
        TIEBitmap& photo = view.LayerAt(0).Bitmap;
        photo.WriteAlpha(0, 0, 0); // outside the rectangle
        if (transparentInside)
            photo.WriteAlpha(3, 3, 40);
        view.SelectRect(2, 2, 5, 5);
        CropSel(view);
        const TIEBitmap& out = view.Bitmap();
        ASSERT_EQ(out.Width(), 4);
        EXPECT_EQ(out.HasAlphaPlane(), transparentInside);
        if (transparentInside) {
            EXPECT_EQ(out.ExistingAlphaPlane()->Row(1)[1], 40);
            EXPECT_EQ(out.ExistingAlphaPlane()->Row(0)[0], 255);
            EXPECT_FALSE(out.ExistingAlphaPlane()->FullyOpaque());
        }
    }
}

TEST(Crop, WithoutASelectionNothingIsCutButTheViewIsTold)
{
    TIELayerView view;
    MakeRaster(view.LayerAt(0).Bitmap, 5, 4, Coded);
    int told = 0;
    view.OnChange = [&] { ++told; };
    CropSel(view);
    EXPECT_EQ(view.Bitmap().Width(), 5);
    EXPECT_EQ(told, 1);

    // A selection made before the photo shrank is cut to what is left.
    view.SelectRect(2, 1, 4, 3);
    TIEBitmap smaller;
    MakeRaster(smaller, 3, 4, Coded);
    view.LayerAt(0).Bitmap.Assign(smaller);
    CropSel(view);
    EXPECT_EQ(view.Bitmap().Width(), 1);
    EXPECT_EQ(view.Bitmap().Height(), 3);
    EXPECT_TRUE(SameColour(view.Bitmap().ReadRGB(0, 0), Coded(2, 1)));
}
