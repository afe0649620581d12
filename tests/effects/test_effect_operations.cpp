// The effects as their commands run them on the Photo document: the processing frame with a
// selection (blur and wave treat the rectangle as the picture; shadow and edge detection take
// the whole photo whatever is selected), and the frame's caption on a preview view.

#include "app/photo/photo_document.h"
#include "document/operation.h"
#include "effects/blur.h"
#include "effects/edge_detect.h"
#include "effects/soft_shadow.h"
#include "effects/wave.h"
#include "tests/util/test_util.h"

#include <gtest/gtest.h>
#include <random>

using namespace borderlux;

namespace {

constexpr int kW = 40, kH = 30;
constexpr int kLeft = 5, kTop = 4, kRight = 24, kBottom = 19; // the selection, inclusive

void randomPhoto(PhotoDocument& doc, uint32_t seed)
{
    doc.StartUpConfigureProcessor();
    std::mt19937 rng(seed);
    test::MakeRandom(doc.View().LayerAt(0).Bitmap, kW, kH, rng);
}

ParamValues valuesOf(const OperationDef& def, const std::vector<std::string>& args)
{
    size_t i = 0;
    ParamValues values;
    std::string error;
    EXPECT_TRUE(ParseStepArguments(def, args, i, args.size(), values, error)) << error;
    return values;
}

// Runs a step on a photo with the selection: the result, and the photo before it.
void runSelected(const char* step, const std::vector<std::string>& args, uint32_t seed,
    TIEBitmap& before, TIEBitmap& after)
{
    const OperationDef* def = FindOperationByStep(step);
    ASSERT_TRUE(def);
    PhotoDocument doc;
    randomPhoto(doc, seed);
    before.Assign(doc.View().Bitmap());
    doc.View().SelectRect(kLeft, kTop, kRight, kBottom);
    std::string error;
    ASSERT_TRUE(RunOperation(doc, *def, valuesOf(*def, args), error)) << error;
    after.Assign(doc.View().LayerAt(0).Bitmap);
}

// The selection's rectangle of `bmp` as a picture of its own.
void cutSelection(const TIEBitmap& bmp, TIEBitmap& out)
{
    out.Allocate(kRight - kLeft + 1, kBottom - kTop + 1, ie24RGB);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x)
            *out.PixelPtr(x, y) = bmp.ReadRGB(kLeft + x, kTop + y);
}

void expectSelectionIsItsOwnPicture(
    const TIEBitmap& before, const TIEBitmap& after, const std::function<void(TIEBitmap&)>& effect)
{
    TIEBitmap rect;
    cutSelection(before, rect);
    effect(rect);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool inside = x >= kLeft && x <= kRight && y >= kTop && y <= kBottom;
            const TRGB want = inside ? rect.ReadRGB(x - kLeft, y - kTop) : before.ReadRGB(x, y);
            ASSERT_TRUE(test::SameColour(after.ReadRGB(x, y), want)) << x << "," << y;
        }
}

} // namespace

TEST(EffectOperations, BlurAndWaveTreatTheSelectionAsThePicture)
{
    TIEBitmap before, after;
    runSelected("--blur", { "3" }, 1, before, after);
    // Pixels outside the rectangle do not bleed in: its edges repeat as the picture's would.
    expectSelectionIsItsOwnPicture(before, after, [](TIEBitmap& b) { BlurBitmap(b, 3); });

    // The wave is centred on the rectangle.
    runSelected("--wave", { "6", "4", "30" }, 2, before, after);
    expectSelectionIsItsOwnPicture(
        before, after, [](TIEBitmap& b) { WaveBitmap(b, 6, 4, 30, false); });
}

TEST(EffectOperations, ShadowAndEdgeDetectionTakeTheWholePhoto)
{
    TIEBitmap before, after, whole;
    runSelected("--shadow", { "2", "3", "-1", "00ff00" }, 3, before, after);
    whole.Assign(before);
    AddSoftShadowBitmap(whole, 2, 3, -1, true, RGBColor(0, 255, 0), 100);
    EXPECT_EQ(test::DiffBytes(after, whole), 0);
    ASSERT_TRUE(after.HasAlphaPlane());
    EXPECT_EQ(test::DiffBytes(*after.ExistingAlphaPlane(), *whole.ExistingAlphaPlane()), 0);

    runSelected("--edge", {}, 4, before, after);
    whole.Assign(before);
    EdgeDetectBitmap(whole);
    EXPECT_EQ(after.PixelFormat(), ie1g);
    EXPECT_EQ(test::DiffBytes(after, whole), 0);
}

TEST(EffectOperations, ShadowColourIsBlackUnlessGiven)
{
    const OperationDef* def = FindOperationByStep("--shadow");
    ASSERT_TRUE(def);
    EXPECT_EQ(StepSynopsis(*def), "--shadow R DX DY [RRGGBB]");
    EXPECT_EQ(valuesOf(*def, { "5", "4", "4" }).Colour(3), 0u);
    EXPECT_EQ(valuesOf(*def, { "5", "4", "4", "0000ff" }).Colour(3), RGBColor(0, 0, 255));
}

TEST(EffectOperations, PreviewSnapshotsAreCaptionedWithTheOperation)
{
    // A preview view keeps its processor's defaults: one snapshot, named as the frame runs.
    const std::pair<const char*, std::vector<std::string>> steps[]
        = { { "--blur", { "4" } }, { "--wave", { "5", "5", "10" } },
              { "--lens", { "0", "0", "20", "20", "2" } }, { "--shadow", { "5", "4", "4" } },
              { "--round", { "20", "20" } }, { "--gray", {} }, { "--edge", {} } };
    const char* captions[] = { "Blur 4", "Wave", "Lens", "AddSoftShadow", "RoundImage",
        "ConvertToGray", "EdgeDetect" };
    for (size_t k = 0; k < std::size(steps); ++k) {
        const OperationDef* def = FindOperationByStep(steps[k].first);
        ASSERT_TRUE(def) << steps[k].first;
        TIELayerView preview;
        std::mt19937 rng(5);
        test::MakeRandom(preview.LayerAt(0).Bitmap, 10, 8, rng);
        ApplyToView(preview, *def, valuesOf(*def, steps[k].second));
        EXPECT_EQ(preview.Proc().SnapshotCaption(0), captions[k]) << steps[k].first;
    }
}
