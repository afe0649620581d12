// The steps of Lightness, Mosaic, Twist and Tile mean what their sliders mean: the position
// given on the command line reaches the algorithm as the dialog maps it (lighten 2p or darken
// -2p; block size p; amount 201 - 2p; tile count p), after the prepare step, on the photo.

#include "adjust/lightness.h"
#include "app/photo/photo_document.h"
#include "document/operation.h"
#include "effects/mosaic.h"
#include "effects/tile.h"
#include "effects/twist.h"
#include "tests/util/test_util.h"

#include <functional>
#include <gtest/gtest.h>

using namespace borderlux;
using namespace borderlux::test;

TEST(WorkingBitmapSteps, SliderPositionsReachTheAlgorithms)
{
    struct Case {
        std::string step, position;
        std::function<void(TIEBitmap&)> expected;
    };
    const auto twist = [](int amount) {
        return [amount](TIEBitmap& b) {
            TIEBitmap out;
            ASSERT_TRUE(TwistBitmapStraight(b, out, amount));
            b = std::move(out);
        };
    };
    const Case cases[] = {
        { "--lightness", "5", [](TIEBitmap& b) { LightenBitmap(b, 10); } },
        { "--lightness", "-7", [](TIEBitmap& b) { DarkenBitmap(b, 14); } },
        { "--lightness", "0", [](TIEBitmap&) {} },
        { "--lightness", "200", [](TIEBitmap& b) { b.Fill(RGBColor(255, 255, 255)); } },
        { "--lightness", "-200", [](TIEBitmap& b) { b.Fill(0); } },
        { "--mosaic", "6", [](TIEBitmap& b) { MosaicBitmap(b, 6); } },
        { "--twist", "20", twist(161) },
        { "--twist", "0", twist(201) },
        { "--twist", "100", twist(1) },
        { "--tile", "3", [](TIEBitmap& b) { ASSERT_TRUE(TileBitmap(b, b, 3)); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step + " " + c.position);
        const OperationDef* def = FindOperationByStep(c.step);
        ASSERT_NE(def, nullptr);
        const std::vector<std::string> args { c.step, c.position };
        size_t i = 1;
        ParamValues values;
        std::string error;
        ASSERT_TRUE(ParseStepArguments(*def, args, i, args.size(), values, error)) << error;

        PhotoDocument doc;
        doc.StartUpConfigureProcessor();
        MakeRaster(doc.View().LayerAt(0).Bitmap, 33, 21, PatternPixel);
        TIEBitmap expected;
        MakeRaster(expected, 33, 21, PatternPixel);
        c.expected(expected);
        ASSERT_TRUE(RunOperation(doc, *def, values, error)) << error;
        EXPECT_TRUE(SamePixels(doc.View().LayerAt(0).Bitmap, expected));
        EXPECT_EQ(doc.Proc().SnapshotCount(), 1);
    }
}
