#include "platform/image_io/image_io.h"
#include "tests/util/memory_watch.h"
#include "tests/util/test_util.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace borderlux {
namespace {

using test::TempDir;

TEST(ImageRead, FailuresSayWhy)
{
    TempDir dir;
    test::WriteBytes(dir.file("empty.png"), {});
    test::WriteBytes(dir.file("text.png"), { 'h', 'e', 'l', 'l', 'o' });
    std::filesystem::create_directory(dir.file("folder.jpg"));
    const struct {
        std::string path;
        const char* reason; // a part of it
    } cases[] = {
        { dir.file("missing.jpg"), std::strerror(ENOENT) },
        { dir.file("folder.jpg"), "not a regular file" },
        { dir.file("empty.png"), "empty" },
        { dir.file("text.png"), "PNG" },
        { "", "no file name" },
    };
    for (const auto& c : cases) {
        TIEBitmap bmp = test::MakePattern(2, 2);
        const ImageIOResult r = ReadImage(c.path, bmp);
        EXPECT_FALSE(r) << c.path;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.path << ": " << r.reason;
        EXPECT_TRUE(bmp.IsEmpty()) << c.path;
    }
}

TEST(ImageRead, ContentWinsOverAMisleadingExtension)
{
    TempDir dir;
    const TIEBitmap pattern = test::MakePattern(6, 4);
    ASSERT_TRUE(WriteImage(dir.file("real.png"), pattern));
    std::filesystem::rename(dir.file("real.png"), dir.file("renamed.jpg"));
    TIEBitmap bmp;
    ASSERT_TRUE(ReadImage(dir.file("renamed.jpg"), bmp));
    EXPECT_EQ(test::DifferentPixels(pattern, bmp), 0);
}

TEST(ImageRead, FormatsWithoutSignatureReadFromMemoryByTheirFormat)
{
    TempDir dir;
    const TIEBitmap pattern = test::MakePattern(6, 4);
    ASSERT_TRUE(WriteImage(dir.file("a.tga"), pattern));
    const std::vector<uint8_t> tga = test::ReadBytes(dir.file("a.tga"));
    TIEBitmap bmp;
    ASSERT_TRUE(ReadImageFromMemory(tga.data(), tga.size(), ImageFormat::Tga, bmp));
    EXPECT_EQ(test::DifferentPixels(pattern, bmp), 0);
}

TEST(ImageRead, QtFormatsAreRefusedAboveThePixelLimitAtOnce)
{
    // A GIF whose screen and only image declare 65535 x 65535 pixels.
    const std::vector<uint8_t> gif = { 'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,
        0, ',', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 8, 2, 0x4C, 0x01, 0, ';' };
    TIEBitmap bmp;
    const auto start = std::chrono::steady_clock::now();
    const ImageIOResult r = ReadImageFromMemory(gif.data(), gif.size(), ImageFormat::Gif, bmp);
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r);
    EXPECT_TRUE(bmp.IsEmpty());
    EXPECT_LT(seconds, 0.5);
}

// Through Qt's plugins: an ICNS file whose table of contents or icon block declares more than
// the file holds is refused before Qt's reader sizes a buffer by it, a Targa file declaring more
// than the pixel limit or more pixels than it holds before Qt's reader allocates and walks them,
// and formats this program does not read through Qt are refused even when a plugin would claim
// them.
TEST(ImageRead, QtPathRefusesOverlongIconsAndFormatsItDoesNotRead)
{
    auto be32 = [](uint32_t v) {
        return std::vector<uint8_t> { uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8),
            uint8_t(v) };
    };
    auto icns = [&](std::vector<std::pair<const char*, uint32_t>> blocks) {
        std::vector<uint8_t> out = { 'i', 'c', 'n', 's', 0, 0, 0, 0 };
        for (const auto& [type, length] : blocks) {
            out.insert(out.end(), type, type + 4);
            const auto l = be32(length);
            out.insert(out.end(), l.begin(), l.end());
        }
        out.resize(out.size() + 40, 0x11);
        const auto total = be32(uint32_t(out.size()));
        std::copy(total.begin(), total.end(), out.begin() + 4);
        return out;
    };
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
    const struct {
        std::vector<uint8_t> file;
        ImageFormat announced;
        const char* reason;
    } cases[] = {
        { icns({ { "TOC ", 16 }, { "icp4", 1u << 30 } }), ImageFormat::Unknown,
            "table of contents declares an icon of 1073741824 bytes" },
        { icns({ { "ic07", 0x7FFFFFF0u } }), ImageFormat::Tiff,
            "an icon block declares 2147483632 bytes" },
        { { 'i', 'c', 'n', 's', 0, 0, 0 }, ImageFormat::Unknown,
            "the file ends inside its header" },
        // Targa: 6149 x 16416 pixels declared in a 21-byte file (found by fuzzing: Qt read it
        // pixel by pixel for seconds), 65535 x 65535 pixels, and a small picture cut short.
        { { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x18, 0x20, 0x40, 24, 0x20, 1, 2, 3 },
            ImageFormat::Tga, "truncated pixel data" },
        { { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 24, 0x20, 1, 2, 3 },
            ImageFormat::Tga, "the image is too large (65535 x 65535 pixels" },
        { { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 10, 0, 24, 0x20, 1, 2, 3 }, ImageFormat::Tga,
            "truncated pixel data" },
        { std::vector<uint8_t>(svg.begin(), svg.end()), ImageFormat::Tiff,
            "cannot read svg files" },
    };
    for (const auto& c : cases) {
        const test::LimitedRun run = test::RunWithMemoryLimit(size_t(512) << 20, [&] {
            TIEBitmap bmp;
            const ImageIOResult r
                = ReadImageFromMemory(c.file.data(), c.file.size(), c.announced, bmp);
            return r ? std::string("read") : r.reason;
        });
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        if (run.largestAllocation >= 0) {
            EXPECT_LT(run.largestAllocation, 64 << 20) << c.reason;
        }
    }
}

} // namespace
} // namespace borderlux
