// Photo metadata from the photo read to the picture written: fixtures and checks through exiv2
// itself, independent of our reader and writer.

#include "platform/image_io/image_io.h"
#include "tests/util/metadata_test_util.h"
#include "tests/util/test_util.h"

#include <QColorSpace>

#include <cstring>
#include <gtest/gtest.h>

namespace borderlux {
namespace {

using test::FileMetadata;
using test::MakePattern;
using test::ReadBytes;
using test::ReadFileMetadata;
using test::TempDir;
using test::WriteBytes;

// Qt's Display P3 ICC profile as a byte vector. Each check calls it again and compares for
// equality, so the tests depend on Qt returning identical bytes on every call.
std::vector<uint8_t> displayP3Profile()
{
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    return { icc.begin(), icc.end() };
}

// A camera's JPEG, 64 x 48 stored, with orientation 6 (to be turned clockwise), date taken,
// camera, GPS position, serial numbers, owner, a maker note and a preview thumbnail in EXIF, a
// caption in IPTC, creator and GPS in XMP, and a Display P3 profile.
void writeCameraJpeg(const std::string& path, const TempDir& dir)
{
    // The plain JPEG is written first because exiv2 opens an existing file and adds metadata to
    // it. Stored 64 x 48 with orientation 6, it must read back 48 wide.
    ASSERT_TRUE(WriteImage(path, MakePattern(64, 48)));
    // The thumbnail goes through a file of its own because setJpegThumbnail takes encoded JPEG
    // bytes, not a bitmap.
    ASSERT_TRUE(WriteImage(dir.file("thumb.jpg"), MakePattern(16, 12)));
    const std::vector<uint8_t> thumb = ReadBytes(dir.file("thumb.jpg"));
    auto image = Exiv2::ImageFactory::open(path);
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "Cameramaker";
    exif["Exif.Image.Model"] = "Camera 5";
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.Copyright"] = "Ann Example";
    exif["Exif.Photo.DateTimeOriginal"] = "2023:07:14 10:20:30";
    exif["Exif.Photo.BodySerialNumber"] = "BODY-123";
    exif["Exif.Photo.LensSerialNumber"] = "LENS-456";
    exif["Exif.Photo.CameraOwnerName"] = "Ann Example";
    // The maker note is raw bytes of type undefined, so it is added through add() with a
    // DataValue. 34 is the length of the literal without its terminating zero.
    Exiv2::DataValue note(Exiv2::undefined);
    note.read(reinterpret_cast<const Exiv2::byte*>("SERIAL 789 in a maker's own format"), 34);
    exif.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &note);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    // Assigning an empty URationalValue first fixes the tag's type. setValue then parses the text
    // into three rationals, which the write test expects back verbatim.
    exif["Exif.GPSInfo.GPSLatitude"] = Exiv2::URationalValue();
    exif["Exif.GPSInfo.GPSLatitude"].setValue("48/1 51/1 24/1");
    // Both resolutions are 72/1 with unit 2, inches in EXIF.
    Exiv2::ExifThumb(exif).setJpegThumbnail(
        thumb.data(), long(thumb.size()), { 72, 1 }, { 72, 1 }, 2);
    image->iptcData()["Iptc.Application2.Caption"] = "On the beach";
    image->xmpData()["Xmp.dc.creator"] = "Ann Example";
    // An XMP position alongside the EXIF GPS lets the sharing test check that both places are
    // stripped.
    image->xmpData()["Xmp.exif.GPSLatitude"] = "48,51.4N";
    std::vector<uint8_t> icc = displayP3Profile();
    Exiv2::DataBuf profile(icc.data(), long(icc.size()));
    image->setIccProfile(profile);
    // Nothing set above reaches the file until this call writes EXIF, IPTC, XMP and the profile
    // together.
    image->writeMetadata();
}

// Reads the fixture once through the project's reader, then writes a picture of a different size
// with that metadata in four formats. Each result is checked through exiv2 directly, independent
// of the project's own reader.
TEST(PhotoMetadata, TravelsFromACameraJpegIntoEveryFormatThatHoldsIt)
{
    TempDir dir;
    const std::string camera = dir.file("camera.jpg");
    writeCameraJpeg(camera, dir);
    TIEBitmap photo;
    PhotoMetadata metadata;
    const ImageIOResult read = ReadImage(camera, photo, metadata);
    ASSERT_TRUE(read) << read.reason;
    EXPECT_EQ(read.reason, "");
    // 48, not 64, shows that orientation 6 was applied while reading.
    EXPECT_EQ(photo.Width(), 48); // turned upright
    EXPECT_EQ(metadata.Value("Exif.Image.Model"), "Camera 5");
    EXPECT_EQ(metadata.IccProfile(), displayP3Profile());

    // The framed picture is larger than the photo; its size is what the tags must say.
    const TIEBitmap framed = MakePattern(50, 70);
    // webp is expected to lose the IPTC caption, so its expected caption is empty. The other three
    // formats must keep it.
    const struct {
        const char* ext;
        bool iptc;
    } cases[] = { { "jpg", true }, { "png", true }, { "tif", true }, { "webp", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string path = dir.file(std::string("framed.") + c.ext);
        const ImageIOResult written = WriteImage(path, framed, WriteOptions(), metadata);
        ASSERT_TRUE(written) << written.reason;
        EXPECT_EQ(written.reason, "");
        const FileMetadata w = ReadFileMetadata(path);
        EXPECT_EQ(w.value("Exif.Image.Model"), "Camera 5");
        EXPECT_EQ(w.value("Exif.Photo.DateTimeOriginal"), "2023:07:14 10:20:30");
        EXPECT_EQ(w.value("Exif.GPSInfo.GPSLatitude"), "48/1 51/1 24/1");
        // The written picture must carry orientation 1, so that no viewer turns it a second time.
        EXPECT_EQ(w.value("Exif.Image.Orientation"), "1");
        // The pixel dimensions must be the 50 x 70 picture's, not the camera photo's.
        EXPECT_EQ(w.value("Exif.Photo.PixelXDimension"), "50");
        EXPECT_EQ(w.value("Exif.Photo.PixelYDimension"), "70");
        // copy() returning zero bytes means no thumbnail survived.
        EXPECT_EQ(Exiv2::ExifThumbC(w.exif).copy().size_, 0) << "the thumbnail shows the old photo";
        EXPECT_EQ(w.value("Iptc.Application2.Caption"), c.iptc ? "On the beach" : "");
        EXPECT_EQ(w.value("Xmp.dc.creator"), "Ann Example");
        EXPECT_EQ(w.icc, displayP3Profile());

        // The picture itself is the one written without metadata, byte for byte once decoded.
        const std::string plain = dir.file(std::string("plain.") + c.ext);
        ASSERT_TRUE(WriteImage(plain, framed));
        TIEBitmap withTags, without;
        ASSERT_TRUE(ReadImage(path, withTags));
        ASSERT_TRUE(ReadImage(plain, without));
        ASSERT_EQ(withTags.Width(), 50);
        ASSERT_EQ(withTags.Height(), 70);
        EXPECT_EQ(test::DifferentPixels(withTags, without), 0);
    }
}

TEST(PhotoMetadata, ALargeJpegWrittenInStripsKeepsItToo)
{
    // Above two megapixels the JPEG writer encodes strips on several threads and joins them
    // behind the first strip's header, where the metadata goes.
    TempDir dir;
    writeCameraJpeg(dir.file("camera.jpg"), dir);
    TIEBitmap photo;
    PhotoMetadata metadata;
    ASSERT_TRUE(ReadImage(dir.file("camera.jpg"), photo, metadata));
    // 1800 x 1300 is 2,340,000 pixels, above the two-megapixel threshold the comment names.
    const TIEBitmap large = MakePattern(1800, 1300);
    ASSERT_TRUE(WriteImage(dir.file("large.jpg"), large, WriteOptions(), metadata));
    ASSERT_TRUE(WriteImage(dir.file("plain.jpg"), large));
    const FileMetadata w = ReadFileMetadata(dir.file("large.jpg"));
    EXPECT_EQ(w.value("Exif.Photo.PixelXDimension"), "1800");
    EXPECT_EQ(w.value("Exif.Image.Model"), "Camera 5");
    EXPECT_EQ(w.icc, displayP3Profile());
    TIEBitmap withTags, without;
    ASSERT_TRUE(ReadImage(dir.file("large.jpg"), withTags));
    ASSERT_TRUE(ReadImage(dir.file("plain.jpg"), without));
    // Zero differing pixels shows that joining the strips and inserting metadata did not disturb
    // the image data.
    EXPECT_EQ(test::DifferentPixels(withTags, without), 0);
}

TEST(PhotoMetadata, SharingLeavesOutWhereAndWhose)
{
    TempDir dir;
    const std::string camera = dir.file("camera.jpg");
    writeCameraJpeg(camera, dir);
    TIEBitmap photo;
    PhotoMetadata metadata;
    ASSERT_TRUE(ReadImage(camera, photo, metadata));
    const std::string shared = dir.file("share.jpg");
    // ForSharing() is passed straight to the writer, and metadata is checked afterwards to be
    // unchanged.
    ASSERT_TRUE(WriteImage(shared, photo, WriteOptions(), metadata.ForSharing()));
    const FileMetadata w = ReadFileMetadata(shared);
    // Every EXIF datum is checked, so a GPS tag of any kind, not just latitude, would fail.
    for (const auto& d : w.exif)
        EXPECT_NE(d.groupName(), "GPSInfo") << d.key();
    for (const char* gone : { "Exif.Photo.BodySerialNumber", "Exif.Photo.LensSerialNumber",
             "Exif.Photo.CameraOwnerName", "Exif.Photo.MakerNote", "Xmp.exif.GPSLatitude" })
        EXPECT_EQ(w.value(gone), "") << gone;
    EXPECT_EQ(w.value("Exif.Photo.DateTimeOriginal"), "2023:07:14 10:20:30");
    EXPECT_EQ(w.value("Exif.Image.Model"), "Camera 5");
    EXPECT_EQ(w.value("Exif.Image.Copyright"), "Ann Example");
    EXPECT_EQ(w.value("Xmp.dc.creator"), "Ann Example");
    EXPECT_EQ(w.icc, displayP3Profile());
    // The photo's own metadata is untouched for a later "Save".
    EXPECT_EQ(metadata.Value("Exif.Photo.BodySerialNumber"), "BODY-123");
}

TEST(PhotoMetadata, APhotoWithoutAnyIsWrittenWithoutAny)
{
    TempDir dir;
    ASSERT_TRUE(WriteImage(dir.file("plain.png"), MakePattern(20, 10)));
    TIEBitmap photo;
    PhotoMetadata metadata;
    ASSERT_TRUE(ReadImage(dir.file("plain.png"), photo, metadata));
    // A PNG written without metadata yields empty metadata, which the loop below then writes into
    // JPEG and PNG.
    EXPECT_TRUE(metadata.IsEmpty());
    for (const char* name : { "out.jpg", "out.png" }) {
        ASSERT_TRUE(WriteImage(dir.file(name), photo, WriteOptions(), metadata));
        const FileMetadata w = ReadFileMetadata(dir.file(name));
        EXPECT_TRUE(w.exif.empty()) << name;
        // An empty profile is expected rather than an sRGB profile being added.
        EXPECT_TRUE(w.icc.empty()) << name << ": no profile means sRGB";
    }
    // Formats without room for metadata are written as ever.
    TIEBitmap camera;
    writeCameraJpeg(dir.file("camera.jpg"), dir);
    // metadata is overwritten here with the camera photo's full set, so the formats below are
    // offered everything.
    ASSERT_TRUE(ReadImage(dir.file("camera.jpg"), camera, metadata));
    for (const char* name : { "out.bmp", "out.gif", "out.ppm" }) {
        const ImageIOResult written = WriteImage(dir.file(name), camera, WriteOptions(), metadata);
        EXPECT_TRUE(written) << name;
        // An empty reason means no warning is expected about dropping metadata these formats
        // cannot hold.
        EXPECT_EQ(written.reason, "") << name;
    }
}

TEST(PhotoMetadata, WhatCannotBeWrittenIsLeftOutAndTheRestKept)
{
    TempDir dir;
    Exiv2::ExifData source;
    source["Exif.Image.Model"] = "Camera 5";
    source["Exif.Photo.DateTimeOriginal"] = "2023:07:14 10:20:30";
    Exiv2::Blob exif;
    // FromBlocks takes raw EXIF, so the tags are encoded into a little-endian TIFF-structured blob
    // first.
    Exiv2::ExifParser::encode(exif, Exiv2::littleEndian, source);

    // A profile whose header gives another length than it has.
    std::vector<uint8_t> badProfile = displayP3Profile();
    badProfile.resize(badProfile.size() - 100);
    std::string warning;
    // The XMP block is empty. No warning is expected yet, so the cut profile is accepted when the
    // blocks are read.
    const PhotoMetadata metadata = PhotoMetadata::FromBlocks(exif, "", badProfile, warning);
    EXPECT_EQ(warning, "");
    const std::string path = dir.file("out.jpg");
    const ImageIOResult written = WriteImage(path, MakePattern(30, 20), WriteOptions(), metadata);
    ASSERT_TRUE(written) << written.reason;
    // The profile problem appears only when writing: the write still succeeds, names the profile
    // in its reason, keeps the EXIF and leaves out the profile.
    EXPECT_NE(written.reason.find("colour profile"), std::string::npos) << written.reason;
    const FileMetadata w = ReadFileMetadata(path);
    EXPECT_EQ(w.value("Exif.Image.Model"), "Camera 5");
    EXPECT_TRUE(w.icc.empty());
    TIEBitmap back;
    // The result must still decode, so dropping the profile leaves a well-formed file.
    EXPECT_TRUE(ReadImage(path, back));

    // A damaged EXIF block is left out when read, with a warning; the rest stays.
    std::vector<uint8_t> broken = { 'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0x0F, 1, 2, 3 };
    warning.clear();
    // The EXIF part is rejected with a warning, while the profile given with it is kept.
    const PhotoMetadata partly = PhotoMetadata::FromBlocks(broken, "", displayP3Profile(), warning);
    EXPECT_FALSE(warning.empty());
    EXPECT_FALSE(partly.HasExif());
    EXPECT_EQ(partly.IccProfile(), displayP3Profile());
}

TEST(PhotoMetadata, ADamagedExifSegmentDoesNotCostThePhoto)
{
    TempDir dir;
    ASSERT_TRUE(WriteImage(dir.file("clean.jpg"), MakePattern(24, 16)));
    const std::vector<uint8_t> clean = ReadBytes(dir.file("clean.jpg"));
    // An APP1 EXIF segment whose first directory lies far beyond its end.
    std::vector<uint8_t> damaged = { 0xFF, 0xD8, 0xFF, 0xE1, 0, 20, 'E', 'x', 'i', 'f', 0, 0, 'I',
        'I', 42, 0, 0xF0, 0xFF, 0xFF, 0x0F, 0x12, 0x34 };
    // All of the clean file after its first two bytes follows the damaged segment, so the pixel
    // data is exactly clean.jpg's.
    damaged.insert(damaged.end(), clean.begin() + 2, clean.end());
    WriteBytes(dir.file("damaged.jpg"), damaged);
    TIEBitmap photo, reference;
    PhotoMetadata metadata;
    const ImageIOResult read = ReadImage(dir.file("damaged.jpg"), photo, metadata);
    ASSERT_TRUE(read) << read.reason;
    ASSERT_TRUE(ReadImage(dir.file("clean.jpg"), reference));
    // The damaged EXIF must not change a single pixel compared with the clean file.
    EXPECT_EQ(test::DifferentPixels(photo, reference), 0);
    EXPECT_FALSE(metadata.HasExif());
    // Writing such a photo keeps what was readable and writes the picture.
    const ImageIOResult written = WriteImage(dir.file("out.jpg"), photo, WriteOptions(), metadata);
    // Only success is required here; the reason may carry a warning.
    EXPECT_TRUE(written) << written.reason;
}

} // namespace
} // namespace borderlux
