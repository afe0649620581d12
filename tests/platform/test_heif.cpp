// HEIC, HEIF and AVIF photos: fixtures made at test time by libheif's tools and encoder, read
// by our reader and compared with their source and with libheif's own command-line decoder.

#include "platform/image_io/image_io.h"
#include "tests/util/heif_test_util.h"
#include "tests/util/metadata_test_util.h"
#include "tests/util/test_util.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <gtest/gtest.h>
#include <png.h>

namespace borderlux {
namespace {

using test::EncodeHeif;
using test::FileMetadata;
using test::HaveTool;
using test::HeifFixture;
using test::ReadBytes;
using test::ReadFileMetadata;
using test::RunQuiet;
using test::TempDir;
using test::WriteBytes;

#define REQUIRE_HEIF_TOOLS()                                                                       \
    ASSERT_TRUE(HaveTool("heif-enc") && HaveTool("heif-convert"))                                  \
        << "heif-enc and heif-convert (libheif-examples) are missing: run scripts/setup"

// A smooth picture, which lossy codecs keep within a few levels: red across, green down, blue
// along the diagonal; alpha (when asked) fading from 255 on the left to 55 on the right.
TIEBitmap smoothPicture(int w, int h, bool alpha)
{
    TIEBitmap bmp;
    bmp.Allocate(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            *bmp.PixelPtr(x, y) = { uint8_t((x + y) * 255 / (w + h - 2)),
                uint8_t(y * 255 / (h - 1)), uint8_t(x * 255 / (w - 1)) };
            if (alpha)
                bmp.WriteAlpha(x, y, uint8_t(255 - x * 200 / (w - 1)));
        }
    return bmp;
}

struct Difference {
    int max = 0;
    double mean = 0;
};

uint8_t alphaAt(const TIEBitmap& bmp, int x, int y)
{
    const TIEBitmap* plane = bmp.ExistingAlphaPlane();
    return plane && !plane->IsEmpty() ? plane->Row(y)[x] : 255;
}

// Channel differences of colour and alpha (a missing plane counts as opaque).
Difference difference(const TIEBitmap& a, const TIEBitmap& b)
{
    Difference d;
    int64_t sum = 0, count = 0;
    auto add = [&](int p, int q) {
        d.max = std::max(d.max, std::abs(p - q));
        sum += std::abs(p - q);
        ++count;
    };
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TRGB p = a.ReadRGB(x, y), q = b.ReadRGB(x, y);
            add(p.r, q.r);
            add(p.g, q.g);
            add(p.b, q.b);
            add(alphaAt(a, x, y), alphaAt(b, x, y));
        }
    d.mean = count ? double(sum) / double(count) : 0;
    return d;
}

TEST(HeifRead, MatchesItsSourceWithinTheCodecErrorAndHeifConvertExactly)
{
    REQUIRE_HEIF_TOOLS();
    const struct {
        const char* name;
        const char* encoderOption;
        bool alpha;
    } cases[] = {
        { "photo.heic", "", false },
        { "photo.avif", "-A", false },
        { "alpha.heic", "", true },
        { "alpha.avif", "-A", true },
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TIEBitmap source = smoothPicture(96, 64, c.alpha);
        const std::string png = dir.file("source.png");
        const std::string heif = dir.file(c.name);
        ASSERT_TRUE(WriteImage(png, source));
        ASSERT_EQ(RunQuiet("heif-enc -q 90 " + std::string(c.encoderOption) + " -o '" + heif + "' '"
                      + png + "'"),
            0);

        TIEBitmap bmp;
        const ImageIOResult read = ReadImage(heif, bmp);
        ASSERT_TRUE(read) << read.reason;
        ASSERT_EQ(bmp.Width(), 96);
        ASSERT_EQ(bmp.Height(), 64);
        EXPECT_EQ(bmp.ExistingAlphaPlane() != nullptr, c.alpha);
        // Quality 90 on a smooth picture: the codecs' error, chroma subsampling included, stays
        // under a level and a half on average (0.7 to 0.8 measured) and a few levels anywhere.
        const Difference fromSource = difference(bmp, source);
        EXPECT_LT(fromSource.mean, 1.5);
        EXPECT_LE(fromSource.max, 12);

        const std::string converted = dir.file("converted.png");
        ASSERT_EQ(RunQuiet("heif-convert '" + heif + "' '" + converted + "'"), 0);
        TIEBitmap reference;
        ASSERT_TRUE(ReadImage(converted, reference));
        const Difference fromLibheif = difference(bmp, reference);
        EXPECT_EQ(fromLibheif.max, 0) << "mean " << fromLibheif.mean;
    }
}

TEST(HeifRead, TransformsStandThePhotoUpright)
{
    // Stored 64 x 32 in four flat quarters: red top left, green top right, blue bottom left,
    // white bottom right. Each orientation is written as the file's rotation and mirror boxes;
    // the expected quarters follow the EXIF meaning of the same number, worked by hand
    // (6: the stored left column becomes the top row, so blue lands top left).
    const TRGB R { 0, 0, 255 }, G { 0, 255, 0 }, B { 255, 0, 0 }, W { 255, 255, 255 };
    const struct {
        heif_orientation orientation;
        int width, height;
        TRGB topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        { heif_orientation_normal, 64, 32, R, G, B, W },
        { heif_orientation_flip_horizontally, 64, 32, G, R, W, B },
        { heif_orientation_rotate_180, 64, 32, W, B, G, R },
        { heif_orientation_flip_vertically, 64, 32, B, W, R, G },
        { heif_orientation_rotate_90_cw_then_flip_horizontally, 32, 64, R, B, G, W },
        { heif_orientation_rotate_90_cw, 32, 64, B, R, W, G },
        { heif_orientation_rotate_90_cw_then_flip_vertically, 32, 64, W, G, B, R },
        { heif_orientation_rotate_270_cw, 32, 64, G, W, R, B },
    };
    TIEBitmap quarters;
    quarters.Allocate(64, 32, ie24RGB);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            *quarters.PixelPtr(x, y) = y < 16 ? (x < 32 ? R : G) : (x < 32 ? B : W);
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        const std::string path = dir.file("turned.heic");
        HeifFixture fixture;
        fixture.orientation = c.orientation;
        ASSERT_EQ(EncodeHeif(quarters, path, fixture), "");
        TIEBitmap bmp;
        ASSERT_TRUE(ReadImage(path, bmp));
        ASSERT_EQ(bmp.Width(), c.width);
        ASSERT_EQ(bmp.Height(), c.height);
        const int qx = c.width / 4, qy = c.height / 4;
        const struct {
            int x, y;
            TRGB want;
        } probes[] = { { qx, qy, c.topLeft }, { 3 * qx, qy, c.topRight },
            { qx, 3 * qy, c.bottomLeft }, { 3 * qx, 3 * qy, c.bottomRight } };
        for (const auto& p : probes) {
            const TRGB got = bmp.ReadRGB(p.x, p.y);
            EXPECT_NEAR(got.r, p.want.r, 12) << p.x << "," << p.y;
            EXPECT_NEAR(got.g, p.want.g, 12) << p.x << "," << p.y;
            EXPECT_NEAR(got.b, p.want.b, 12) << p.x << "," << p.y;
        }
    }
}

// A 16-bit RGB PNG whose samples are (x * 1000, y * 1300, 40000).
void writeDeepPng(const std::string& path, int w, int h)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row(size_t(w) * 6);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 16, PNG_COLOR_TYPE_RGB,
            PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned v[3] = { unsigned(x) * 1000, unsigned(y) * 1300, 40000 };
                for (int c = 0; c < 3; ++c) {
                    row[size_t(x) * 6 + size_t(c) * 2] = uint8_t(v[c] >> 8);
                    row[size_t(x) * 6 + size_t(c) * 2 + 1] = uint8_t(v[c]);
                }
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

int lumaBits(const std::string& path)
{
    heif_context* ctx = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    int bits = -1;
    if (heif_context_read_from_file(ctx, path.c_str(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok) {
        bits = heif_image_handle_get_luma_bits_per_pixel(handle);
        heif_image_handle_release(handle);
    }
    heif_context_free(ctx);
    return bits;
}

TEST(HeifRead, DeepSamplesAreReducedToEightBits)
{
    REQUIRE_HEIF_TOOLS();
    TempDir dir;
    const std::string png = dir.file("deep.png");
    writeDeepPng(png, 64, 48);
    const struct {
        const char* name;
        const char* options;
        int bits;
    } cases[] = { { "deep.heic", "-b 10", 10 }, { "deep.avif", "-A -b 12", 12 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string heif = dir.file(c.name);
        ASSERT_EQ(RunQuiet("heif-enc -q 90 " + std::string(c.options) + " -o '" + heif + "' '" + png
                      + "'"),
            0);
        ASSERT_EQ(lumaBits(heif), c.bits) << "the fixture is not as deep as asked";
        TIEBitmap bmp;
        const ImageIOResult read = ReadImage(heif, bmp);
        ASSERT_TRUE(read) << read.reason;
        ASSERT_EQ(bmp.Width(), 64);
        // 16-bit samples s are 8-bit s / 257: red x * 1000 / 257, green y * 1300 / 257, blue 155.
        double error = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const TRGB p = bmp.ReadRGB(x, y);
                error += std::abs(p.r - x * 1000 / 257.0) + std::abs(p.g - y * 1300 / 257.0)
                    + std::abs(p.b - 40000 / 257.0);
            }
        EXPECT_LT(error / (64 * 48 * 3), 2.0);
    }
}

std::vector<uint8_t> smallHeic(const TempDir& dir)
{
    const std::string path = dir.file("small.heic");
    if (!EncodeHeif(smoothPicture(48, 32, false), path, HeifFixture {}).empty())
        return {};
    return ReadBytes(path);
}

TEST(HeifRead, DamagedFilesAreRefusedWithAReason)
{
    TempDir dir;
    const std::vector<uint8_t> heic = smallHeic(dir);
    ASSERT_GT(heic.size(), 200u);
    auto cut
        = [&heic](size_t n) { return std::vector<uint8_t>(heic.begin(), heic.begin() + long(n)); };
    std::vector<uint8_t> noisy = heic;
    for (size_t i = 40; i < noisy.size(); i += 3)
        noisy[i] ^= 0x5A; // everything after the file-type box scrambled
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "cut in the file-type box", cut(24) },
        { "cut in the boxes", cut(120) },
        { "cut in the coded picture", cut(heic.size() - 40) },
        { "scrambled after the file-type box", noisy },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("damaged.heic");
        WriteBytes(path, c.bytes);
        TIEBitmap bmp;
        PhotoMetadata metadata;
        const ImageIOResult read = ReadImage(path, bmp, metadata);
        EXPECT_FALSE(read);
        EXPECT_FALSE(read.reason.empty());
        EXPECT_TRUE(bmp.IsEmpty());
        EXPECT_TRUE(metadata.IsEmpty());
    }
}

TEST(HeifRead, SizeLimitRefusesBeforeDecoding)
{
    TempDir dir;
    const std::vector<uint8_t> heic = smallHeic(dir);
    ASSERT_FALSE(heic.empty());
    ReadOptions options;
    options.maxPixels = 48 * 32 - 1;
    TIEBitmap bmp;
    const ImageIOResult read
        = ReadImageFromMemory(heic.data(), heic.size(), ImageFormat::Heif, bmp, options);
    EXPECT_FALSE(read);
    EXPECT_NE(read.reason.find("too large"), std::string::npos) << read.reason;
    options.maxPixels = 48 * 32;
    EXPECT_TRUE(ReadImageFromMemory(heic.data(), heic.size(), ImageFormat::Heif, bmp, options));
}

TEST(HeifRead, AGridDeclaringAHugeCanvasIsRefusedBeforeDecoding)
{
    // A height that is no multiple of the coding block makes libheif wrap the coded picture in
    // a grid of one tile, whose descriptor (in the idat box) gives the canvas size: 16 bits of
    // version, flags, rows and columns, then 16-bit width and height.
    TempDir dir;
    const std::string path = dir.file("grid.heic");
    ASSERT_EQ(EncodeHeif(smoothPicture(48, 30, false), path, HeifFixture {}), "");
    std::vector<uint8_t> bytes = ReadBytes(path);
    const auto idat
        = std::search(bytes.begin(), bytes.end(), std::begin("idat"), std::end("idat") - 1);
    ASSERT_NE(idat, bytes.end()) << "the fixture has no grid";
    const size_t body = size_t(idat - bytes.begin()) + 4;
    ASSERT_EQ((bytes[body + 4] << 8) | bytes[body + 5], 48);
    ASSERT_EQ((bytes[body + 6] << 8) | bytes[body + 7], 30);
    TIEBitmap bmp;
    ASSERT_TRUE(ReadImageFromMemory(bytes.data(), bytes.size(), ImageFormat::Heif, bmp));
    for (size_t i = 4; i < 8; ++i)
        bytes[body + i] = 0xFF; // 65535 x 65535
    const ImageIOResult read
        = ReadImageFromMemory(bytes.data(), bytes.size(), ImageFormat::Heif, bmp);
    EXPECT_FALSE(read);
    EXPECT_NE(read.reason.find("65535 x 65535"), std::string::npos) << read.reason;
}

TEST(HeifRead, ATileDeclaringAHugeCanvasIsRefusedBeforeDecoding)
{
    // Found by fuzzing: the primary item is a 16 x 12 grid whose one tile is an overlay item
    // declaring a 46630 x 48524 canvas, which libheif allocated (2.2 GB) while decoding the
    // grid. Every grid and overlay of the file is weighed, not only the primary one.
    const std::vector<uint8_t> bytes
        = ReadBytes(BL_TEST_DATA_DIR "/heif-overlay-tile-declares-2.2G-pixels.heic");
    ASSERT_EQ(bytes.size(), 1394u);
    for (const int64_t limit : { int64_t(1) << 20, ReadOptions {}.maxPixels }) {
        ReadOptions options;
        options.maxPixels = limit;
        TIEBitmap bmp;
        const ImageIOResult read
            = ReadImageFromMemory(bytes.data(), bytes.size(), ImageFormat::Heif, bmp, options);
        EXPECT_FALSE(read);
        EXPECT_NE(read.reason.find("46630 x 48524"), std::string::npos) << read.reason;
    }
}

TEST(HeifRead, AGridWhoseDescriptionIsCutShortIsRefused)
{
    // Found by fuzzing: the grid's description starts at the last byte of the idat box, so it
    // cannot be read whole, and libheif went on to allocate beyond any limit.
    const std::vector<uint8_t> bytes
        = ReadBytes(BL_TEST_DATA_DIR "/heif-grid-description-cut-short.heic");
    ASSERT_EQ(bytes.size(), 1571u);
    ReadOptions options;
    options.maxPixels = int64_t(1) << 20;
    TIEBitmap bmp;
    const ImageIOResult read
        = ReadImageFromMemory(bytes.data(), bytes.size(), ImageFormat::Heif, bmp, options);
    EXPECT_FALSE(read);
    EXPECT_NE(read.reason.find("missing or cut short"), std::string::npos) << read.reason;
}

TEST(HeifRead, OverlaysUsedBySeveralGridsCountOncePerUse)
{
    // The fixture above with its overlay (item 1) declaring 1000 x 1000 and the second grid
    // (item 4) taking it as its tile too: each canvas is allowed, but decoding makes the
    // overlay's canvas twice.
    std::vector<uint8_t> bytes
        = ReadBytes(BL_TEST_DATA_DIR "/heif-overlay-tile-declares-2.2G-pixels.heic");
    ASSERT_EQ(bytes.size(), 1394u);
    const size_t overlay = 0x448; // version, flags, fill colour, then 16-bit width and height
    for (const size_t at : { overlay + 10, overlay + 12 }) {
        bytes[at] = 1000 >> 8;
        bytes[at + 1] = 1000 & 255;
    }
    const uint8_t grid4[] = { 'd', 'i', 'm', 'g', 0, 4, 0, 1, 0, 3 };
    const auto ref = std::search(bytes.begin(), bytes.end(), std::begin(grid4), std::end(grid4));
    ASSERT_NE(ref, bytes.end());
    ref[9] = 1;
    ReadOptions options;
    options.maxPixels = 1500000;
    TIEBitmap bmp;
    ImageIOResult read
        = ReadImageFromMemory(bytes.data(), bytes.size(), ImageFormat::Heif, bmp, options);
    EXPECT_FALSE(read);
    EXPECT_NE(read.reason.find("take 2000000 pixels"), std::string::npos) << read.reason;
    options.maxPixels = 2000000;
    read = ReadImageFromMemory(bytes.data(), bytes.size(), ImageFormat::Heif, bmp, options);
    EXPECT_EQ(read.reason.find("take 2000000 pixels"), std::string::npos) << read.reason;
}

TEST(HeifRead, APreviewComesFromTheEmbeddedThumbnailWhenItIsLargeEnough)
{
    REQUIRE_HEIF_TOOLS();
    TempDir dir;
    const std::string png = dir.file("source.png");
    const std::string heic = dir.file("thumbnailed.heic");
    ASSERT_TRUE(WriteImage(png, smoothPicture(96, 64, false)));
    ASSERT_EQ(RunQuiet("heif-enc -q 90 -t 48 -o '" + heic + "' '" + png + "'"), 0);
    const struct {
        int minWidth, minHeight;
        int width, height;
    } cases[] = {
        { 0, 0, 96, 64 }, // a photo: the primary image
        { 40, 30, 48, 32 }, // a preview the 48 x 32 thumbnail covers
        { 60, 30, 96, 64 }, // a preview larger than the thumbnail
    };
    for (const auto& c : cases) {
        ReadOptions options;
        options.minWidth = c.minWidth;
        options.minHeight = c.minHeight;
        TIEBitmap bmp;
        ASSERT_TRUE(ReadImage(heic, bmp, options));
        EXPECT_EQ(bmp.Width(), c.width) << c.minWidth;
        EXPECT_EQ(bmp.Height(), c.height) << c.minWidth;
    }
}

TEST(HeifRead, RecognisedByContentWhateverTheName)
{
    TempDir dir;
    const std::vector<uint8_t> heic = smallHeic(dir);
    ASSERT_FALSE(heic.empty());
    for (const char* name : { "IMG_0042.JPG", "photo.png", "no-extension" }) {
        WriteBytes(dir.file(name), heic);
        TIEBitmap bmp;
        EXPECT_TRUE(ReadImage(dir.file(name), bmp)) << name;
        EXPECT_EQ(bmp.Width(), 48) << name;
    }
    // A JPEG named as a HEIC is read as the JPEG it is.
    ASSERT_TRUE(WriteImage(dir.file("real.jpg"), smoothPicture(20, 10, false)));
    WriteBytes(dir.file("fake.heic"), ReadBytes(dir.file("real.jpg")));
    TIEBitmap bmp;
    EXPECT_TRUE(ReadImage(dir.file("fake.heic"), bmp));
    EXPECT_EQ(bmp.Width(), 20);
}

// TIFF-structured EXIF as a phone writes it: camera, date taken, orientation 6, GPS position.
std::vector<uint8_t> phoneExif()
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Phonemaker";
    exif["Exif.Image.Model"] = "Phone 12";
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 12:34:56";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = Exiv2::URationalValue();
    exif["Exif.GPSInfo.GPSLatitude"].setValue("52/1 31/1 12/1");
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, exif);
    return blob;
}

// Some bytes standing for an ICC profile: a header whose size field is right, then a pattern.
std::vector<uint8_t> profileBytes()
{
    std::vector<uint8_t> icc(560);
    for (size_t i = 0; i < icc.size(); ++i)
        icc[i] = uint8_t(i * 7);
    icc[0] = 0, icc[1] = 0, icc[2] = uint8_t(icc.size() >> 8), icc[3] = uint8_t(icc.size());
    std::memcpy(icc.data() + 36, "acsp", 4);
    return icc;
}

TEST(HeifRead, PhoneMetadataAndProfileComeWithThePhotoAndGoIntoAJpeg)
{
    TempDir dir;
    HeifFixture fixture;
    fixture.orientation = heif_orientation_rotate_90_cw;
    fixture.exif = phoneExif();
    fixture.xmp
        = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
          "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator><rdf:Seq>"
          "<rdf:li>Ann</rdf:li></rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta>";
    fixture.icc = profileBytes();
    for (const heif_compression_format format : { heif_compression_HEVC, heif_compression_AV1 }) {
        SCOPED_TRACE(int(format));
        fixture.format = format;
        const std::string heif = dir.file("phone.heic");
        ASSERT_EQ(EncodeHeif(smoothPicture(64, 32, false), heif, fixture), "");
        TIEBitmap bmp;
        PhotoMetadata metadata;
        const ImageIOResult read = ReadImage(heif, bmp, metadata);
        ASSERT_TRUE(read) << read.reason;
        EXPECT_EQ(read.reason, "");
        EXPECT_EQ(bmp.Width(), 32); // turned upright by the file's rotation
        EXPECT_EQ(metadata.Value("Exif.Image.Model"), "Phone 12");
        EXPECT_EQ(metadata.Value("Xmp.dc.creator"), "Ann");
        EXPECT_EQ(metadata.IccProfile(), fixture.icc);

        const std::string jpeg = dir.file("phone.jpg");
        const ImageIOResult written = WriteImage(jpeg, bmp, WriteOptions(), metadata);
        ASSERT_TRUE(written) << written.reason;
        EXPECT_EQ(written.reason, "");
        const FileMetadata w = ReadFileMetadata(jpeg);
        EXPECT_EQ(w.value("Exif.Image.Model"), "Phone 12");
        EXPECT_EQ(w.value("Exif.Photo.DateTimeOriginal"), "2024:05:01 12:34:56");
        EXPECT_EQ(w.value("Exif.GPSInfo.GPSLatitude"), "52/1 31/1 12/1");
        EXPECT_EQ(w.value("Exif.Image.Orientation"), "1");
        EXPECT_EQ(w.value("Exif.Photo.PixelXDimension"), "32");
        EXPECT_EQ(w.value("Exif.Photo.PixelYDimension"), "64");
        EXPECT_EQ(w.icc, fixture.icc);
    }
}

} // namespace
} // namespace borderlux
