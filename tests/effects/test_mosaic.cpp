// Mosaic: blocks of the top-left pixel's colour, narrower at the right and bottom edges.

#include "effects/mosaic.h"
#include "tests/util/test_util.h"

#include <gtest/gtest.h>

using namespace borderlux;
using namespace borderlux::test;

TEST(Mosaic, BlocksTakeTheirTopLeftPixel)
{
    struct Case {
        int w, h, block;
    };
    // 7 x 7 with 5: blocks 5 x 5, 2 x 5, 5 x 2, 2 x 2. 0 and 1 change nothing; a block larger
    // than the picture fills it with pixel (0, 0); single rows and columns.
    const Case cases[] = { { 7, 7, 5 }, { 7, 7, 0 }, { 7, 7, 1 }, { 4, 3, 20 }, { 11, 1, 3 },
        { 1, 11, 3 }, { 13, 9, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " block "
            + std::to_string(c.block));
        TIEBitmap bmp;
        MakeRaster(bmp, c.w, c.h, Coded);
        // Bytes past the last pixel of each row must stay.
        for (int y = 0; y < c.h; ++y)
            for (int64_t i = 3 * c.w; i < bmp.RowLength(); ++i)
                bmp.Row(y)[i] = 0xA5;
        MosaicBitmap(bmp, c.block);
        const int b = std::max(c.block, 1);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x)
                ASSERT_TRUE(SameColour(bmp.ReadRGB(x, y), Coded(x / b * b, y / b * b)))
                    << x << "," << y;
            for (int64_t i = 3 * c.w; i < bmp.RowLength(); ++i)
                ASSERT_EQ(bmp.Row(y)[i], 0xA5);
        }
    }
}
