// Resizing a rectangle by a grip: the arithmetic shared by the layer drag, the selection drag
// and borderlux-cli's --drag-grip. Expected rectangles are worked by hand below.

#include "document/grip.h"

#include <gtest/gtest.h>

using namespace borderlux;

TEST(Grip, ResizeByEveryGrip)
{
    // A layer at (10, 20) shown 100 x 50 (right and bottom exclusive), raster 200 x 100:
    // with Alt the height is Trunc(0.5 x width).
    const ImageRect start { 10, 20, 110, 70 };
    const double half = 0.5;
    const struct {
        const char* what;
        TGrip grip;
        double dx, dy, proportion;
        ImageRect expected;
    } cases[] = {
        { "bottom-right", gripBottomRight, 20, 30, 0, { 10, 20, 130, 100 } },
        // width 120 -> height 60 from the top edge
        { "bottom-right, Alt", gripBottomRight, 20, 30, half, { 10, 20, 130, 80 } },
        { "top-left", gripTopLeft, 10, -5, 0, { 20, 15, 110, 70 } },
        // width 90 -> height 45, the bottom edge staying: top 70 - 45 = 25
        { "top-left, Alt", gripTopLeft, 10, -5, half, { 20, 25, 110, 70 } },
        { "top-right", gripTopRight, 5, 100, 0, { 10, 69, 115, 70 } }, // top stops 1 above
        { "bottom-left", gripBottomLeft, 5, 5, 0, { 15, 20, 110, 75 } },
        { "left side", gripLeft, -20, 99, 0, { -10, 20, 110, 70 } },
        // width 120 -> height 60 from the top edge
        { "left side, Alt", gripLeft, -20, 99, half, { -10, 20, 110, 80 } },
        { "top side", gripTop, 99, -10, 0, { 10, 10, 110, 70 } },
        // the width stays 100, so the height returns to 50 from the bottom edge
        { "top side, Alt", gripTop, 99, -10, half, { 10, 20, 110, 70 } },
        { "bottom side, Alt", gripBottom, 0, 25, half, { 10, 20, 110, 70 } },
        { "right side below one pixel", gripRight, -200, 0, 0, { 10, 20, 11, 70 } },
        // width 1 -> height max(1, Trunc(0.5)) = 1
        { "right side, Alt, one pixel", gripRight, -200, 0, half, { 10, 20, 11, 21 } },
        { "centre", gripCentre, 40, 40, half, start },
        { "selection: fractions stay", gripRight, 2.5, 0, 0, { 10, 20, 112.5, 70 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageRect r = ResizeByGrip(start, c.grip, c.dx, c.dy, 1.0, c.proportion);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(Grip, ProportionOfARaster)
{
    TIEBitmap raster;
    EXPECT_EQ(RasterProportion(raster), 0.0);
    raster.Allocate(80, 40, ie24RGB);
    EXPECT_EQ(RasterProportion(raster), 0.5);
}
