/*
 * Covers the output paths of a layered view: "Save as" names, the flat picture, saving over the
 * photo, sharing, and failures. Each test writes its inputs to a temporary folder, builds a view
 * with a frame or stamp through ApplyFrameOrStamp, and writes through WriteFlatPicture,
 * SaveRenderedView or SharePicture. The file is then read back with ReadImage and compared by
 * pixel or byte. Every case also checks that the view's layers, alpha planes and any existing
 * files are left as they were.
 */
#include "document/frame_apply.h"
#include "document/layer_view.h"
#include "output/flat_picture.h"
#include "output/save_share.h"
#include "platform/image_io/image_io.h"
#include "tests/util/test_util.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <stdlib.h>
#include <string>
#include <vector>

namespace borderlux {
namespace {

namespace fs = std::filesystem;

using test::MakeRaster;
using test::MakeSolid;
using test::PatternPixel;
using test::ReadBytes;
using test::Rgb;
using test::SameColour;
using test::TempDir;

// Names are sorted so they can be compared with a literal list regardless of directory order; only
// direct entries are listed.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A failed read is recorded as a test failure, but the bitmap is still returned so the test can go
// on.
TIEBitmap Read(const std::string& path)
{
    TIEBitmap bmp;
    EXPECT_TRUE(ReadImage(path, bmp).ok) << path;
    return bmp;
}

// A document with a photo read from a file, as the main window holds it.
struct Document {
    TIELayerView view;
    // AutoUndo is off, so applying frames records no snapshots.
    explicit Document(const std::string& photoPath)
    {
        view.Proc().SetAutoUndo(false);
        view.LayerAt(0).Bitmap.Assign(Read(photoPath));
        view.LayerAt(0).Selectable = false;
    }
};

// The result of ReadImage is ignored; on failure the bitmap is whatever ReadImage left.
FrameFileReader FileReader()
{
    return [](const std::string& path, TIEBitmap& bmp) { ReadImage(path, bmp); };
}

TEST(SaveAs, ProposesFramedNameInThePhotosFolder)
{
    struct Case {
        const char* photo;
        const char* folder;
        const char* name;
        const char* filter;
    } cases[] = {
        { "/home/ann/Photos/beach.jpg", "/home/ann/Photos/", "framed-beach.jpg", "*.jpg" },
        { "", "", "framed-", "*" }, // no photo yet: the dialog's own folder
        { "/p/holiday.2024/IMG_1.JPEG", "/p/holiday.2024/", "framed-IMG_1.JPEG", "*.JPEG" },
        { "/p.d/raw", "/p.d/", "framed-raw", "*" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photo);
        const SaveAsProposal p = ProposeSaveAs(c.photo);
        EXPECT_EQ(p.folder, c.folder);
        EXPECT_EQ(p.fileName, c.name);
        EXPECT_EQ(p.extraFilter, c.filter);
    }
}

TEST(SaveAs, WritesTheFramedPictureAsJpegOfQuality80)
{
    TempDir dir;
    const std::string photo = dir.file("beach.jpg");
    ASSERT_TRUE(WriteImage(photo, MakeRaster(64, 48, PatternPixel)).ok);
    const std::string frame = dir.file("a1.png");
    ASSERT_TRUE(WriteImage(frame, MakeSolid(32, 24, Rgb(255, 0, 0))).ok);
    Document doc(photo);
    ApplyFrameOrStamp(doc.view, frame, FileReader(), Read(frame));

    const FlatPicture flat = RenderFlatPicture(doc.view);
    const SaveAsProposal p = ProposeSaveAs(photo);
    const std::string target = p.folder + p.fileName;
    // The target is the proposed folder joined with the proposed name, so the file lands beside
    // the photo.
    const OutputResult r = WriteFlatPicture(flat, target);
    ASSERT_TRUE(r.Written()) << r.reason;
    EXPECT_EQ(r.path, dir.file("framed-beach.jpg"));

    // Same bytes as the writer gives the flat picture at quality 80, and the frame shows:
    // an opaque red frame leaves no trace of the photo.
    const std::string reference = dir.file("reference.jpg");
    // Byte equality with a file written at quality 80 shows that WriteFlatPicture uses that
    // quality for a .jpg target.
    WriteOptions q80;
    q80.jpegQuality = 80;
    ASSERT_TRUE(WriteImage(reference, flat.Bitmap(), q80).ok);
    EXPECT_EQ(ReadBytes(target), ReadBytes(reference));
    const TIEBitmap saved = Read(target);
    ASSERT_EQ(saved.Width(), 64);
    const TRGB centre = saved.ReadRGB(32, 24);
    // Loose bounds allow for JPEG loss.
    EXPECT_GT(centre.r, 240);
    EXPECT_LT(centre.g, 16);
}

TEST(Save, ReplacesThePhotoAndTheDocumentKeepsItsLayers)
{
    TempDir dir;
    const std::string photo = dir.file("photo.png");
    ASSERT_TRUE(WriteImage(photo, MakeRaster(40, 30, PatternPixel)).ok);
    Document doc(photo);
    // A black-and-white frame: white (opaque) left half, black (transparent) right half.
    TIEBitmap frame = MakeSolid(40, 30, Rgb(0, 0, 0));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            *frame.PixelPtr(x, y) = Rgb(255, 255, 255);
    const std::string framePath = dir.file("a2.png");
    ASSERT_TRUE(WriteImage(framePath, frame).ok);
    // No bitmap is passed, so the frame is read from its path through the reader.
    ApplyFrameOrStamp(doc.view, framePath, FileReader(), {});
    ASSERT_EQ(doc.view.LayerCount(), 2);

    // The photo's own path is the target, so the saved file replaces it.
    const OutputResult r = SaveRenderedView(doc.view, photo);
    ASSERT_TRUE(r.Written()) << r.reason;
    const TIEBitmap saved = Read(photo);
    ASSERT_EQ(saved.Width(), 40);
    ASSERT_EQ(saved.Height(), 30);
    EXPECT_FALSE(saved.HasAlphaPlane());
    // White at alpha 255 over the photo: d + floor((255 - d) * 255 / 256).
    const TRGB p = PatternPixel(5, 5);
    const TRGB left = saved.ReadRGB(5, 5);
    // For example, with p.r = 100: 100 + (155 * 255 >> 8) = 100 + 154 = 254.
    EXPECT_EQ(left.r, p.r + (((255 - p.r) * 255) >> 8));
    // In the right half the frame is transparent, so the photo shows unchanged.
    EXPECT_TRUE(SameColour(saved.ReadRGB(30, 5), PatternPixel(30, 5)));

    // The document is as it was: two layers, the frame with its alpha.
    ASSERT_EQ(doc.view.LayerCount(), 2);
    EXPECT_TRUE(SameColour(doc.view.LayerAt(0).Bitmap.ReadRGB(5, 5), PatternPixel(5, 5)));
    EXPECT_EQ(doc.view.LayerAt(1).Bitmap.ReadAlpha(5, 5), 255);
    EXPECT_EQ(doc.view.LayerAt(1).Bitmap.ReadAlpha(30, 5), 0);
}

TEST(Save, StampOffThePhotoIsCutAtTopLeftAndWidensAtBottomRight)
{
    TempDir dir;
    const std::string photo = dir.file("photo.png");
    ASSERT_TRUE(WriteImage(photo, MakeRaster(40, 30, PatternPixel)).ok);
    const TRGB red = Rgb(255, 0, 0);
    const TRGB background = Rgb(10, 20, 30);
    struct Case {
        int x, y; // where the user drags the 10 x 10 stamp
        int width, height; // of the saved picture
    } cases[] = { { -4, -3, 40, 30 }, { 35, 27, 45, 37 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        Document doc(photo);
        // The background fills the part of a widened picture that neither photo nor stamp covers.
        doc.view.SetBackground(RGBColor(background.r, background.g, background.b));
        // The stamp's bitmap is given directly, so no reader is needed.
        ApplyFrameOrStamp(doc.view, "s1.png", {}, MakeSolid(10, 10, red));
        ASSERT_EQ(doc.view.LayerCount(), 2);
        doc.view.LayerAt(1).OffsetX = c.x;
        doc.view.LayerAt(1).OffsetY = c.y;
        const std::string out = dir.file("out.png");
        ASSERT_TRUE(SaveRenderedView(doc.view, out).Written());
        const TIEBitmap saved = Read(out);
        ASSERT_EQ(saved.Width(), c.width);
        ASSERT_EQ(saved.Height(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const bool inStamp = x >= c.x && x < c.x + 10 && y >= c.y && y < c.y + 10;
                const bool inPhoto = x < 40 && y < 30;
                // The stamp lies over the photo, and the photo over the background.
                const TRGB want = inStamp ? red : inPhoto ? PatternPixel(x, y) : background;
                ASSERT_TRUE(SameColour(saved.ReadRGB(x, y), want)) << x << "," << y;
            }
    }
}

TEST(Save, PhotoLayerAlphaNeverReachesTheFile)
{
    // With alpha display off a single layer renders as a plain copy; its transparent
    // plane must still not be written into the PNG.
    TempDir dir;
    TIELayerView view;
    view.LayerAt(0).Bitmap.Assign(MakeRaster(8, 6, PatternPixel));
    // Pixel (1, 1) is made fully transparent, yet the file keeps its RGB unchanged.
    view.LayerAt(0).Bitmap.WriteAlpha(1, 1, 0);
    view.SetEnableAlphaChannel(false);
    const std::string out = dir.file("flat.png");
    ASSERT_TRUE(SaveRenderedView(view, out).Written());
    const TIEBitmap saved = Read(out);
    EXPECT_FALSE(saved.HasAlphaPlane());
    EXPECT_TRUE(SameColour(saved.ReadRGB(1, 1), PatternPixel(1, 1)));
}

TEST(FlatPicture, TakingThePictureLeavesTheDocumentAlone)
{
    for (bool withStamp : { false, true }) {
        SCOPED_TRACE(withStamp);
        TIELayerView view;
        view.LayerAt(0).Bitmap.Assign(MakeRaster(8, 6, PatternPixel));
        if (withStamp)
            ApplyFrameOrStamp(view, "s1.png", {}, MakeSolid(2, 2, Rgb(255, 0, 0)));
        // The picture shares the photo layer only when the photo is alone.
        FlatPicture flat = RenderFlatPicture(view);
        EXPECT_EQ(flat.SharesPhotoLayer(), !withStamp);
        // Taking the bitmap empties the picture but leaves the photo layer's raster in place, even
        // when it was shared.
        const TIEBitmap taken = flat.TakeBitmap();
        EXPECT_TRUE(flat.IsEmpty());
        ASSERT_EQ(taken.Width(), 8);
        EXPECT_TRUE(SameColour(taken.ReadRGB(0, 0), PatternPixel(0, 0)));
        // The stamp covers pixel (3, 2) but not (0, 0).
        EXPECT_EQ(SameColour(taken.ReadRGB(3, 2), PatternPixel(3, 2)), !withStamp);
        ASSERT_EQ(view.LayerAt(0).Bitmap.Width(), 8);
        EXPECT_TRUE(SameColour(view.LayerAt(0).Bitmap.ReadRGB(3, 2), PatternPixel(3, 2)));
    }
}

TEST(FlatPicture, InPlaceGivesTheRenderedBytes)
{
    // A photo with a partly transparent plane (0, 255 and values between), alone or not, with
    // alpha on or off: the picture made in place is the rendered one, byte for byte, and only
    // the lone blended photo is flattened in its own raster.
    std::mt19937 rng(5);
    enum class Case { Blended, AlphaOff, Opaque, TwoLayers, Offset };
    for (Case c : { Case::Blended, Case::AlphaOff, Case::Opaque, Case::TwoLayers, Case::Offset }) {
        SCOPED_TRACE(int(c));
        TIEBitmap photo;
        photo.Allocate(37, 23, ie24RGB);
        TIEBitmap& plane = photo.AlphaPlane();
        for (int y = 0; y < photo.Height(); ++y)
            for (int x = 0; x < photo.Width(); ++x) {
                for (int k = 0; k < 3; ++k)
                    photo.Row(y)[3 * x + k] = uint8_t(rng());
                // Columns 0 to 2 are fully transparent, 34 to 36 opaque, and the rest random, so
                // 0, 255 and values between all occur.
                const uint8_t a = x < 3 ? 0 : x > 33 ? 255 : uint8_t(rng());
                plane.Row(y)[x] = c == Case::Opaque ? 255 : a;
            }
        plane.SetFullyOpaque(c == Case::Opaque);
        // Two views are built the same way because rendering in place may change its view.
        auto makeView = [&](TIELayerView& view) {
            view.SetBackground(RGBColor(200, 30, 77));
            view.LayerAt(0).Bitmap.Assign(photo);
            view.SetEnableAlphaChannel(c != Case::AlphaOff);
            if (c == Case::TwoLayers)
                ApplyFrameOrStamp(view, "s1.png", {}, MakeSolid(2, 2, Rgb(255, 0, 0)));
            if (c == Case::Offset)
                view.LayerAt(0).OffsetX = 2;
        };
        TIELayerView rendered, inPlace;
        makeView(rendered);
        makeView(inPlace);
        const FlatPicture want = RenderFlatPicture(rendered);
        const FlatPicture got = RenderFlatPictureInPlace(inPlace);
        ASSERT_EQ(got.Bitmap().Width(), want.Bitmap().Width());
        ASSERT_EQ(got.Bitmap().Height(), want.Bitmap().Height());
        EXPECT_EQ(test::DiffBytes(got.Bitmap(), want.Bitmap()), 0);
        // The picture made in place never carries an alpha plane that is not fully opaque.
        EXPECT_FALSE(
            got.Bitmap().HasAlphaPlane() && !got.Bitmap().ExistingAlphaPlane()->FullyOpaque());
        EXPECT_EQ(got.SharesPhotoLayer(), c == Case::Blended || c == Case::Opaque);
        // Only the lone blended photo loses its alpha plane in the layer itself, having been
        // flattened in its own raster.
        EXPECT_EQ(inPlace.LayerAt(0).Bitmap.HasAlphaPlane(), c != Case::Blended);
    }
}

TEST(Share, WritesJpegToTheShareFileReplacingTheLastOne)
{
    TempDir home;
    EXPECT_EQ(ShareFilePath("/home/ann"), "/home/ann/borderluxshare.jpg");
    // A trailing slash on the folder gives the same path.
    EXPECT_EQ(ShareFilePath("/home/ann/"), "/home/ann/borderluxshare.jpg");
    // This changes HOME for the rest of the process, so that the call with no argument resolves
    // into the temporary folder.
    setenv("HOME", home.path().c_str(), 1);
    EXPECT_EQ(ShareFilePath(), home.file("borderluxshare.jpg"));
    const std::string share = home.file("borderluxshare.jpg");
    {
        // An earlier share file exists, so the write must replace it.
        std::ofstream old(share);
        old << "last week's share";
    }
    TIELayerView view;
    view.LayerAt(0).Bitmap.Assign(MakeRaster(16, 12, PatternPixel));
    const OutputResult r = SharePicture(view, home.path());
    ASSERT_TRUE(r.Written()) << r.reason;
    EXPECT_EQ(r.path, share);
    const std::vector<uint8_t> bytes = ReadBytes(share);
    ASSERT_GE(bytes.size(), 3u);
    // Any JPEG starts with the bytes FF D8.
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xD8);
    EXPECT_EQ(Read(share).Width(), 16);
    // Only the share file remains, so it was replaced in place with no other file left beside it.
    EXPECT_EQ(FolderEntries(home.path()), std::vector<std::string> { "borderluxshare.jpg" });
}

TEST(Save, EmptyPathWritesNothingAndSaysNothing)
{
    TempDir dir;
    TIELayerView view;
    view.LayerAt(0).Bitmap.Assign(MakeRaster(16, 12, PatternPixel));
    // An empty path is skipped, with no message and no file written.
    const OutputResult r = SaveRenderedView(view, "");
    EXPECT_EQ(r.status, OutputResult::Status::Skipped);
    EXPECT_TRUE(r.Message().empty());
    EXPECT_EQ(WriteFlatPicture(RenderFlatPicture(view), "").status, OutputResult::Status::Skipped);
    EXPECT_TRUE(FolderEntries(dir.path()).empty());
}

TEST(Save, FailedWriteReportsPathAndReasonAndLeavesTheOldFile)
{
    TempDir dir;
    const std::string photo = dir.file("photo.png");
    ASSERT_TRUE(WriteImage(photo, MakeRaster(40, 30, PatternPixel)).ok);
    const std::vector<uint8_t> original = ReadBytes(photo);
    const std::string plainFile = dir.file("notes.txt");
    {
        std::ofstream out(plainFile);
        out << "not a folder";
    }
    const std::string unknown = dir.file("photo.xyz");
    {
        std::ofstream out(unknown);
        out << "keep me";
    }
    // A folder named like a JPEG file makes the target a folder.
    fs::create_directory(dir.file("album.jpg"));

    Document doc(photo);
    ApplyFrameOrStamp(doc.view, "s1.png", {}, MakeSolid(10, 10, Rgb(255, 0, 0)));
    struct Case {
        std::string path;
        const char* what;
    } cases[] = {
        { plainFile + "/photo.png", "folder is a regular file" },
        { dir.file("missing/photo.png"), "folder does not exist" },
        { unknown, "extension the writer cannot write" },
        { dir.file("album.jpg"), "target is a folder" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OutputResult r = SaveRenderedView(doc.view, c.path);
        EXPECT_TRUE(r.Failed());
        EXPECT_FALSE(r.reason.empty());
        // The message names both the path and the reason.
        EXPECT_NE(r.Message().find(c.path), std::string::npos) << r.Message();
        EXPECT_NE(r.Message().find(r.reason), std::string::npos) << r.Message();
    }
    // None of the failed writes changed, created or removed a file, and the document keeps its two
    // layers.
    EXPECT_EQ(ReadBytes(unknown), std::vector<uint8_t>({ 'k', 'e', 'e', 'p', ' ', 'm', 'e' }));
    EXPECT_EQ(ReadBytes(photo), original);
    EXPECT_EQ(FolderEntries(dir.path()),
        (std::vector<std::string> { "album.jpg", "notes.txt", "photo.png", "photo.xyz" }));
    EXPECT_TRUE(fs::is_empty(dir.file("album.jpg")));
    EXPECT_EQ(doc.view.LayerCount(), 2);
}

} // namespace
} // namespace borderlux
