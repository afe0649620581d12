// The contracts every registered operation keeps, checked over the whole registry (including
// the made-up operation of the test builds), so that each operation added later gets them
// without a test of its own:
// - descriptions are consistent: unique commands and steps, parameters whose defaults lie in
//   their ranges and parse back, a frame caption for frame operations;
// - an empty raster passes through unchanged and a 1 x 1 photo survives;
// - a processing-frame operation run with a selection changes no pixel outside it when it
//   honours the selection, and a view with AutoUndo gets one snapshot with its caption;
// - the command line refuses values just outside each range and text that is no number,
//   naming the parameter and the range.

#include "app/photo/photo_document.h"
#include "document/operation.h"
#include "tests/util/test_util.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace borderlux;

namespace {

std::string nameOf(const OperationDef& def)
{
    return def.cliStep.empty() ? def.command : def.cliStep;
}

bool onBitmap(const OperationDef& def)
{
    return def.mode != OperationMode::Document;
}

// The photo's pixel (x, y): red 11 x, green 9 y, blue 7 x + 3 y (each mod 256).
TRGB codedPixel(int x, int y)
{
    return test::Rgb(uint8_t(x * 11), uint8_t(y * 9), uint8_t(7 * x + 3 * y));
}

std::string formatBound(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

} // namespace

TEST(OperationRegistry, DescriptionsAreConsistent)
{
    std::set<std::string> commands, steps;
    bool madeUp = false;
    for (const OperationDef& def : Operations()) {
        SCOPED_TRACE(nameOf(def));
        EXPECT_FALSE(def.command.empty() && def.cliStep.empty());
        if (!def.command.empty()) {
            EXPECT_TRUE(commands.insert(def.command).second) << "two operations share a command";
        }
        if (!def.cliStep.empty()) {
            EXPECT_TRUE(def.cliStep.starts_with("--"));
            EXPECT_TRUE(steps.insert(def.cliStep).second) << "two operations share a step";
            EXPECT_FALSE(def.help.empty());
        }
        EXPECT_EQ(onBitmap(def), bool(def.call));
        EXPECT_EQ(!onBitmap(def), bool(def.document));
        if (def.mode == OperationMode::ProcessingFrame || def.mode == OperationMode::CurrentLayer) {
            EXPECT_FALSE(def.undoCaption.empty());
        }
        bool optionalSeen = false;
        for (const OperationParam& p : def.params) {
            SCOPED_TRACE(p.name);
            EXPECT_FALSE(p.name.empty());
            EXPECT_LE(p.min, p.def);
            EXPECT_LE(p.def, p.max);
            if (!p.IsNamedOption()) {
                EXPECT_FALSE(optionalSeen && !p.optional) << "a required parameter after an "
                                                             "optional one";
                optionalSeen = optionalSeen || p.optional;
            }
            if (p.kind == ParamKind::Flag) {
                EXPECT_TRUE(p.IsNamedOption());
            }
            if (!def.dialog.className.empty() && p.widget != ParamWidget::None) {
                EXPECT_FALSE(p.label.empty()) << "a dialog control without its label";
            }
        }
        madeUp = madeUp || def.cliStep == "--made-up-tint";
    }
    EXPECT_TRUE(madeUp) << "the test registry lacks the made-up operation";
    EXPECT_EQ(FindOperationByStep("--made-up-tint"), FindOperationByCommand("acMadeUpTint"));
    EXPECT_EQ(FindOperationByStep("--no-such-step"), nullptr);
    EXPECT_EQ(FindOperationByCommand(""), nullptr);
}

TEST(OperationRegistry, DefaultsGoThroughTheCommandLine)
{
    for (const OperationDef& def : Operations()) {
        if (def.cliStep.empty())
            continue;
        SCOPED_TRACE(def.cliStep);
        std::vector<std::string> args { def.cliStep };
        for (const OperationParam& p : def.params) {
            if (p.IsNamedOption() || p.optional)
                continue;
            switch (p.kind) {
            case ParamKind::Integer:
                args.push_back(std::to_string(int64_t(p.def)));
                break;
            case ParamKind::Real:
                args.push_back(formatBound(p.def, p.decimals));
                break;
            case ParamKind::Colour:
                args.push_back("808080");
                break;
            case ParamKind::Choice:
                args.push_back(p.choices.at(size_t(p.def)));
                break;
            default:
                args.push_back(p.defText.empty() ? "x" : p.defText);
            }
        }
        size_t i = 1;
        ParamValues values;
        std::string error;
        // Document operations may check their values together (both sizes negative...), which
        // the defaults need not pass; a bitmap operation's defaults must.
        const bool ok = ParseStepArguments(def, args, i, args.size(), values, error);
        if (onBitmap(def)) {
            EXPECT_TRUE(ok) << error;
        }
        if (ok) {
            EXPECT_EQ(i, args.size());
        }
    }
}

TEST(OperationRegistry, ValuesOutsideTheRangesAreRefusedByName)
{
    for (const OperationDef& def : Operations()) {
        for (const OperationParam& p : def.params) {
            if ((p.kind != ParamKind::Integer && p.kind != ParamKind::Real) || !p.HasRange())
                continue;
            SCOPED_TRACE(nameOf(def) + " " + p.name);
            const double step = p.kind == ParamKind::Real ? std::pow(10.0, -p.decimals) : 1.0;
            const int places = p.kind == ParamKind::Real ? std::max(p.decimals, 1) + 1 : 0;
            const std::string range = " from " + formatBound(p.min, p.decimals) + " to "
                + formatBound(p.max, p.decimals);
            for (const std::string& text : { formatBound(p.min - step, places),
                     formatBound(p.max + step, places), std::string("x") }) {
                ParamValues::Value v;
                std::string error;
                EXPECT_FALSE(ParseParamValue(p, text, v, error)) << text;
                EXPECT_NE(error.find(p.name + " '" + text + "'"), std::string::npos) << error;
                EXPECT_TRUE(error.ends_with(range)) << error;
            }
            for (double inside : { p.min, p.max }) {
                ParamValues::Value v;
                std::string error;
                EXPECT_TRUE(ParseParamValue(p, formatBound(inside, p.decimals), v, error)) << error;
            }
        }
    }
}

TEST(OperationRegistry, EmptyAndOnePixelRastersAreSafe)
{
    for (const OperationDef& def : Operations()) {
        if (!onBitmap(def))
            continue;
        SCOPED_TRACE(nameOf(def));
        const ParamValues values = DefaultValues(def);

        TIELayerView empty;
        int changes = 0;
        empty.OnChange = [&] { ++changes; };
        ApplyToView(empty, def, values);
        EXPECT_TRUE(empty.Bitmap().IsEmpty());
        EXPECT_EQ(empty.Proc().SnapshotCount(), 0);
        EXPECT_EQ(changes, 0) << "an empty raster was touched";

        PhotoDocument doc;
        doc.StartUpConfigureProcessor();
        test::MakeRaster(doc.View().LayerAt(0).Bitmap, 1, 1, codedPixel);
        std::string error;
        EXPECT_TRUE(RunOperation(doc, def, values, error)) << error;
        EXPECT_FALSE(doc.View().LayerAt(0).Bitmap.IsEmpty());
    }
}

TEST(OperationRegistry, SelectionAndUndoCaptionOfFrameOperations)
{
    for (const OperationDef& def : Operations()) {
        if (def.mode != OperationMode::ProcessingFrame && def.mode != OperationMode::CurrentLayer)
            continue;
        SCOPED_TRACE(nameOf(def));
        const ParamValues values = DefaultValues(def);

        // The main window's document: a selection, then the command as it runs there.
        PhotoDocument doc;
        doc.StartUpConfigureProcessor();
        TIEBitmap& photo = doc.View().LayerAt(0).Bitmap;
        test::MakeRaster(photo, 24, 16, codedPixel);
        TIEBitmap before;
        before.Assign(photo);
        doc.View().SelectRect(3, 2, 10, 9);
        std::string error;
        ASSERT_TRUE(RunOperation(doc, def, values, error)) << error;
        if (def.honourSelection) {
            const TIEBitmap& after = doc.View().LayerAt(0).Bitmap;
            ASSERT_EQ(after.Width(), 24);
            ASSERT_EQ(after.Height(), 16);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 24; ++x) {
                    if (x >= 3 && x <= 10 && y >= 2 && y <= 9)
                        continue;
                    const TRGB a = after.ReadRGB(x, y), b = before.ReadRGB(x, y);
                    ASSERT_TRUE(test::SameColour(a, b)) << x << "," << y;
                }
        }

        // A dialog's preview view keeps one snapshot, captioned with the operation.
        TIELayerView preview;
        test::MakeRaster(preview.LayerAt(0).Bitmap, 8, 6, codedPixel);
        ApplyToView(preview, def, values);
        ApplyToView(preview, def, values);
        EXPECT_EQ(preview.Proc().SnapshotCount(), 1);
        EXPECT_EQ(preview.Proc().SnapshotCaption(0), FrameCaption(def, values));
    }
}

TEST(OperationRegistry, PrepareStepComesFirstWhereTheModeAsksForIt)
{
    for (const OperationDef& def : Operations()) {
        if (!onBitmap(def))
            continue;
        SCOPED_TRACE(nameOf(def));
        // A photo with a stamp layer above it: the prepare step flattens it into the photo
        // and records one snapshot; operations on the current layer leave the layers alone.
        PhotoDocument doc;
        doc.StartUpConfigureProcessor();
        test::MakeRaster(doc.View().LayerAt(0).Bitmap, 12, 10, codedPixel);
        doc.View().AddLayer();
        test::MakeRaster(doc.View().LayerAt(1).Bitmap, 4, 4, codedPixel);
        std::string error;
        ASSERT_TRUE(RunOperation(doc, def, DefaultValues(def), error)) << error;
        if (def.NeedsPrepareStep()) {
            EXPECT_EQ(doc.View().LayerCount(), 1);
            EXPECT_EQ(doc.Proc().SnapshotCount(), 1);
        } else {
            EXPECT_EQ(doc.View().LayerCount(), 2);
            EXPECT_EQ(doc.Proc().SnapshotCount(), 0);
        }
    }
}
