/*
 * Tests the image-processing object reached through a view's Proc(): its undo snapshots, the
 * processing frame that wraps each operation, and the pixel operations called directly. The undo
 * tests mark layer 0 through the red of pixel (0, 0) and read that mark back after restores. They
 * also find each snapshot's backing file by scanning this process's descriptors for unlinked "IMG"
 * files. The frame tests run Negative and SetTransparentColors on whole rasters, on an empty view
 * and inside a selection. The PixelOps tests call NegativeBitmap, SetTransparentColorsBitmap and
 * AlphaFromRed on bare bitmaps in the RGB, palette and 1-bit formats.
 */
#include "document/img_proc.h"
#include "document/layer_view.h"
#include "document/pixel_ops.h"
#include "tests/util/test_util.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace borderlux;
using namespace borderlux::test;

namespace {

// The main view's set-up: AutoUndo off, limit 10, a photo whose pixel (0, 0) carries `tag`.
void mainView(TIELayerView& view)
{
    // With AutoUndo off only the explicit SaveSnapshot calls add entries, so the snapshot counts
    // checked below come from the test alone.
    view.Proc().SetAutoUndo(false);
    view.Proc().SetUndoLimit(10);
    // A 4 x 3 black photo, so every tag starts at 0.
    MakeSolid(view.LayerAt(0).Bitmap, 4, 3, { 0, 0, 0 });
}

void tag(TIELayerView& view, uint8_t value)
{
    // Writes through view.Bitmap(), the current layer's raster, while tagOf reads a layer by
    // index; after AddLayer the tag therefore lands on the new layer.
    view.Bitmap().PixelPtr(0, 0)->r = value;
}

uint8_t tagOf(const TIELayerView& view, int layer = 0)
{
    return view.LayerAt(layer).Bitmap.ReadRGB(0, 0).r;
}

// The rasters in temporary files of this process, by descriptor: the "IMG..." files that file
// storage creates and unlinks at once, so that they vanish with their descriptor.
std::map<int, std::vector<uint8_t>> rasterFiles()
{
    namespace fs = std::filesystem;
    std::map<int, std::vector<uint8_t>> files;
    // Each entry is a symlink to the opened file; for a file unlinked while still open, the link
    // target ends in " (deleted)".
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(entry.path(), ec).string();
        const std::string name = fs::path(target).filename().string();
        // ec is set when a link cannot be read, for example the descriptor the directory iterator
        // itself holds; such entries are skipped.
        if (ec || !name.starts_with("IMG") || !name.ends_with(" (deleted)"))
            continue;
        // The key is the descriptor number taken from the entry name; reading through the link
        // still reaches the unlinked file's bytes.
        files[std::stoi(entry.path().filename().string())] = ReadBytes(entry.path().string());
    }
    return files;
}

// The raster's row block as stored: RowLength x Height bytes.
std::vector<uint8_t> rowBytes(const TIEBitmap& bmp)
{
    const uint8_t* rows = bmp.Row(0);
    // Copies RowLength() x Height() bytes starting at row 0, so any row padding takes part in the
    // comparison with the snapshot files.
    return { rows, rows + bmp.RowLength() * bmp.Height() };
}

// The negative as its operation runs it: in the frame, honouring the selection.
void negative(TIELayerView& view)
{
    // NoRasterDoesNothing shows that Process returns false and never calls the callback when there
    // is no raster.
    view.Proc().Process("Negative", {}, true, NegativeBitmap);
}

} // namespace

TEST(UndoHistory, LimitPushesOutTheOldestAndUndoStepsBack)
{
    TIELayerView view;
    mainView(view);
    TImgProc& proc = view.Proc();
    // Eleven saves against a limit of 10: the save carrying tag 1 is pushed out, leaving tags 2 to
    // 11.
    for (int i = 1; i <= 11; ++i) {
        tag(view, uint8_t(i));
        proc.SaveSnapshot();
    }
    EXPECT_EQ(proc.SnapshotCount(), 10);
    // The live raster gets tag 99 after the last save, so a restore that returned the current
    // state would show 99, not 11.
    tag(view, 99);
    // Undo as the main window does it: restore the newest, then discard it.
    std::vector<int> restored;
    // Up to 11 steps, but the loop breaks once the history is empty, so only ten restores happen.
    for (int step = 0; step < 11; ++step) {
        if (!proc.HasSnapshots())
            break;
        // Index 0 is the newest snapshot; restoring it and then discarding it walks back one step
        // at a time.
        proc.RestoreSnapshot(0);
        proc.DiscardLatestSnapshot();
        restored.push_back(tagOf(view));
    }
    EXPECT_EQ(restored, (std::vector<int> { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2 }));
    EXPECT_FALSE(proc.HasSnapshots());
}

TEST(UndoHistory, SnapshotsLiveInTheirOwnFiles)
{
    TIELayerView view;
    mainView(view);
    // Files already open before the first snapshot are recorded so that only files created by the
    // snapshots are counted.
    const std::map<int, std::vector<uint8_t>> before = rasterFiles();
    tag(view, 1);
    const std::vector<uint8_t> first = rowBytes(view.LayerAt(0).Bitmap);
    view.Proc().SaveSnapshot();
    tag(view, 2);
    const std::vector<uint8_t> second = rowBytes(view.LayerAt(0).Bitmap);
    // The captioned snapshot is now index 0 and the plain one moves to index 1 with an empty
    // caption.
    view.Proc().SaveCaptionedSnapshot("Blur");
    EXPECT_EQ(view.Proc().SnapshotCount(), 2);
    EXPECT_EQ(view.Proc().SnapshotCaption(0), "Blur");
    EXPECT_EQ(view.Proc().SnapshotCaption(1), "");

    // Two new files, one per snapshot, each holding that snapshot's rows.
    std::vector<std::vector<uint8_t>> held;
    for (const auto& [fd, bytes] : rasterFiles())
        if (!before.contains(fd))
            held.push_back(bytes);
    // Exactly two new files, one per snapshot; asserted so that the counts below compare the right
    // set.
    ASSERT_EQ(held.size(), 2u);
    // Each file's whole content equals one snapshot's row block, with no header before the rows.
    EXPECT_EQ(std::ranges::count(held, first), 1);
    EXPECT_EQ(std::ranges::count(held, second), 1);

    // The layer raster itself stays a platform bitmap after a restore.
    view.Proc().RestoreSnapshot(1);
    EXPECT_EQ(view.LayerAt(0).Bitmap.Location(), ieTBitmap);
    EXPECT_EQ(tagOf(view), 1);

    // A freed snapshot takes its file with it.
    view.Proc().DiscardLatestSnapshot();
    // Discarding the newest snapshot ("Blur") closes one file; discarding all closes the last one.
    EXPECT_EQ(rasterFiles().size(), before.size() + 1);
    view.Proc().DiscardAllSnapshots();
    EXPECT_EQ(rasterFiles().size(), before.size());
}

TEST(UndoHistory, NothingIsRecordedForTinyRastersOrLimitZero)
{
    struct Case {
        const char* what;
        int w, h, limit;
    } cases[] = {
        { "1 x 1 raster", 1, 1, 10 },
        { "one pixel wide", 1, 5, 10 },
        { "limit 0", 5, 5, 0 },
        { "empty raster", 0, 0, 10 },
    };
    for (const Case& c : cases) {
        TIELayerView view;
        view.Proc().SetUndoLimit(c.limit);
        // The empty case leaves layer 0 as the view created it.
        if (c.w > 0)
            MakeSolid(view.LayerAt(0).Bitmap, c.w, c.h, { 1, 1, 1 });
        // Both save paths are tried, plain and captioned, and neither may add an entry.
        view.Proc().SaveSnapshot();
        view.Proc().SaveCaptionedSnapshot("x");
        EXPECT_EQ(view.Proc().SnapshotCount(), 0) << c.what;
    }
}

TEST(UndoHistory, AlphaPlaneComesBackOrGoes)
{
    TIELayerView view;
    mainView(view);
    TIEBitmap& photo = view.LayerAt(0).Bitmap;
    // WriteAlpha on a raster without a plane creates one; untouched pixels read 255, as the check
    // on (2, 2) below shows.
    photo.WriteAlpha(1, 1, 7);
    view.Proc().SaveSnapshot(); // with a plane
    photo.DropAlphaPlane();
    view.Proc().SaveSnapshot(); // without
    // Written after both saves, so the live raster has a plane again when snapshot 0, the one
    // without a plane, is restored.
    photo.WriteAlpha(2, 2, 9);

    view.Proc().RestoreSnapshot(0);
    // Restoring the snapshot taken without a plane drops the live plane.
    EXPECT_FALSE(photo.HasAlphaPlane());
    view.Proc().RestoreSnapshot(1);
    ASSERT_TRUE(photo.HasAlphaPlane());
    EXPECT_EQ(photo.ReadAlpha(1, 1), 7);
    // Restoring brings back the plane as saved: (1, 1) is 7, and (2, 2) is 255 rather than the 9
    // written after the save.
    EXPECT_EQ(photo.ReadAlpha(2, 2), 255);
    EXPECT_FALSE(photo.ExistingAlphaPlane()->FullyOpaque());
}

TEST(UndoHistory, RecordedLayerBeyondTheListGoesToTheTopLayer)
{
    TIELayerView view;
    mainView(view);
    view.AddLayer();
    const int top = view.AddLayer();
    // AddLayer made layer 2 current, so the snapshot records layer 2.
    tag(view, 55); // layer 2 is current
    view.Proc().SaveSnapshot();
    view.DeleteLayer(top);
    ASSERT_EQ(view.LayerCount(), 2);
    view.SetCurrentLayer(0);
    // Layer 2 no longer exists and layer 0 is current, yet the test expects the restore to land on
    // the top layer, index 1, and leave layer 0 alone.
    view.Proc().RestoreSnapshot(0);
    EXPECT_EQ(tagOf(view, 1), 55);
    EXPECT_EQ(tagOf(view, 0), 0);
}

TEST(UndoHistory, DiscardAtAndAll)
{
    TIELayerView view;
    mainView(view);
    for (int i = 1; i <= 4; ++i) {
        tag(view, uint8_t(i));
        // Captions "1" to "4"; index 0 holds "4" and index 1 holds "3".
        view.Proc().SaveCaptionedSnapshot(std::to_string(i));
    }
    view.Proc().DiscardSnapshotAt(1); // "3"
    view.Proc().DiscardSnapshotAt(9); // nothing
    EXPECT_EQ(view.Proc().SnapshotCaption(1), "2");
    // With true as the second argument, the test expects the restore to leave one redo entry.
    view.Proc().RestoreSnapshot(0, true);
    EXPECT_EQ(view.Proc().RedoCount(), 1);
    view.Proc().DiscardAllRedo();
    view.Proc().DiscardAllSnapshots();
    EXPECT_EQ(view.Proc().RedoCount(), 0);
    EXPECT_FALSE(view.Proc().HasSnapshots());
}

TEST(ProcessingFrame, AutoUndoKeepsOneCaptionedSnapshot)
{
    TIELayerView preview; // a dialog's preview view: AutoUndo on, limit 1
    MakeSolid(preview.LayerAt(0).Bitmap, 3, 3, { 10, 20, 30 });
    // Each operation on this view saves a snapshot captioned with its name before running; with
    // limit 1, only the snapshot saved before SetTransparentColors remains.
    negative(preview);
    preview.Proc().SetTransparentColors({ 0, 0, 0 }, { 0, 0, 0 }, 0);
    EXPECT_EQ(preview.Proc().SnapshotCount(), 1);
    EXPECT_EQ(preview.Proc().SnapshotCaption(0), "SetTransparentColors");
    preview.Proc().RestoreSnapshot(0);
    // The pixel is blue 10, green 20, red 30; after Negative its red is 255 - 30 = 225.
    EXPECT_EQ(preview.Bitmap().ReadRGB(0, 0).r, 225); // the negated state
}

TEST(ProcessingFrame, NoRasterDoesNothing)
{
    TIELayerView view;
    int changes = 0;
    // OnChange must not fire: none of the three operations changes anything on a view without a
    // raster.
    view.OnChange = [&] { ++changes; };
    negative(view);
    view.Proc().SetTransparentColors({ 0, 0, 0 }, { 9, 9, 9 }, 0);
    view.Proc().Resample(10, 10, rfLinear);
    EXPECT_TRUE(view.Bitmap().IsEmpty());
    EXPECT_FALSE(view.Bitmap().HasAlphaPlane());
    EXPECT_EQ(changes, 0);
    // The callback fails the test if it is ever called.
    EXPECT_FALSE(view.Proc().Process("x", {}, true, [](TIEBitmap&) { FAIL(); }));
}

// A selection limits an operation to the masked pixels; everything else keeps its exact value,
// colour and alpha alike.
TEST(ProcessingFrame, SelectionLimitsTheOperation)
{
    TIELayerView view;
    mainView(view);
    // Coded gives each pixel a colour that depends on its position, so a pixel changed by mistake
    // can be told apart from its neighbours.
    MakeRaster(view.LayerAt(0).Bitmap, 12, 10, Coded);
    TIEBitmap before;
    before.Assign(view.Bitmap());
    // Corners (2, 3) and (6, 8), both included, as the inside test below shows.
    view.SelectRect(2, 3, 6, 8);
    negative(view);
    const TIEBitmap& after = view.Bitmap();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x <= 6 && y >= 3 && y <= 8;
            const TRGB b = before.ReadRGB(x, y), a = after.ReadRGB(x, y);
            const TRGB expect
                = inside ? TRGB { uint8_t(255 - b.b), uint8_t(255 - b.g), uint8_t(255 - b.r) } : b;
            ASSERT_TRUE(SameColour(a, expect)) << x << "," << y;
        }
    // Negative alone adds no alpha plane.
    EXPECT_FALSE(after.HasAlphaPlane());

    // Alpha of a partial colour match inside the selection: only matched pixels change.
    view.Bitmap().WriteAlpha(3, 4, 50);
    // A mask whose nonzero bytes (value 1) mark (3, 4), (4, 4) and (5, 5); the selection rectangle
    // is their bounding box.
    view.SelectMask([] {
        TIEBitmap m;
        m.Allocate(12, 10, ie8g);
        m.Fill(0);
        m.Row(4)[3] = m.Row(4)[4] = m.Row(5)[5] = 1;
        return m;
    }());
    EXPECT_EQ(view.SelectionRect(), (IERect { 3, 4, 5, 5 }));
    // Pixel (4, 4) after Negative: red 255 - 4, green 255 - 4, blue 248.
    const TRGB key { 248, 251, 251 };
    // With min and max equal to the key, only an exact colour match is made transparent, and only
    // inside the mask.
    view.Proc().SetTransparentColors(key, key, 0);
    TIEBitmap& bmp = view.Bitmap();
    EXPECT_EQ(bmp.ReadAlpha(4, 4), 0);
    EXPECT_EQ(bmp.ReadAlpha(3, 4), 50); // selected but not matched: kept
    // (5, 5) is selected but its colour differs from the key, so it reads 255, the plane's value
    // for pixels never written.
    EXPECT_EQ(bmp.ReadAlpha(5, 5), 255);
    EXPECT_EQ(bmp.ReadAlpha(0, 0), 255);
    EXPECT_FALSE(bmp.ExistingAlphaPlane()->FullyOpaque());
}

TEST(PixelOps, NegativeByFormat)
{
    TIEBitmap rgb;
    MakeSolid(rgb, 3, 2, { 10, 20, 30 });
    NegativeBitmap(rgb);
    // Blue 10, green 20, red 30 become 245, 235, 225; a second negation restores them.
    EXPECT_TRUE(SameColour(rgb.ReadRGB(2, 1), { 245, 235, 225 }));
    NegativeBitmap(rgb);
    EXPECT_TRUE(SameColour(rgb.ReadRGB(2, 1), { 10, 20, 30 }));

    TIEBitmap pal;
    pal.Allocate(2, 2, ie8p);
    pal.Fill(3);
    pal.Palette()[3] = { 1, 2, 3 };
    NegativeBitmap(pal);
    // In a palette raster the index bytes stay as they are and the palette entry is negated: 1, 2,
    // 3 become 254, 253, 252.
    EXPECT_EQ(pal.Row(0)[0], 3);
    EXPECT_TRUE(SameColour(pal.Palette()[3], { 254, 253, 252 }));

    TIEBitmap bits;
    bits.Allocate(9, 1, ie1g);
    // Row 0 of the 9-wide 1-bit raster: pixels 0 to 3 set and 4 to 7 clear, then pixel 8 set in
    // the top bit of the next byte.
    bits.Row(0)[0] = 0xF0;
    bits.Row(0)[1] = 0x80;
    NegativeBitmap(bits);
    EXPECT_EQ(bits.Row(0)[0], 0x0F);
    // Only the top bit of the second byte is checked, because it holds pixel 8, the last pixel of
    // the row.
    EXPECT_EQ(bits.Row(0)[1] & 0x80, 0);
}

TEST(PixelOps, SetTransparentColorsRanges)
{
    struct Case {
        const char* what;
        TRGB pixel, min, max;
        uint8_t alpha;
        bool fullyOpaque;
    } cases[] = {
        { "white key, no white pixels", { 1, 2, 3 }, { 255, 255, 255 }, { 255, 255, 255 }, 255,
            true },
        { "inside 0..10", { 10, 10, 10 }, { 0, 0, 0 }, { 10, 10, 10 }, 0, false },
        { "red 11 outside", { 0, 0, 11 }, { 0, 0, 0 }, { 10, 10, 10 }, 255, true },
        { "exact key", { 0, 255, 0 }, { 0, 255, 0 }, { 0, 255, 0 }, 0, false },
    };
    for (const Case& c : cases) {
        TIEBitmap bmp;
        MakeSolid(bmp, 2, 2, c.pixel);
        // Matched pixels get alpha 0 in these cases, and the plane is created even when no pixel
        // matches.
        SetTransparentColorsBitmap(bmp, c.min, c.max, 0);
        ASSERT_TRUE(bmp.HasAlphaPlane()) << c.what;
        EXPECT_EQ(bmp.ReadAlpha(1, 1), c.alpha) << c.what;
        // The fully-opaque flag is true only when no pixel matched.
        EXPECT_EQ(bmp.ExistingAlphaPlane()->FullyOpaque(), c.fullyOpaque) << c.what;
    }
    TIEBitmap bits;
    bits.Allocate(2, 1, ie1g);
    // Pixel 0 is white, pixel 1 black; a black key makes only pixel 1 transparent.
    bits.Row(0)[0] = 0x80; // white, black
    SetTransparentColorsBitmap(bits, { 0, 0, 0 }, { 0, 0, 0 }, 0);
    EXPECT_EQ(bits.ReadAlpha(0, 0), 255);
    EXPECT_EQ(bits.ReadAlpha(1, 0), 0);
}

TEST(PixelOps, AlphaFromRed)
{
    TIEBitmap bmp;
    MakeRaster(bmp, 3, 2, [](int x, int y) {
        // Column 0 is red 0 with blue and green 255, column 1 is red 255, column 2 is red 100 + y.
        return x == 0 ? TRGB { 255, 255, 0 } : TRGB { 0, 0, uint8_t(x == 1 ? 255 : 100 + y) };
    });
    bmp.AlphaPlane().Fill(9); // any earlier alpha is overwritten
    AlphaFromRed(bmp);
    EXPECT_EQ(bmp.ReadAlpha(0, 0), 0); // bright cyan, red 0: transparent
    EXPECT_EQ(bmp.ReadAlpha(1, 1), 255);
    // Pixel (2, 1) has red 100 + 1 = 101, and its alpha copies that value.
    EXPECT_EQ(bmp.ReadAlpha(2, 1), 101);
    EXPECT_FALSE(bmp.ExistingAlphaPlane()->FullyOpaque());
    EXPECT_TRUE(SameColour(bmp.ReadRGB(0, 0), { 255, 255, 0 }));

    TIEBitmap white;
    MakeSolid(white, 2, 2, { 0, 0, 255 });
    AlphaFromRed(white);
    // Red 255 at every pixel gives alpha 255 throughout, so the plane is flagged fully opaque.
    EXPECT_TRUE(white.ExistingAlphaPlane()->FullyOpaque());
}
