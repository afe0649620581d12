/*
 * Checks the write side of image I/O. Bad input must leave nothing in the folder, and a failed
 * write must leave the old file as it was. A replaced file must keep its permission bits and be
 * written through a symbolic link, both with and without unnamed temporary files. Every writable
 * type must carry its signature and read back within its error bound. strayFiles shows leftover
 * names after each write, and ReadOnlyFolder forces the temporary file to fail and undoes that
 * when it goes out of scope.
 */
#include "platform/image_io/codecs.h"
#include "platform/image_io/image_io.h"
#include "tests/util/test_util.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace borderlux {
namespace {

using test::TempDir;

// Names in the folder other than the expected ones (for example temporary files left behind).
std::vector<std::string> strayFiles(const std::string& folder, const std::string& expected)
{
    std::vector<std::string> out;
    // Only the folder's own entries are listed, not subfolders' contents; subfolders are counted
    // as names too.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != expected)
            out.push_back(entry.path().filename().string());
    return out;
}

// Makes a folder refuse new files even to root (immutable flag), or by its mode for others.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path)
        : m_path(path)
    {
        // Root ignores mode bits, so for root the folder is made immutable instead; creating a
        // file then fails with EPERM rather than EACCES.
        if (geteuid() != 0) {
            m_ok = chmod(path.c_str(), 0555) == 0;
            return;
        }
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The current flags are read first so that setting the immutable bit keeps the folder's
        // other flags.
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            // m_ok stays false if the open or either ioctl fails, for example on file systems
            // without these flags; the test then skips.
            m_ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            close(fd);
    }
    ~ReadOnlyFolder()
    {
        // Nothing is undone unless the constructor succeeded.
        if (!m_ok)
            return;
        if (geteuid() != 0) {
            chmod(m_path.c_str(), 0755);
            return;
        }
        const int fd = open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // The folder must lose the immutable flag again, or TempDir could not remove it and
            // its files.
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            close(fd);
    }
    bool ok() const { return m_ok; }

private:
    std::string m_path;
    bool m_ok = false;
};

TEST(ImageWrite, NothingIsWrittenForAnEmptyPathRasterOrUnknownType)
{
    TempDir dir;
    TIEBitmap pattern = test::MakePattern(4, 4);
    TIEBitmap empty;
    EXPECT_FALSE(WriteImage("", pattern));
    const ImageIOResult noPixels = WriteImage(dir.file("a.png"), empty);
    EXPECT_FALSE(noPixels);
    EXPECT_FALSE(noPixels.reason.empty());
    // Each of these names is one WriteImage is expected to refuse, with a reason given.
    for (const char* name : { "a.xyz", "a.cur", "a.nef", "noextension" }) {
        const ImageIOResult r = WriteImage(dir.file(name), pattern);
        EXPECT_FALSE(r) << name;
        EXPECT_FALSE(r.reason.empty()) << name;
    }
    // An empty folder shows that no refused call left a partial or temporary file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ImageWrite, FailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    TempDir dir;
    const std::string target = dir.file("photo.jpg");
    const std::vector<uint8_t> old = { 'o', 'l', 'd', '\n' };
    test::WriteBytes(target, old);
    TIEBitmap pattern = test::MakePattern(300, 300);

    // The encoder refuses: an icon larger than 256 x 256.
    const std::string icon = dir.file("photo.ico");
    test::WriteBytes(icon, old);
    // At 300 x 300 the pattern is over the icon size limit, so the ICO encoder fails; the old
    // bytes must survive.
    const ImageIOResult tooBig = WriteImage(icon, pattern);
    EXPECT_FALSE(tooBig);
    EXPECT_EQ(test::ReadBytes(icon), old);

    {
        // The folder refuses the temporary file.
        ReadOnlyFolder readOnly(dir.path());
        // GTEST_SKIP returns from the test, but readOnly's destructor still runs and makes the
        // folder writable again.
        if (!readOnly.ok())
            GTEST_SKIP() << "cannot make a read-only folder here";
        const ImageIOResult r = WriteImage(target, pattern);
        EXPECT_FALSE(r);
        // The expected error text depends on which mechanism ReadOnlyFolder used: EPERM from the
        // immutable flag, EACCES from mode 0555.
        EXPECT_NE(r.reason.find(std::strerror(geteuid() == 0 ? EPERM : EACCES)), std::string::npos)
            << r.reason;
    }
    EXPECT_EQ(test::ReadBytes(target), old);
    const auto stray = strayFiles(dir.path(), "photo.jpg");
    // photo.ico was written by the test itself, so it is the only name other than the target that
    // may remain.
    EXPECT_EQ(stray, std::vector<std::string> { "photo.ico" });
}

TEST(ImageWrite, ReplacesTheTargetKeepingItsPermissions)
{
    TempDir dir;
    const std::string target = dir.file("photo.png");
    test::WriteBytes(target, { 1, 2, 3 });
    // 0640 is set by hand so the check below can tell kept bits apart from the ones a new file
    // would get.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    TIEBitmap pattern = test::MakePattern(8, 8);
    ASSERT_TRUE(WriteImage(target, pattern));
    struct stat st { };
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    TIEBitmap back;
    ASSERT_TRUE(ReadImage(target, back));
    EXPECT_EQ(test::DifferentPixels(pattern, back), 0);
    EXPECT_EQ(strayFiles(dir.path(), "photo.png"), std::vector<std::string> {});
}

// The unnamed temporary file (where the file system has them) and the named one, the way for
// file systems without: each creates, replaces keeping the permission bits, writes through a
// symbolic link, and leaves no other name in the folder.
TEST(ImageWrite, UnnamedAndNamedTemporaryFilesBothPublishWholeFiles)
{
    for (const bool unnamed : { true, false }) {
        // Each pass uses its own TempDir, so the two modes never see each other's files.
        imageio::SetUnnamedTemporaryFiles(unnamed);
        TempDir dir;
        // The widths differ by one so that reading the width back shows which of the two writes
        // ended up in the file.
        const TIEBitmap first = test::MakePattern(40, 30), second = test::MakePattern(41, 30);
        const std::string target = dir.file("photo.bmp");
        ASSERT_TRUE(WriteImage(target, first)) << unnamed;
        ASSERT_EQ(chmod(target.c_str(), 0604), 0);
        ASSERT_TRUE(WriteImage(target, second)) << unnamed;
        struct stat st { };
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0604u) << unnamed;
        TIEBitmap back;
        ASSERT_TRUE(ReadImage(target, back));
        EXPECT_EQ(back.Width(), 41);
        EXPECT_EQ(test::DifferentPixels(second, back), 0);

        // The link is relative; a write through it must change photo.bmp to width 40 and leave
        // link.bmp a symbolic link, not a regular file.
        ASSERT_EQ(symlink("photo.bmp", dir.file("link.bmp").c_str()), 0);
        ASSERT_TRUE(WriteImage(dir.file("link.bmp"), first)) << unnamed;
        ASSERT_TRUE(ReadImage(target, back));
        EXPECT_EQ(back.Width(), 40) << unnamed;
        std::error_code ec;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.bmp"), ec));
        std::filesystem::remove(dir.file("link.bmp"));
        EXPECT_EQ(strayFiles(dir.path(), "photo.bmp"), std::vector<std::string> {}) << unnamed;
    }
    // Sets the mode back to unnamed temporary files for the tests that follow.
    imageio::SetUnnamedTemporaryFiles(true);
}

// Every writable type gives a file that its reader takes back: exactly for the lossless ones,
// approximately for the lossy ones; the write-only types by their signature.
TEST(ImageWrite, EveryWritableTypeRoundTrips)
{
    using namespace std::string_view_literals;
    TempDir dir;
    const int w = 37, h = 23; // odd sizes exercise row padding
    TIEBitmap pattern = test::MakePattern(w, h);
    const struct {
        const char* ext;
        int maxError; // per channel, or for JPEG the mean; -1: not read back
        std::string_view signature; // with the NUL bytes some signatures hold
    } cases[] = {
        { "png", 0, "\x89PNG"sv },
        { "bmp", 0, "BM"sv },
        { "ppm", 0, "P6"sv },
        { "pxm", 0, "P6"sv },
        { "tga", 0, {} },
        { "pcx", 0, {} },
        { "dcx", 0, "\xB1\x68\xDE\x3A\x04\x10\0\0\0\0\0\0"sv }, // page 1 at 4100, then 0
        { "jp2", 0, "\0\0\0\x0CjP  \r\n\x87\n"sv },
        { "j2k", 0, "\xFF\x4F\xFF\x51"sv },
        { "jpc", 0, "\xFF\x4F\xFF\x51"sv },
        { "j2c", 0, "\xFF\x4F\xFF\x51"sv },
        { "psd", -1, "8BPS\0\x01"sv }, // read back by Pillow in the CLI's format test
        { "tif", 0, {} },
        { "gif", 26, "GIF8"sv },
        { "jpg", 12, "\xFF\xD8\xFF"sv },
        { "ico", 0, {} },
        { "ps", -1, "%!PS-Adobe-3.0\n"sv },
        { "eps", -1, "%!PS-Adobe-3.0 EPSF-3.0\n"sv },
        { "pdf", -1, "%PDF-"sv },
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(std::string("out.") + c.ext);
        const ImageIOResult written = WriteImage(path, pattern);
        ASSERT_TRUE(written) << c.ext << ": " << written.reason;
        const std::vector<uint8_t> bytes = test::ReadBytes(path);
        if (!c.signature.empty()) {
            // Only a prefix as long as the shorter of the two is compared, so a short file fails
            // the comparison instead of being read past its end.
            const size_t n = std::min(bytes.size(), c.signature.size());
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + ptrdiff_t(n)), c.signature)
                << c.ext;
        }
        // Types marked -1 are checked by their signature only.
        if (c.maxError < 0)
            continue;
        TIEBitmap back;
        const ImageIOResult read = ReadImage(path, back);
        ASSERT_TRUE(read) << c.ext << ": " << read.reason;
        ASSERT_EQ(back.Width(), w) << c.ext;
        ASSERT_EQ(back.Height(), h) << c.ext;
        int worst = 0;
        int64_t sum = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TRGB p = pattern.ReadRGB(x, y), q = back.ReadRGB(x, y);
                worst = std::max(
                    { worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b) });
                sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            }
        const bool lossyJpeg = std::string_view(c.ext) == "jpg";
        // For JPEG the mean over all channels is used. At 37 x 23 the sum is divided by 2553
        // samples and truncated, so a sum of 30000 gives 11. Every other type is bounded by its
        // single worst channel difference.
        EXPECT_LE(lossyJpeg ? int(sum / (3 * w * h)) : worst, c.maxError) << c.ext;
    }
}

TEST(ImageWrite, PostScriptBoundingBoxIsThePixelSize)
{
    TempDir dir;
    TIEBitmap pattern = test::MakePattern(37, 23);
    ASSERT_TRUE(WriteImage(dir.file("a.eps"), pattern));
    const std::vector<uint8_t> bytes = test::ReadBytes(dir.file("a.eps"));
    const std::string text(bytes.begin(), bytes.end());
    // The box is in points and equals the pixel size, one point per pixel: 37 x 23 gives "0 0 37
    // 23".
    EXPECT_NE(text.find("\n%%BoundingBox: 0 0 37 23\n"), std::string::npos);
    EXPECT_NE(text.find("colorimage"), std::string::npos);
    // Pixel (0, 0) first, as red, green, blue in hexadecimal.
    const TRGB p = test::PatternPixel(0, 0);
    // Six hex digits plus the terminating NUL.
    char hex[7];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", p.r, p.g, p.b);
    // The image data must start right after the colorimage line with pixel (0, 0).
    EXPECT_NE(text.find(std::string("colorimage\n") + hex), std::string::npos);
}

} // namespace
} // namespace borderlux
