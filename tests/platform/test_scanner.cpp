// The scanner: frames of every kind a scanner sends assembled into one colour picture, and
// scans through SANE's own test backend, configured in a private SANE_CONFIG_DIR.

#include "platform/scanner/scan_frames.h"
#include "platform/scanner/scanner.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace borderlux {
namespace {

using Band = ScanFrameFormat::Band;

// The colour a test picture has at (x, y): every channel different and naming the place.
TRGB Expected(int x, int y)
{
    return { uint8_t(x * 3 + y), uint8_t(x + y * 5), uint8_t(200 - x - y) };
}

uint8_t Channel(const TRGB& p, char c)
{
    return c == 'r' ? p.r : c == 'g' ? p.g : p.b;
}

// One frame of the picture W x H in `band` at `depth`, lines padded to bytesPerLine.
std::vector<uint8_t> FrameBytes(Band band, int depth, int w, int h, int bytesPerLine)
{
    std::vector<uint8_t> out(size_t(bytesPerLine) * h, 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* line = out.data() + size_t(y) * bytesPerLine;
        int i = 0; // sample index within the line
        auto put = [&](uint8_t v) {
            if (depth == 8) {
                line[i] = v;
            } else if (depth == 16) {
                const uint16_t s = uint16_t(v * 257);
                std::memcpy(line + 2 * i, &s, 2);
            } else {
                // 1 bit: set for 255 in a colour band, for black (0) in a grey frame.
                const bool bit = band == Band::Gray ? v == 0 : v == 255;
                if (bit)
                    line[i >> 3] |= uint8_t(0x80 >> (i & 7));
            }
            ++i;
        };
        for (int x = 0; x < w; ++x) {
            const TRGB p = Expected(x, y);
            const TRGB two = { uint8_t(p.b & 1 ? 255 : 0), uint8_t(p.g & 1 ? 255 : 0),
                uint8_t(p.r & 1 ? 255 : 0) };
            const TRGB& q = depth == 1 ? two : p;
            switch (band) {
            case Band::Gray:
                put(q.g);
                break;
            case Band::RGB:
                put(q.r), put(q.g), put(q.b);
                break;
            case Band::Red:
                put(q.r);
                break;
            case Band::Green:
                put(q.g);
                break;
            case Band::Blue:
                put(q.b);
                break;
            }
        }
    }
    return out;
}

TEST(ScanAssembler, BuildsTheColourPictureFromEveryKindOfFrame)
{
    struct Case {
        const char* what;
        std::vector<Band> frames;
        int depth;
        int padding; ///< extra bytes at the end of each line
        size_t piece; ///< bytes per Feed call; 0 = the whole frame at once
        bool unknownLength;
    } cases[] = {
        { "RGB 8", { Band::RGB }, 8, 0, 0, false },
        { "RGB 8 padded, one byte at a time", { Band::RGB }, 8, 3, 1, false },
        { "RGB 16 in pieces of 7", { Band::RGB }, 16, 0, 7, false },
        { "RGB 1", { Band::RGB }, 1, 0, 0, false },
        { "grey 8", { Band::Gray }, 8, 0, 5, false },
        { "grey 16", { Band::Gray }, 16, 2, 0, false },
        { "grey 1", { Band::Gray }, 1, 0, 0, false },
        { "three passes, blue first", { Band::Blue, Band::Red, Band::Green }, 8, 0, 11, false },
        { "hand-held, length unknown", { Band::RGB }, 8, 0, 13, true },
    };
    const int w = 13, h = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanAssembler assembler(1 << 20);
        for (Band band : c.frames) {
            const int channels = band == Band::RGB ? 3 : 1;
            const int bytes = c.depth == 1 ? (w * channels + 7) / 8 : w * channels * c.depth / 8;
            ScanFrameFormat f { band, c.depth, bytes + c.padding, w, c.unknownLength ? -1 : h };
            std::string error;
            ASSERT_TRUE(assembler.BeginFrame(f, error)) << error;
            const std::vector<uint8_t> data = FrameBytes(band, c.depth, w, h, f.bytesPerLine);
            const size_t piece = c.piece ? c.piece : data.size();
            for (size_t at = 0; at < data.size(); at += piece)
                ASSERT_TRUE(
                    assembler.Feed(data.data() + at, std::min(piece, data.size() - at), error));
            assembler.EndFrame();
        }
        const TIEBitmap picture = assembler.TakePicture();
        ASSERT_EQ(picture.Width(), w);
        ASSERT_EQ(picture.Height(), h);
        ASSERT_EQ(picture.PixelFormat(), ie24RGB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TRGB e = Expected(x, y);
                const TRGB got = picture.ReadRGB(x, y);
                for (char ch : { 'r', 'g', 'b' }) {
                    uint8_t want = Channel(e, ch);
                    if (c.frames.front() == Band::Gray)
                        want = e.g; // grey frames carry the green value here in all three
                    if (c.depth == 1)
                        want = (want & 1) ? 255 : 0;
                    ASSERT_EQ(Channel(got, ch), want) << "pixel " << x << "," << y << " " << ch;
                }
            }
    }
}

TEST(ScanAssembler, RefusesWhatItCannotTake)
{
    std::string error;
    {
        ScanAssembler a(1000);
        EXPECT_FALSE(a.BeginFrame({ Band::RGB, 4, 30, 10, 5 }, error)) << "4-bit samples";
        EXPECT_FALSE(a.BeginFrame({ Band::RGB, 8, 29, 10, 5 }, error)) << "lines too short";
        EXPECT_FALSE(a.BeginFrame({ Band::RGB, 8, 30, 10, 101 }, error)) << "above the limit";
        EXPECT_FALSE(a.BeginFrame({ Band::RGB, 8, 30, 0, 5 }, error)) << "no pixels";
    }
    {
        // A hand-held scan that never ends stops at the limit instead of taking all memory.
        ScanAssembler a(100);
        ASSERT_TRUE(a.BeginFrame({ Band::Gray, 8, 10, 10, -1 }, error));
        const std::vector<uint8_t> line(10, 7);
        bool refused = false;
        for (int i = 0; i < 20 && !refused; ++i)
            refused = !a.Feed(line.data(), line.size(), error);
        EXPECT_TRUE(refused);
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
    }
    {
        // Band frames must match the first one, and only band frames may follow.
        ScanAssembler a(1000);
        ASSERT_TRUE(a.BeginFrame({ Band::Red, 8, 10, 10, 5 }, error));
        a.EndFrame();
        EXPECT_FALSE(a.BeginFrame({ Band::Green, 8, 12, 12, 5 }, error));
        EXPECT_FALSE(a.BeginFrame({ Band::RGB, 8, 30, 10, 5 }, error));
        ScanAssembler b(1000);
        ASSERT_TRUE(b.BeginFrame({ Band::RGB, 8, 30, 10, 5 }, error));
        b.EndFrame();
        EXPECT_FALSE(b.BeginFrame({ Band::Red, 8, 10, 10, 5 }, error));
    }
    {
        // A frame that ends half way keeps its complete lines.
        ScanAssembler a(1000);
        ASSERT_TRUE(a.BeginFrame({ Band::Gray, 8, 4, 4, 10 }, error));
        const std::vector<uint8_t> data(4 * 3 + 2, 9);
        ASSERT_TRUE(a.Feed(data.data(), data.size(), error));
        const TIEBitmap picture = a.TakePicture();
        EXPECT_EQ(picture.Height(), 3);
    }
}

// SANE's test backend in a configuration folder of the test's own. SANE reads the folder's
// name once per process, so one folder serves every test; the backend's defaults are written
// in full, as its configuration file would give them, and `extra` lines override them.
class SaneTestBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bl-sane-XXXXXX").string();
        if (mkdtemp(tmpl.data()))
            s_dir = tmpl;
        setenv("SANE_CONFIG_DIR", s_dir.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }
    void SetUp() override { ASSERT_FALSE(s_dir.empty()); }

    void configure(const std::string& extra, const std::string& backends = "test\n")
    {
        std::ofstream(s_dir + "/dll.conf") << backends;
        std::ofstream(s_dir + "/test.conf")
            << "number_of_devices 2\nmode Gray\ndepth 8\nhand-scanner false\nthree-pass false\n"
               "three-pass-order RGB\nresolution_min 1.0\nresolution_max 1200.0\n"
               "resolution_quant 1.0\nresolution 50.0\ntest-picture \"Color pattern\"\n"
               "read-limit false\nread-delay false\nread-status-code \"Default\"\n"
               "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\n"
               "tl_y 0.0\nbr_x 80.0\nbr_y 100.0\n"
            << extra;
    }

    static std::string s_dir;
};

std::string SaneTestBackend::s_dir;

TEST_F(SaneTestBackend, ScansAColourPictureOfTheDevicesDefaultSize)
{
    // 80 x 100 mm at the default 50 pixels per inch: 80 / 25.4 x 50 = 157.5 and
    // 100 / 25.4 x 50 = 196.9 pixels, cut to whole pixels.
    struct Case {
        const char* what;
        const char* config;
        int width, height; ///< 0: any size (hand-held scans end where the backend likes)
        TRGB everywhere; ///< expected everywhere unless `pattern`
        bool pattern;
    } cases[] = {
        // The device starts in grey; the scan asks for colour: the pattern's colour bars.
        { "colour pattern", "", 157, 196, {}, true },
        { "16-bit white", "test-picture \"Solid white\"\ndepth 16\n", 157, 196, { 255, 255, 255 },
            false },
        { "1-bit white", "test-picture \"Solid white\"\ndepth 1\n", 157, 196, { 255, 255, 255 },
            false },
        { "three passes", "test-picture \"Solid white\"\nthree-pass true\nthree-pass-order GBR\n",
            157, 196, { 255, 255, 255 }, false },
        { "100 per inch", "test-picture \"Solid black\"\nresolution 100.0\nbr_x 50.0\nbr_y 30.0\n",
            196, 118, { 0, 0, 0 }, false },
        { "hand-held", "test-picture \"Solid white\"\nhand-scanner true\n", 0, 0, { 255, 255, 255 },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure(c.config);
        const std::unique_ptr<Scanner> scanner = CreateSaneScanner();
        int reports = 0;
        ScanResult r = scanner->Scan("", [&](double fraction) {
            EXPECT_LE(fraction, 1.0);
            ++reports;
            return true;
        });
        ASSERT_EQ(r.status, ScanResult::Status::Scanned) << r.message;
        EXPECT_GT(reports, 0);
        const TIEBitmap& p = r.picture;
        ASSERT_EQ(p.PixelFormat(), ie24RGB);
        EXPECT_FALSE(p.HasAlphaPlane());
        if (c.width) {
            EXPECT_EQ(p.Width(), c.width);
            EXPECT_EQ(p.Height(), c.height);
        } else {
            EXPECT_GT(p.Width(), 1);
            EXPECT_GT(p.Height(), 1);
        }
        if (c.pattern) {
            bool colour = false;
            for (int x = 0; x < p.Width() && !colour; ++x) {
                const TRGB q = p.ReadRGB(x, p.Height() / 2);
                colour = q.r != q.g || q.g != q.b;
            }
            EXPECT_TRUE(colour) << "a grey picture";
        } else {
            for (int y = 0; y < p.Height(); y += 7)
                for (int x = 0; x < p.Width(); x += 5) {
                    const TRGB q = p.ReadRGB(x, y);
                    ASSERT_TRUE(
                        q.r == c.everywhere.r && q.g == c.everywhere.g && q.b == c.everywhere.b)
                        << x << "," << y;
                }
        }
    }
}

TEST_F(SaneTestBackend, ListsDevicesAndScansTheNamedOne)
{
    configure("test-picture \"Solid white\"\n");
    const std::unique_ptr<Scanner> scanner = CreateSaneScanner();
    std::string error;
    const std::vector<ScannerDevice> devices = scanner->Devices(&error);
    ASSERT_EQ(devices.size(), 2u) << error;
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_EQ(devices[1].name, "test:1");
    EXPECT_EQ(devices[1].Caption(), devices[1].vendor + " " + devices[1].model + " (test:1)");
    EXPECT_EQ(scanner->Scan("test:1", {}).status, ScanResult::Status::Scanned);
    const ScanResult missing = scanner->Scan("test:7", {});
    EXPECT_NE(missing.status, ScanResult::Status::Scanned);
    EXPECT_NE(missing.message.find("test:7"), std::string::npos) << missing.message;
}

TEST_F(SaneTestBackend, NoDeviceErrorAndCancelComeBackWithoutAPicture)
{
    // The test backend makes its picture in a thread that sane_cancel ends by asynchronous
    // thread cancellation; ending it while it is inside the allocator leaves the allocator's
    // lock taken and the scan hangs for ever (about one run in forty here). Before a scan is
    // given up, the reader is given time to fill the pipe and wait in write(), where it can be
    // ended safely.
    const auto parkReader = [](double) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return true;
    };
    configure("", "");
    {
        const std::unique_ptr<Scanner> scanner = CreateSaneScanner();
        EXPECT_TRUE(scanner->Devices().empty());
        const ScanResult r = scanner->Scan("", {});
        EXPECT_EQ(r.status, ScanResult::Status::NoDevice);
        EXPECT_EQ(r.message, "No scanner was found.");
        EXPECT_TRUE(r.picture.IsEmpty());
    }
    configure("read-status-code \"SANE_STATUS_JAMMED\"\n");
    {
        const std::unique_ptr<Scanner> scanner = CreateSaneScanner();
        const ScanResult r = scanner->Scan("", parkReader);
        EXPECT_EQ(r.status, ScanResult::Status::Failed);
        EXPECT_NE(r.message.find("jammed"), std::string::npos) << r.message;
        EXPECT_TRUE(r.picture.IsEmpty());
    }
    configure("read-limit true\nread-limit-size 100\n");
    {
        const std::unique_ptr<Scanner> scanner = CreateSaneScanner();
        int reports = 0;
        const ScanResult r = scanner->Scan("", [&](double done) {
            if (++reports < 3)
                return true;
            return parkReader(done) && false;
        });
        EXPECT_EQ(r.status, ScanResult::Status::Cancelled);
        EXPECT_EQ(reports, 3);
        EXPECT_TRUE(r.picture.IsEmpty());
        // The device is free again for the next scan.
        EXPECT_EQ(scanner->Scan("", {}).status, ScanResult::Status::Scanned);
    }
}

} // namespace
} // namespace borderlux
