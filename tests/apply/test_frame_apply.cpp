/*
 * Tests for FrameRulesForName and ApplyFrameOrStamp on a TIELayerView whose layer 0 is a locked,
 * non-selectable photo. Library maps exact names to rasters and gives a reader that fills the
 * bitmap only for known names; Document builds the view the way the tests need it. The name's
 * rules decide which layers are added: an alpha-from-red frame scaled to the photo, a colour-key
 * layer cut from the preview, or a centred stamp taken from the preview. Each test then checks the
 * layer count, the current layer, the offsets and displayed size through ExpectGeometry, and
 * sampled pixels and alpha.
 */
#include "document/frame_apply.h"
#include "document/layer_view.h"
#include "tests/util/test_util.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace borderlux {
namespace {

using test::MakeRaster;
using test::PatternPixel;
using test::Rgb;
using test::SameColour;

// Rasters stand in for files: the reader looks the name up in this table.
struct Library {
    std::map<std::string, TIEBitmap> files;
    FrameFileReader reader()
    {
        // The lambda captures this, so the reader must not outlive its Library. An unknown name
        // leaves bmp as it was passed in.
        return [this](const std::string& path, TIEBitmap& bmp) {
            auto it = files.find(path);
            if (it != files.end())
                bmp.Assign(it->second);
        };
    }
};

// A document as the main window sets it up: processor without auto undo, photo layer
// locked and not selectable.
struct Document {
    TIELayerView view;
    // The w x h pattern in layer 0 gives frames a known photo size to match and gives pixel checks
    // known values.
    Document(int w, int h)
    {
        view.Proc().SetAutoUndo(false);
        view.Proc().SetUndoLimit(10);
        view.LayerAt(0).Bitmap.Assign(MakeRaster(w, h, PatternPixel));
        view.LayerAt(0).Selectable = false;
        view.LayerAt(0).Locked = true;
    }
};

// Checks the offset and the displayed (effective) size. These can differ from the raster's own
// size, as the colour-key layer in the castle test shows.
void ExpectGeometry(const TIELayer& layer, int x, int y, int w, int h)
{
    EXPECT_EQ(layer.OffsetX, x);
    EXPECT_EQ(layer.OffsetY, y);
    EXPECT_EQ(layer.EffectiveWidth(), w);
    EXPECT_EQ(layer.EffectiveHeight(), h);
}

// The expected flags are fixed case by case. A leading lower-case 'b' gives alphaFromRed and
// invert; 'c' gives colourKey plus alphaFromRed when the name is longer, as in "castle"; 's' works
// the same way with stamp. Upper-case file names give no flags, yet "Sa.png" gets alphaFromRed.
// The extension changes the result, while folders in the path are ignored.
TEST(FrameRules, NameTestsAreIndependentAndCaseSensitive)
{
    struct Case {
        const char* name;
        bool alphaFromRed, invert, colourKey, stamp;
    } cases[] = {
        { "b012.png", true, true, false, false },
        { "a012.png", true, false, false, false },
        { "c100.png", false, false, true, false },
        { "s100.png", false, false, false, true },
        { "castle.png", true, false, true, false },
        { "star.png", true, false, false, true },
        { "x1.tga", true, false, false, false }, // the extension counts
        { "/frames/abc/s1.png", false, false, false, true }, // folders do not
        { "A012.PNG", false, false, false, false },
        { "B012.png", false, false, false, false },
        { "C100.png", false, false, false, false },
        { "S100.png", false, false, false, false },
        { "Sa.png", true, false, false, false },
        { "", false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameRules rules = FrameRulesForName(c.name);
        EXPECT_EQ(rules.alphaFromRed, c.alphaFromRed);
        EXPECT_EQ(rules.invert, c.invert);
        EXPECT_EQ(rules.colourKey, c.colourKey);
        EXPECT_EQ(rules.stamp, c.stamp);
    }
}

// The file raster already has the photo's 40 x 30 size, so nothing is scaled. Each channel becomes
// 255 minus the file's value, and alpha equals the inverted red. For example, a file red of 10
// gives red 245 and alpha 245.
TEST(ApplyFrame, NameStartingWithBIsInvertedAndTakesAlphaFromTheInvertedRed)
{
    Document doc(40, 30);
    Library lib;
    lib.files["/lib/b012.png"] = MakeRaster(40, 30, PatternPixel);
    const FrameApplyResult r = ApplyFrameOrStamp(doc.view, "/lib/b012.png", lib.reader(), {});
    ASSERT_EQ(r.layersAdded, 1);
    ASSERT_EQ(doc.view.LayerCount(), 2);
    EXPECT_EQ(doc.view.CurrentLayer(), 1);
    TIELayer& frame = doc.view.LayerAt(1);
    ExpectGeometry(frame, 0, 0, 40, 30);
    ASSERT_EQ(frame.Bitmap.Width(), 40);
    ASSERT_EQ(frame.Bitmap.Height(), 30);
    ASSERT_TRUE(frame.Bitmap.HasAlphaPlane());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const TRGB file = PatternPixel(x, y);
            const TRGB got = frame.Bitmap.ReadRGB(x, y);
            ASSERT_TRUE(SameColour(got, Rgb(255 - file.r, 255 - file.g, 255 - file.b)))
                << x << "," << y;
            ASSERT_EQ(frame.Bitmap.ReadAlpha(x, y), 255 - file.r) << x << "," << y;
        }
}

// A 600 x 400 raster is scaled to 1200 x 900, so the thirds end at x = 400 and x = 800 in the
// photo. Alpha is the red channel: white gives 255, while black and blue give 0. The probe at x =
// 200 maps back to source x = 100, which is white.
TEST(ApplyFrame, AlphaFromRedFrameIsScaledToThePhoto)
{
    // Thirds of white, black and blue: inside each third scaling keeps the colour.
    Document doc(1200, 900);
    Library lib;
    lib.files["a012.png"] = MakeRaster(600, 400, [](int x, int) {
        return x < 200 ? Rgb(255, 255, 255) : x < 400 ? Rgb(0, 0, 0) : Rgb(0, 0, 255);
    });
    ApplyFrameOrStamp(doc.view, "a012.png", lib.reader(), {});
    ASSERT_EQ(doc.view.LayerCount(), 2);
    TIELayer& frame = doc.view.LayerAt(1);
    ASSERT_EQ(frame.Bitmap.Width(), 1200);
    ASSERT_EQ(frame.Bitmap.Height(), 900);
    ExpectGeometry(frame, 0, 0, 1200, 900);
    struct Probe {
        int x, y;
        TRGB colour;
        int alpha;
    } probes[] = {
        { 10, 10, Rgb(255, 255, 255), 255 },
        { 200, 450, Rgb(255, 255, 255), 255 },
        { 600, 450, Rgb(0, 0, 0), 0 },
        { 1000, 450, Rgb(0, 0, 255), 0 },
        { 1199, 899, Rgb(0, 0, 255), 0 },
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        EXPECT_TRUE(SameColour(frame.Bitmap.ReadRGB(p.x, p.y), p.colour));
        EXPECT_EQ(frame.Bitmap.ReadAlpha(p.x, p.y), p.alpha);
    }
    // The edge between white and black is interpolated, not copied.
    const int edge = frame.Bitmap.ReadAlpha(399, 450);
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
}

// For the 201 x 101 stamp on an 800 x 600 photo: (800 − 201) / 2 = 299.5 → 299 and (600 − 101) / 2
// = 249.5 → 249. On 100 x 50: −50.5 → −50 and −25.5 → −25, which is truncation towards zero rather
// than floor (−51). No reader is given because the stamp comes from the preview.
TEST(ApplyStamp, StampIsCentredWithOffsetsTruncatedTowardsZero)
{
    struct Case {
        int photoW, photoH, x, y;
    } cases[] = { { 800, 600, 299, 249 }, { 100, 50, -50, -25 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.photoW << "x" << c.photoH);
        Document doc(c.photoW, c.photoH);
        const TIEBitmap preview = MakeRaster(201, 101, PatternPixel);
        const FrameApplyResult r = ApplyFrameOrStamp(doc.view, "s100.png", {}, preview);
        EXPECT_EQ(r.layersAdded, 1);
        ASSERT_EQ(doc.view.LayerCount(), 2);
        TIELayer& stamp = doc.view.LayerAt(1);
        ExpectGeometry(stamp, c.x, c.y, 201, 101);
        EXPECT_EQ(stamp.Bitmap.Width(), 201);
        EXPECT_TRUE(SameColour(stamp.Bitmap.ReadRGB(200, 100), PatternPixel(200, 100)));
        EXPECT_FALSE(stamp.Bitmap.HasAlphaPlane());
        // The photo keeps its rectangle (it gets its own size as displayed size).
        ExpectGeometry(doc.view.LayerAt(0), 0, 0, c.photoW, c.photoH);
    }
}

// Two layers are added: the full-photo frame at index 1 and the stamp at index 2, which becomes
// current. The stamp sits at (300 − 50) / 2 = 125 and (200 − 40) / 2 = 80.
TEST(ApplyFrame, StarGivesAFullPhotoFrameAndACentredStampAboveIt)
{
    Document doc(300, 200);
    Library lib;
    lib.files["star.png"] = MakeRaster(50, 40, PatternPixel);
    const TIEBitmap preview = MakeRaster(50, 40, PatternPixel);
    const FrameApplyResult r = ApplyFrameOrStamp(doc.view, "star.png", lib.reader(), preview);
    EXPECT_EQ(r.layersAdded, 2);
    EXPECT_EQ(r.alphaFromRedLayer, 1);
    EXPECT_EQ(r.stampLayer, 2);
    ASSERT_EQ(doc.view.LayerCount(), 3);
    EXPECT_EQ(doc.view.CurrentLayer(), 2);
    TIELayer& frame = doc.view.LayerAt(1);
    ExpectGeometry(frame, 0, 0, 300, 200);
    EXPECT_EQ(frame.Bitmap.Width(), 300);
    EXPECT_TRUE(frame.Bitmap.HasAlphaPlane());
    TIELayer& stamp = doc.view.LayerAt(2);
    ExpectGeometry(stamp, 125, 80, 50, 40);
    EXPECT_FALSE(stamp.Bitmap.HasAlphaPlane());
}

// The key is taken from the preview's centre pixel (20, 15), which is green. Every pixel with x ≤
// 20 is green and turns transparent; the red ones stay at alpha 255.
TEST(ApplyFrame, CastleGivesAnAlphaFromRedLayerAndAColourKeyLayerSizedToThePhoto)
{
    Document doc(120, 90);
    Library lib;
    lib.files["castle.png"] = MakeRaster(40, 30, PatternPixel);
    // The key colour is the preview's centre pixel (20, 15): green there, green in the
    // left half; the right half is red.
    const TRGB key = Rgb(0, 200, 0);
    const TIEBitmap preview
        = MakeRaster(40, 30, [&](int x, int) { return x < 20 || x == 20 ? key : Rgb(255, 0, 0); });
    const FrameApplyResult r = ApplyFrameOrStamp(doc.view, "castle.png", lib.reader(), preview);
    EXPECT_EQ(r.alphaFromRedLayer, 1);
    EXPECT_EQ(r.colourKeyLayer, 2);
    ASSERT_EQ(doc.view.LayerCount(), 3);

    TIELayer& alphaLayer = doc.view.LayerAt(1);
    EXPECT_EQ(alphaLayer.Bitmap.Width(), 120);
    // No inversion for this name, so alpha equals the red channel of the scaled frame.
    EXPECT_EQ(alphaLayer.Bitmap.ReadAlpha(0, 0), alphaLayer.Bitmap.ReadRGB(0, 0).r);

    TIELayer& keyed = doc.view.LayerAt(2);
    ASSERT_EQ(keyed.Bitmap.Width(), 40); // not scaled ...
    ASSERT_EQ(keyed.Bitmap.Height(), 30);
    ExpectGeometry(keyed, 0, 0, 120, 90); // ... but displayed at the photo's size
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(keyed.Bitmap.ReadAlpha(x, y), x <= 20 ? 0 : 255) << x << "," << y;
}

// The centre is (w / 2, h / 2) in integer division: 41 x 31 gives (20, 15), 2 x 3 gives (1, 1), 1
// x 1 gives (0, 0) and 7 x 2 gives (3, 1). No reader is needed because a "c" name uses only the
// preview.
TEST(ApplyFrame, ColourKeyIsTheCentrePixelColumnWDiv2RowHDiv2)
{
    // Every pixel of the preview has its own colour (red x, green y), so exactly the pixel
    // whose colour was taken as the key turns transparent and names itself. Odd and even
    // sizes tell W div 2 from (W - 1) div 2 and from a rounded half.
    const struct {
        int w, h;
    } sizes[] = { { 40, 30 }, { 41, 31 }, { 2, 3 }, { 1, 1 }, { 7, 2 } };
    for (const auto& s : sizes) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
        Document doc(120, 90);
        // Every size stays under 256, so uint8_t(x) and uint8_t(y) are unique and no two pixels
        // share a colour.
        const TIEBitmap preview
            = MakeRaster(s.w, s.h, [](int x, int y) { return Rgb(uint8_t(x), uint8_t(y), 99); });
        const FrameApplyResult r = ApplyFrameOrStamp(doc.view, "c1.png", {}, preview);
        ASSERT_EQ(r.colourKeyLayer, 1);
        TIEBitmap& keyed = doc.view.LayerAt(1).Bitmap;
        ASSERT_TRUE(keyed.HasAlphaPlane());
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                ASSERT_EQ(keyed.ReadAlpha(x, y), x == s.w / 2 && y == s.h / 2 ? 0 : 255)
                    << x << "," << y;
    }
}

// None of these names has a rule, so no layer is added. Apply still makes layer 0 current and
// moves neither layer.
TEST(ApplyFrame, NothingSelectedOrNoRuleAddsNothingAndLeavesThePhotoCurrent)
{
    for (const char* name : { "", "A012.PNG", "B1.png", "C1.png", "S1.png", "fire.PNG" }) {
        SCOPED_TRACE(name);
        Document doc(30, 20);
        // Make an upper layer current first: Apply returns to layer 0.
        const int upper = doc.view.AddLayer();
        ASSERT_EQ(doc.view.CurrentLayer(), upper);
        Library lib;
        lib.files[name] = MakeRaster(30, 20, PatternPixel);
        const FrameApplyResult r
            = ApplyFrameOrStamp(doc.view, name, lib.reader(), MakeRaster(5, 5, PatternPixel));
        EXPECT_EQ(r.layersAdded, 0);
        EXPECT_EQ(doc.view.LayerCount(), 2);
        EXPECT_EQ(doc.view.CurrentLayer(), 0);
        ExpectGeometry(doc.view.LayerAt(0), 0, 0, 30, 20);
        ExpectGeometry(doc.view.LayerAt(upper), 0, 0, 30, 20);
    }
}

// Layer 0 is shown at (5, 7). Each frame copies layer 0's offset and displayed 60 x 40 size, and
// its 20 x 10 file is scaled to a 60 x 40 raster. The first frame, dragged to x = 30, is left
// where it is and keeps y = 7.
TEST(ApplyFrame, SecondFrameCoversThePhotoAgainAndKeepsTheFirst)
{
    // A photo layer shown moved: every frame takes layer 0's rectangle, not the raster's.
    Document doc(60, 40);
    doc.view.LayerAt(0).OffsetX = 5;
    doc.view.LayerAt(0).OffsetY = 7;
    Library lib;
    lib.files["a1.png"] = MakeRaster(20, 10, PatternPixel);
    ApplyFrameOrStamp(doc.view, "a1.png", lib.reader(), {});
    doc.view.LayerAt(1).OffsetX = 30; // the user drags the first frame away
    ApplyFrameOrStamp(doc.view, "a1.png", lib.reader(), {});
    ASSERT_EQ(doc.view.LayerCount(), 3);
    ExpectGeometry(doc.view.LayerAt(1), 30, 7, 60, 40);
    ExpectGeometry(doc.view.LayerAt(2), 5, 7, 60, 40);
    EXPECT_EQ(doc.view.LayerAt(2).Bitmap.Width(), 60);
}

} // namespace
} // namespace borderlux
