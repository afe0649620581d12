/*
 * Checks how image_io maps file names to formats. LowerExtension takes a path's lowercase
 * extension. FormatForExtension, IsAcceptedReadExtension and CanWriteExtension classify that
 * extension. WriteRefusal explains why a type cannot be written, and WriteImage must build its
 * failure reason from that same text.
 */
#include "platform/image_io/image_io.h"
#include "tests/util/test_util.h"

#include <gtest/gtest.h>

namespace borderlux {
namespace {

TEST(ImageExtensions, LowerExtensionLooksAtTheFileNameOnly)
{
    const struct {
        const char* path;
        const char* ext;
    } cases[] = {
        { "/photos/Beach.JPG", "jpg" },
        { "framed-beach.Jpeg", "jpeg" },
        { "/a.folder/file", "" },
        { "archive.tar.GZ", "gz" },
        { "trailing.", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LowerExtension(c.path), c.ext) << c.path;
}

// Lookups ignore case, as JPG, J2K, EPS and ALL show. Several extensions share a format, such as
// rle with Bmp and dcx with Pcx. Every Other case here is read only, PostScript and Pdf are write
// only, and unknown or empty extensions are neither.
TEST(ImageExtensions, ReadAcceptanceAndWritability)
{
    const struct {
        const char* ext;
        ImageFormat format;
        bool readable;
        bool writable;
    } cases[] = {
        { "jpg", ImageFormat::Jpeg, true, true },
        { "JPG", ImageFormat::Jpeg, true, true },
        { "jif", ImageFormat::Jpeg, true, true },
        { "png", ImageFormat::Png, true, true },
        { "bmp", ImageFormat::Bmp, true, true },
        { "rle", ImageFormat::Bmp, true, true },
        { "pxm", ImageFormat::Pnm, true, true },
        { "pbm", ImageFormat::Pnm, true, true },
        { "tif", ImageFormat::Tiff, true, true },
        { "gif", ImageFormat::Gif, true, true },
        { "pcx", ImageFormat::Pcx, true, true },
        { "dcx", ImageFormat::Pcx, true, true },
        { "jp2", ImageFormat::Jpeg2000, true, true },
        { "J2K", ImageFormat::Jpeg2000, true, true },
        { "jpc", ImageFormat::Jpeg2000, true, true },
        { "j2c", ImageFormat::Jpeg2000, true, true },
        { "tga", ImageFormat::Tga, true, true },
        { "ico", ImageFormat::Ico, true, true },
        { "wbmp", ImageFormat::Wbmp, true, true },
        { "cur", ImageFormat::Ico, true, false }, // cursors are read only
        { "dcm", ImageFormat::Other, true, false }, // DICOM
        { "nef", ImageFormat::Other, true, false }, // camera raw
        { "wmf", ImageFormat::Other, true, false },
        { "psd", ImageFormat::Psd, true, true },
        { "iev", ImageFormat::Other, true, false },
        { "lyr", ImageFormat::Other, true, false },
        { "ALL", ImageFormat::Other, true, false },
        { "ps", ImageFormat::PostScript, false, true },
        { "EPS", ImageFormat::PostScript, false, true },
        { "pdf", ImageFormat::Pdf, false, true },
        { "txt", ImageFormat::Unknown, false, false },
        { "", ImageFormat::Unknown, false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatForExtension(c.ext), c.format) << c.ext;
        EXPECT_EQ(IsAcceptedReadExtension(c.ext), c.readable) << c.ext;
        EXPECT_EQ(CanWriteExtension(c.ext), c.writable) << c.ext;
    }
}

// WriteRefusal is empty for writable types and a reason otherwise. Cases match only part of the
// reason, so the rest of the wording can change; LYR and NEF show the lookup ignores case.
TEST(ImageExtensions, RefusedWritesSayWhy)
{
    const struct {
        const char* ext;
        const char* says; // a part of the reason; nullptr: no reason, the type is written
    } cases[] = {
        { "png", nullptr },
        { "dcx", nullptr },
        { "iev",
            "the vector, layer and combined picture files (.iev, .lyr, .all) have no "
            "public description; choose another type, such as .png or .jpg" },
        { "LYR", "the vector, layer and combined picture files" },
        { "all", "no public description" },
        { "cur", ".cur files can only be read" },
        { "NEF", ".nef files can only be read" },
        { "xyz", "unknown file type .xyz" },
        { "", "the file name has no extension" },
    };
    for (const auto& c : cases) {
        const std::string reason = WriteRefusal(c.ext);
        if (!c.says)
            EXPECT_EQ(reason, "") << c.ext;
        else
            EXPECT_NE(reason.find(c.says), std::string::npos) << c.ext << ": " << reason;
    }
    // The writer gives the same reason after the type it refuses.
    test::TempDir dir;
    // The write must fail with the prefix followed by the exact WriteRefusal text, so the writer
    // and WriteRefusal cannot give different reasons.
    const ImageIOResult r = WriteImage(dir.file("layers.lyr"), test::MakePattern(2, 2));
    EXPECT_FALSE(r);
    EXPECT_EQ(r.reason, "cannot write .lyr files: " + WriteRefusal("lyr"));
}

} // namespace
} // namespace borderlux
