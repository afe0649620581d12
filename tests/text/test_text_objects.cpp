// The object list of the main view and the drawing of its boxes. Drawing uses the test font,
// Liberation Mono at 16 pixels (height -16): every character 10 pixels wide, lines 18 high,
// so where ink may appear is worked out by hand.

#include "document/layer_view.h"
#include "text/text_objects.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace borderlux;

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

// A view whose photo is w x h white pixels, with its object list.
struct Photo {
    TIELayerView view;
    TIEVectObjects objects { view };

    Photo(int w, int h, TIEPixelFormat format = ie24RGB)
    {
        TIEBitmap& b = view.LayerAt(0).Bitmap;
        b.Allocate(w, h, format);
        b.Fill(format == ie24RGB ? kWhite : 0xFF);
    }

    // A box of the test font, black, nothing behind the characters, no border.
    TIEVObject& box(
        int x1, int y1, int x2, int y2, const std::u32string& text, uint8_t align = iejLeft)
    {
        const int i = objects.AddObject(x1, y1, x2, y2);
        TIEVObject& o = objects.Object(i);
        o.font.faceName = "Liberation Mono";
        o.font.height = -16;
        o.fontColour = 0;
        o.charBackgroundStyle = bsClear;
        o.borderStyle = psClear;
        o.alignment = align;
        objects.SetText(i, text);
        return o;
    }

    TIEBitmap& bitmap() { return view.LayerAt(0).Bitmap; }
};

// Columns and rows of the pixels that are not white, as [min, max] of each.
struct Ink {
    int left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
    bool any() const { return right >= 0; }
};

Ink inkIn(const TIEBitmap& b, int x0, int y0, int x1, int y1)
{
    Ink ink;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const TRGB p = b.PixelAsRGB(x, y);
            if (p.r == 255 && p.g == 255 && p.b == 255)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

} // namespace

TEST(TextObjects, TemplateDefaults)
{
    TIELayerView view;
    TIEVectObjects objects(view);
    const TIEVObject& t = objects.Template();
    EXPECT_EQ(std::make_tuple(t.x1, t.y1, t.x2, t.y2), std::make_tuple(0, 0, 63, 63));
    EXPECT_EQ(t.kind, iekTextBox);
    EXPECT_EQ(t.fontColour, kWhite);
    EXPECT_EQ(t.brushColour, kWhite);
    EXPECT_EQ(t.boxFillStyle, bsClear);
    EXPECT_EQ(t.charBackgroundStyle, bsSolid);
    EXPECT_EQ(t.borderStyle, psSolid);
    EXPECT_EQ(t.font.faceName, "Arial");
    EXPECT_TRUE(t.singleFormat);
    EXPECT_EQ(t.alignment, iejLeft);
    EXPECT_TRUE(t.editable);
    EXPECT_EQ(t.transparency, 255);
    EXPECT_EQ(objects.ObjectCount(), 0);
}

TEST(TextObjects, BoxesMadeWithTheMouseTakeTheLastSize)
{
    TIELayerView view;
    TIEVectObjects objects(view);
    // A click: corners 63 apart. A drag up and left: put in order. A click: the drag's size.
    int i = objects.CreateObject(10, 20, 10, 20);
    EXPECT_EQ(std::make_tuple(objects.Object(i).x1, objects.Object(i).y1, objects.Object(i).x2,
                  objects.Object(i).y2),
        std::make_tuple(10, 20, 73, 83));
    i = objects.CreateObject(50, 40, 20, 30);
    EXPECT_EQ(std::make_tuple(objects.Object(i).x1, objects.Object(i).y1, objects.Object(i).x2,
                  objects.Object(i).y2),
        std::make_tuple(20, 30, 50, 40));
    i = objects.CreateObject(5, 5, 5, 5);
    EXPECT_EQ(std::make_tuple(objects.Object(i).x1, objects.Object(i).y1, objects.Object(i).x2,
                  objects.Object(i).y2),
        std::make_tuple(5, 5, 35, 15));
    EXPECT_EQ(objects.ObjectCount(), 3);
}

TEST(TextObjects, TextKeepsLineFeedsOnlyAndGetsOneFormat)
{
    TIELayerView view;
    TIEVectObjects objects(view);
    objects.SetSingleFormat(-1, false);
    objects.SetCharBackgroundStyle(-1, bsClear);
    TIEFont font;
    font.name = "Arial Black";
    font.SetSize(20);
    font.style = fsBold | fsUnderline;
    font.colour = RGBColor(255, 0, 0);
    objects.SetObjectFont(-1, font);
    const int i = objects.CreateObject(0, 0, 0, 0);
    objects.SetText(i, U"A\r\nB\rC");
    const TIEVObject& o = objects.Object(i);
    EXPECT_EQ(o.text, U"A\nBC");
    ASSERT_EQ(o.formats.size(), 1u);
    const TIECharFormat& f = o.formats[0];
    EXPECT_EQ(f.useCount, 4);
    EXPECT_EQ(f.faceName, "Arial Black");
    EXPECT_EQ(f.height, -27);
    EXPECT_EQ(f.style, fsBold | fsUnderline);
    EXPECT_EQ(f.colour, 255u);
    EXPECT_EQ(f.backStyle, bsClear);
    EXPECT_EQ(o.formatIndex, std::vector<int32_t>(4, 0));
}

TEST(TextObjects, FontSizesInPoints)
{
    // height = -(points x 96 / 72) rounded half away from zero, and back.
    const std::pair<int, int> sizes[] = { { 8, -11 }, { 14, -19 }, { 20, -27 }, { 9, -12 } };
    for (const auto& [points, height] : sizes) {
        TIEFont f;
        f.SetSize(points);
        EXPECT_EQ(f.height, height) << points;
        EXPECT_EQ(f.Size(), points) << points;
    }
    TIEFont cell;
    cell.height = 16; // a cell height gives a negative size
    EXPECT_EQ(cell.Size(), -12);
}

TEST(TextObjects, LinesAreAlignedInTheUsableWidth)
{
    // A box 101 wide: 99 usable from x = 1. "AB" is 20 wide: centred it starts at 1 + 39,
    // right-aligned at 1 + 99 - 20 - 1 = 79, left at 1.
    const std::pair<uint8_t, int> cases[] = { { iejLeft, 1 }, { iejCenter, 40 }, { iejRight, 79 } };
    for (const auto& [align, left] : cases) {
        Photo photo(120, 40);
        photo.box(0, 0, 100, 30, U"AB", align);
        photo.objects.CopyObjectsToBack(false);
        const Ink a = inkIn(photo.bitmap(), 0, 0, 119, 39);
        ASSERT_TRUE(a.any());
        EXPECT_GE(a.left, left) << int(align);
        EXPECT_LT(a.right, left + 20) << int(align);
        EXPECT_TRUE(inkIn(photo.bitmap(), left, 0, left + 9, 39).any()) << "A";
        EXPECT_TRUE(inkIn(photo.bitmap(), left + 10, 0, left + 19, 39).any()) << "B";
    }
}

TEST(TextObjects, ALineThatDoesNotFitIsNotDrawn)
{
    // Lines at 0, 18, 36 of the usable area (from y = 1). A box 55 high has 53 usable: the
    // third line would end at 54 and is left out; one pixel more and it is drawn.
    for (int height : { 55, 56 }) {
        Photo photo(60, 80);
        photo.box(0, 0, 59, height - 1, U"A\nB\nC");
        photo.objects.CopyObjectsToBack(false);
        EXPECT_TRUE(inkIn(photo.bitmap(), 0, 19, 59, 36).any()) << height;
        EXPECT_EQ(inkIn(photo.bitmap(), 0, 37, 59, 79).any(), height == 56) << height;
    }
}

TEST(TextObjects, SolidCharacterBackgroundsFillTheirCells)
{
    Photo photo(60, 30);
    TIEVObject& o = photo.box(0, 0, 59, 29, U"A B");
    o.charBackgroundStyle = bsSolid;
    o.brushColour = RGBColor(255, 255, 0);
    photo.objects.CopyObjectsToBack(false);
    // Cells of 10 x 18 from (1, 1): the space's cell is all background, beyond the text white.
    const TRGB cell = photo.bitmap().ReadRGB(15, 10);
    EXPECT_EQ(std::make_tuple(cell.r, cell.g, cell.b), std::make_tuple(255, 255, 0));
    const TRGB corner = photo.bitmap().ReadRGB(1, 18);
    EXPECT_EQ(std::make_tuple(corner.r, corner.g, corner.b), std::make_tuple(255, 255, 0));
    const TRGB beyond = photo.bitmap().ReadRGB(35, 10);
    EXPECT_EQ(std::make_tuple(beyond.r, beyond.g, beyond.b), std::make_tuple(255, 255, 255));
    const TRGB below = photo.bitmap().ReadRGB(5, 19);
    EXPECT_EQ(std::make_tuple(below.r, below.g, below.b), std::make_tuple(255, 255, 255));
}

TEST(TextObjects, CopyingTwiceDrawsTheTextTwice)
{
    Photo photo(80, 30);
    photo.box(0, 0, 79, 29, U"Ag");
    photo.objects.CopyObjectsToBack(true);
    TIEBitmap once;
    once.Assign(photo.bitmap());
    photo.objects.CopyObjectsToBack(true);
    EXPECT_EQ(photo.objects.ObjectCount(), 1) << "the boxes stay";
    // Antialiased edges are partly covered: drawn again they darken; untouched pixels stay.
    int darker = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const TRGB a = once.ReadRGB(x, y), b = photo.bitmap().ReadRGB(x, y);
            ASSERT_LE(b.g, a.g) << x << "," << y;
            if (a.g == 255) {
                ASSERT_EQ(b.g, 255) << x << "," << y;
            }
            darker += b.g < a.g;
        }
    EXPECT_GT(darker, 5);
}

TEST(TextObjects, ARasterOfAnotherFormatKeepsItsFormat)
{
    Photo photo(60, 30, ie8g);
    photo.box(0, 0, 59, 29, U"AB");
    photo.objects.CopyObjectsToBack(true);
    EXPECT_EQ(photo.bitmap().PixelFormat(), ie8g);
    EXPECT_TRUE(inkIn(photo.bitmap(), 1, 1, 20, 19).any());
    EXPECT_FALSE(inkIn(photo.bitmap(), 22, 0, 59, 29).any());
}

TEST(TextObjects, TheViewDrawsTheBoxesWhileThereAreAny)
{
    Photo photo(60, 30);
    EXPECT_TRUE(photo.view.RendersAsPlainCopy());
    photo.box(0, 0, 59, 29, U"AB");
    EXPECT_FALSE(photo.view.RendersAsPlainCopy());
    // Every rendering of the layers draws the boxes on top; flattening burns them in.
    TIEBitmap flat;
    photo.view.RenderLayersTo(flat);
    EXPECT_TRUE(inkIn(flat, 1, 1, 20, 19).any());
    EXPECT_FALSE(inkIn(photo.bitmap(), 0, 0, 59, 29).any());
    photo.view.FlattenLayers();
    EXPECT_TRUE(inkIn(photo.bitmap(), 1, 1, 20, 19).any());

    photo.objects.RemoveAllObjects();
    EXPECT_EQ(photo.objects.ObjectCount(), 0);
    EXPECT_FALSE(bool(photo.view.OnDrawObjects));
    EXPECT_TRUE(photo.view.RendersAsPlainCopy());
    EXPECT_EQ(photo.objects.Template().x2, 59) << "the template keeps the last box's size";
}

TEST(TextObjects, StepTextBreaksLinesAtBackslashN)
{
    EXPECT_EQ(DecodeStepText("one\\ntwo"), U"one\ntwo");
    EXPECT_EQ(DecodeStepText("a\\\\nb"), U"a\\nb");
    EXPECT_EQ(DecodeStepText("tail\\"), U"tail\\");
    EXPECT_EQ(DecodeStepText("\xC3\xA9t\xC3\xA9"), U"\u00E9t\u00E9");
}
