/*
 * Builds PNG files in memory and checks the project's PNG reader and writer against them. makePng
 * uses libpng to write a picture of a given colour type, bit depth, interlacing and tRNS, taking
 * every sample from sampleAt. expectedAt derives from that same sampleAt what the reader must
 * return for each pixel, so the generator and the expectation share one formula. appendChunk and
 * handMadePng assemble raw chunks with their CRCs, so sizes and chunk lengths can be set by hand.
 * Reads of malformed files run under RunWithMemoryLimit, which checks that they are refused
 * without allocating what the file claims to need.
 */
#include "platform/image_io/image_io.h"
#include "tests/util/memory_watch.h"
#include "tests/util/test_util.h"

#include <chrono>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

namespace borderlux {
namespace {

using test::TempDir;

// One generated variant: interlaced selects Adam7 and trns adds a tRNS chunk.
struct PngCase {
    const char* name;
    int colourType;
    int depth;
    bool interlaced = false;
    bool trns = false;
};

// Samples per pixel. A palette pixel is one sample, its index. The default branch covers RGBA.
int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// The palette is capped at 20 entries: paletteSize gives 2 for depth 1, 4 for depth 2, 16 for
// depth 4 and 20 for depth 8.
constexpr int kPaletteLimit = 20;
int paletteSize(int depth)
{
    return std::min(kPaletteLimit, 1 << depth);
}

// The raw sample of channel c at (x, y), within the bit depth.
unsigned sampleAt(const PngCase& pc, int x, int y, int c)
{
    // max masks a sample to the depth: 15 for depth 4, 65535 for depth 16.
    const unsigned max = (1u << pc.depth) - 1;
    if (pc.colourType == PNG_COLOR_TYPE_PALETTE)
        return unsigned(x + 2 * y) % unsigned(paletteSize(pc.depth));
    // The multipliers spread values over the whole range. At depth 8, (1, 0) channel 0 gives 1237
    // & 255 = 213.
    return unsigned(x * 1237 + y * 571 + c * 997) & max;
}

// For indices 0 to 19 every component stays within a byte: the last entry is (29, 57, 228).
TRGB paletteEntry(int i)
{
    return { uint8_t(200 - i * 9), uint8_t(i * 3), uint8_t(i * 12) };
}
uint8_t paletteAlpha(int i)
{
    // Alpha for the first seven entries runs 0, 40, ... 240, so entry 0 is fully transparent.
    return uint8_t(i * 40);
} // tRNS covers the first 7 entries
// Grey files use the grey key and RGB files the red key; the RGB key's green and blue are copied
// from pixel (0, 0).
constexpr unsigned kTransparentGrey = 5, kTransparentRed = 7;

// Returns the encoded file, or an empty vector if libpng reports an error. The test asserts
// against the empty case.
std::vector<uint8_t> makePng(const PngCase& pc, int w, int h)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping here, so this is set before any call that can fail. Both
    // structs are freed before the empty return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // A capture-free lambda converts to the plain function pointer libpng needs; the output vector
    // travels as the io pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), pc.depth, pc.colourType,
        pc.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (pc.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[kPaletteLimit];
        const int entries = paletteSize(pc.depth);
        for (int i = 0; i < entries; ++i) {
            const TRGB e = paletteEntry(i);
            palette[i] = { e.r, e.g, e.b };
        }
        png_set_PLTE(png, info, palette, entries);
        if (pc.trns) {
            png_byte alpha[7];
            for (int i = 0; i < 7; ++i)
                alpha[i] = paletteAlpha(i);
            // Alpha is given only for entries that exist: with depth 1, min(7, 2) = 2.
            png_set_tRNS(png, info, alpha, std::min(7, entries), nullptr);
        }
    } else if (pc.trns) {
        // Both the grey and the RGB fields are filled, so one key serves either colour type.
        png_color_16 key {};
        key.gray = png_uint_16(kTransparentGrey);
        key.red = png_uint_16(kTransparentRed);
        key.green = png_uint_16(sampleAt(pc, 0, 0, 1));
        key.blue = png_uint_16(sampleAt(pc, 0, 0, 2));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = channelsOf(pc.colourType);
    // Bits per row rounded up to bytes: grey depth 1 at width 29 gives (29 + 7) / 8 = 4; RGBA 16
    // gives 29 * 4 * 2 = 232.
    const size_t rowBytes = (size_t(w) * size_t(channels) * size_t(pc.depth) + 7) / 8;
    // Rows start at zero because samples below 8 bits are ORed in.
    std::vector<std::vector<uint8_t>> rows(size_t(h), std::vector<uint8_t>(rowBytes, 0));
    for (int y = 0; y < h; ++y) {
        size_t bit = 0;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned v = sampleAt(pc, x, y, c);
                uint8_t* row = rows[size_t(y)].data();
                if (pc.depth == 16) {
                    // Sixteen-bit samples are stored high byte first.
                    row[bit / 8] = uint8_t(v >> 8);
                    row[bit / 8 + 1] = uint8_t(v);
                } else {
                    // Smaller samples are packed from the high bit down. At depth 2 and bit 6 the
                    // shift is 8 - 2 - 6 = 0, the lowest two bits.
                    row[bit / 8] |= uint8_t(v << (8 - pc.depth - bit % 8));
                }
                bit += size_t(pc.depth);
            }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What the reader must give for a sample: 16 bits keep their high byte, fewer bits are scaled.
uint8_t to8(unsigned v, int depth)
{
    if (depth == 16)
        return uint8_t(v >> 8);
    return uint8_t(v * 255 / ((1u << depth) - 1));
}

struct Expected {
    TRGB colour;
    uint8_t alpha;
};

Expected expectedAt(const PngCase& pc, int x, int y)
{
    auto s = [&](int c) { return sampleAt(pc, x, y, c); };
    switch (pc.colourType) {
    case PNG_COLOR_TYPE_PALETTE: {
        const int i = int(s(0));
        return { paletteEntry(i),
            uint8_t(pc.trns && i < std::min(7, paletteSize(pc.depth)) ? paletteAlpha(i) : 255) };
    }
    case PNG_COLOR_TYPE_GRAY: {
        const uint8_t g = to8(s(0), pc.depth);
        return { { g, g, g }, uint8_t(pc.trns && s(0) == kTransparentGrey ? 0 : 255) };
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
        const uint8_t g = to8(s(0), pc.depth);
        return { { g, g, g }, to8(s(1), pc.depth) };
    }
    case PNG_COLOR_TYPE_RGB: {
        // An RGB pixel is transparent only if all three samples equal the key.
        const bool key = pc.trns && s(0) == kTransparentRed && s(1) == sampleAt(pc, 0, 0, 1)
            && s(2) == sampleAt(pc, 0, 0, 2);
        // The file's samples fill TRGB's braces last channel first, as in the RGBA branch below.
        return { { to8(s(2), pc.depth), to8(s(1), pc.depth), to8(s(0), pc.depth) },
            uint8_t(key ? 0 : 255) };
    }
    default:
        return { { to8(s(2), pc.depth), to8(s(1), pc.depth), to8(s(0), pc.depth) },
            to8(s(3), pc.depth) };
    }
}

TEST(PngRead, EveryColourTypeAndBitDepth)
{
    const PngCase cases[] = {
        { "grey 1", PNG_COLOR_TYPE_GRAY, 1 },
        { "grey 2", PNG_COLOR_TYPE_GRAY, 2 },
        { "grey 4", PNG_COLOR_TYPE_GRAY, 4 },
        { "grey 8", PNG_COLOR_TYPE_GRAY, 8 },
        { "grey 16", PNG_COLOR_TYPE_GRAY, 16 },
        { "grey 8 tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true },
        { "grey 4 tRNS", PNG_COLOR_TYPE_GRAY, 4, false, true },
        { "grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8 },
        { "grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16 },
        { "rgb 8", PNG_COLOR_TYPE_RGB, 8 },
        { "rgb 16", PNG_COLOR_TYPE_RGB, 16 },
        { "rgb 8 tRNS", PNG_COLOR_TYPE_RGB, 8, false, true },
        { "rgba 8", PNG_COLOR_TYPE_RGBA, 8 },
        { "rgba 16", PNG_COLOR_TYPE_RGBA, 16 },
        { "palette 1", PNG_COLOR_TYPE_PALETTE, 1 },
        { "palette 2", PNG_COLOR_TYPE_PALETTE, 2 },
        { "palette 4", PNG_COLOR_TYPE_PALETTE, 4 },
        { "palette 8", PNG_COLOR_TYPE_PALETTE, 8 },
        { "palette 8 tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true },
        { "interlaced grey 1", PNG_COLOR_TYPE_GRAY, 1, true },
        { "interlaced rgb 8", PNG_COLOR_TYPE_RGB, 8, true },
        { "interlaced rgba 16", PNG_COLOR_TYPE_RGBA, 16, true },
        { "interlaced palette 4 tRNS", PNG_COLOR_TYPE_PALETTE, 4, true, true },
    };
    // The odd sizes make rows of depths below 8 end mid-byte and leave Adam7 passes partly filled.
    const int w = 29, h = 13;
    for (const PngCase& pc : cases) {
        const std::vector<uint8_t> file = makePng(pc, w, h);
        ASSERT_FALSE(file.empty()) << pc.name;
        TIEBitmap bmp;
        const ImageIOResult r
            = ReadImageFromMemory(file.data(), file.size(), ImageFormat::Png, bmp);
        ASSERT_TRUE(r) << pc.name << ": " << r.reason;
        ASSERT_EQ(bmp.Width(), w) << pc.name;
        ASSERT_EQ(bmp.Height(), h) << pc.name;
        // Every variant, 16-bit and palette included, must come back as 24-bit RGB.
        ASSERT_EQ(bmp.PixelFormat(), ie24RGB) << pc.name;
        // An alpha plane is expected when the colour type has an alpha channel or a tRNS chunk was
        // written.
        const bool alpha = (pc.colourType & PNG_COLOR_MASK_ALPHA) || pc.trns;
        ASSERT_EQ(bmp.HasAlphaPlane(), alpha) << pc.name;
        bool opaque = true;
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Expected e = expectedAt(pc, x, y);
                // opaque ends true only if every expected alpha is 255; FullyOpaque() must agree
                // with it.
                opaque &= e.alpha == 255;
                wrong += !test::SameColour(bmp.ReadRGB(x, y), e.colour);
                if (alpha)
                    wrong += bmp.ExistingAlphaPlane()->Row(y)[x] != e.alpha;
            }
        EXPECT_EQ(wrong, 0) << pc.name;
        if (alpha) {
            EXPECT_EQ(bmp.ExistingAlphaPlane()->FullyOpaque(), opaque) << pc.name;
        }
    }
}

TEST(PngWrite, AlphaRoundTripsAndOpaquePicturesStayRgb)
{
    TempDir dir;
    TIEBitmap bmp = test::MakePattern(31, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 31; ++x)
            bmp.WriteAlpha(x, y, uint8_t(x * 8 + y)); // 0 at the corner, 255 reached
    ASSERT_TRUE(WriteImage(dir.file("a.png"), bmp));
    TIEBitmap back;
    ASSERT_TRUE(ReadImage(dir.file("a.png"), back));
    ASSERT_TRUE(back.HasAlphaPlane());
    EXPECT_FALSE(back.ExistingAlphaPlane()->FullyOpaque());
    EXPECT_EQ(test::DifferentPixels(bmp, back), 0);
    int wrongAlpha = 0;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 31; ++x)
            wrongAlpha += back.ReadAlpha(x, y) != uint8_t(x * 8 + y);
    EXPECT_EQ(wrongAlpha, 0);

    TIEBitmap opaque = test::MakePattern(5, 5);
    opaque.AlphaPlane(); // a plane of 255 only
    ASSERT_TRUE(WriteImage(dir.file("b.png"), opaque));
    const std::vector<uint8_t> bytes = test::ReadBytes(dir.file("b.png"));
    ASSERT_GT(bytes.size(), 26u);
    // Byte 25 is the IHDR colour type: 8 signature, 4 length, 4 type, 4 width, 4 height and 1
    // depth byte come before it.
    EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_RGB);
    ASSERT_TRUE(ReadImage(dir.file("b.png"), back));
    EXPECT_FALSE(back.HasAlphaPlane());
}

// Writes one chunk: big-endian length, type, data, then a CRC-32 over type and data but not the
// length.
void appendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    const uint32_t n = uint32_t(data.size());
    const uint8_t length[4] = { uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n) };
    out.insert(out.end(), length, length + 4);
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    const uint8_t c[4]
        = { uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc) };
    out.insert(out.end(), c, c + 4);
}

// An 8-bit RGB IHDR of any declared size over a fixed IDAT. Signature and IHDR take 33 bytes, the
// offset used later for "right after IHDR".
std::vector<uint8_t> handMadePng(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    appendChunk(out, "IHDR",
        { uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24),
            uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h), 8, 2, 0, 0, 0 });
    appendChunk(out, "IDAT", { 0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01 });
    appendChunk(out, "IEND", {});
    return out;
}

TEST(PngRead, HugeDeclaredSizeIsRefusedAtOnce)
{
    // 0x7FFFFFFF is the largest dimension PNG allows; both sides are far beyond the picture the
    // IDAT holds.
    for (uint32_t side : { 100000u, 0x7FFFFFFFu }) {
        const std::vector<uint8_t> file = handMadePng(side, side);
        TIEBitmap bmp;
        const auto start = std::chrono::steady_clock::now();
        const ImageIOResult r
            = ReadImageFromMemory(file.data(), file.size(), ImageFormat::Png, bmp);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(r) << side;
        EXPECT_TRUE(bmp.IsEmpty());
        // The time limit checks that refusal comes before any work or allocation in proportion to
        // the declared size.
        EXPECT_LT(seconds, 0.25) << side;
    }
}

// A 265-byte file (found by fuzzing) whose iTXt chunk declares 1.9 GB. Read with 512 MiB of
// address space, or with every allocation watched: refused with the chunk named, and nothing
// allocated beyond what a 4 x 1 picture needs.
TEST(PngRead, ChunkDeclaringMoreThanTheFileHoldsIsRefusedUnallocated)
{
    const std::vector<uint8_t> fixture
        = test::ReadBytes(BL_TEST_DATA_DIR "/png-itxt-declares-1.9GB.png");
    ASSERT_EQ(fixture.size(), 265u);
    // The same fault in other chunks ahead of the image data, and in an unknown chunk.
    auto withChunk = [](const char* type, uint32_t declared) {
        std::vector<uint8_t> out = handMadePng(1, 1);
        std::vector<uint8_t> chunk;
        appendChunk(chunk, type, std::vector<uint8_t>(40, 'a'));
        // Only the length field is overwritten. The CRC still matches the 40 bytes present, so the
        // declared size is the only fault.
        chunk[0] = uint8_t(declared >> 24);
        chunk[1] = uint8_t(declared >> 16);
        chunk[2] = uint8_t(declared >> 8);
        chunk[3] = uint8_t(declared);
        out.insert(out.begin() + 33, chunk.begin(), chunk.end()); // right after IHDR
        return out;
    };
    const struct {
        std::vector<uint8_t> file;
        const char* expected;
    } cases[] = {
        { fixture, "the iTXt chunk declares 1912602740 bytes" },
        { withChunk("zTXt", 0x7FFFFFF0u), "the zTXt chunk declares 2147483632 bytes" },
        { withChunk("iCCP", 600u << 20), "the iCCP chunk declares 629145600 bytes" },
        { withChunk("PLTE", 0xFFFFFFFFu), "the PLTE chunk declares 4294967295 bytes" },
        { withChunk("vpAg", 1u << 30), "the vpAg chunk declares 1073741824 bytes" },
    };
    for (const auto& c : cases) {
        const test::LimitedRun run = test::RunWithMemoryLimit(size_t(512) << 20, [&] {
            TIEBitmap bmp;
            const ImageIOResult r
                = ReadImageFromMemory(c.file.data(), c.file.size(), ImageFormat::Png, bmp);
            // A picture left in bmp is reported in the output, since a refused read must leave it
            // empty.
            return std::string(r ? "read" : "refused: " + r.reason)
                + (bmp.IsEmpty() ? "" : " (picture left)");
        });
        EXPECT_NE(run.output.find(std::string("refused: not a readable PNG file: ") + c.expected),
            std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("picture left"), std::string::npos) << run.output;
        if (run.largestAllocation >= 0) {
            // 256 KiB is far below every declared size, so any allocation in proportion to one
            // fails this.
            EXPECT_LT(run.largestAllocation, 256 << 10) << c.expected;
        }
    }
}

// Chunks the reader has no use for are skipped unread: large text and metadata, a profile, a
// zTXt that inflates to 64 MiB, a suggested palette and unknown chunks leave the pixels as they
// are and cost no allocation of their size.
TEST(PngRead, ChunksOutsideThePictureAreSkipped)
{
    const PngCase rgba { "rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8 };
    const std::vector<uint8_t> plain = makePng(rgba, 13, 9);
    TIEBitmap expected;
    ASSERT_TRUE(ReadImageFromMemory(plain.data(), plain.size(), ImageFormat::Png, expected));

    // 64 MiB of zeros compresses to a small chunk, so inflating it would cost far more than the
    // file size.
    std::vector<uint8_t> bomb(size_t(64) << 20, 0);
    uLongf packedSize = compressBound(uLong(bomb.size()));
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress2(packed.data(), &packedSize, bomb.data(), uLong(bomb.size()), 9), Z_OK);
    packed.resize(packedSize);
    // Keyword, its terminator and compression method 0, followed by the compressed stream.
    std::vector<uint8_t> ztxt = { 'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0 };
    ztxt.insert(ztxt.end(), packed.begin(), packed.end());
    // Keyword and terminator, then the compression flag, method, and empty language and
    // translated-keyword fields, followed by 3 MiB of text.
    std::vector<uint8_t> itxt = { 'X', 'M', 'L', 0, 0, 0, 0, 0 };
    itxt.resize(itxt.size() + (size_t(3) << 20), 'x');
    const std::vector<uint8_t> iccp = { 'p', 0, 0, 0x78, 0x9C, 0x01, 0x02, 0x03 };
    const std::vector<uint8_t> splt = { 's', 0, 8, 1, 2, 3, 4, 0, 5 };

    // The extra chunks go between IHDR and the rest of the plain file, so they come before the
    // image data.
    std::vector<uint8_t> file(plain.begin(), plain.begin() + 33); // signature and IHDR
    appendChunk(file, "zTXt", ztxt);
    appendChunk(file, "iTXt", itxt);
    appendChunk(file, "iCCP", iccp);
    appendChunk(file, "sPLT", splt);
    appendChunk(file, "eXIf", { 'M', 'M', 0, 42, 0, 0, 0, 8 });
    appendChunk(file, "prVt", {});
    appendChunk(file, "tEXt", {});
    file.insert(file.end(), plain.begin() + 33, plain.end());

    const test::LimitedRun run = test::RunWithMemoryLimit(size_t(512) << 20, [&] {
        TIEBitmap bmp;
        const ImageIOResult r
            = ReadImageFromMemory(file.data(), file.size(), ImageFormat::Png, bmp);
        if (!r)
            return "refused: " + r.reason;
        // Pixels, the presence of the alpha plane and one alpha sample must all match the plain
        // file.
        return std::string(test::DifferentPixels(bmp, expected) == 0 && bmp.HasAlphaPlane()
                    && bmp.ReadAlpha(5, 5) == expected.ReadAlpha(5, 5)
                ? "same"
                : "different");
    });
    EXPECT_EQ(run.output, "same");
    if (run.largestAllocation >= 0) {
        // 1 MiB is below both the 3 MiB iTXt and the 64 MiB the zTXt inflates to.
        EXPECT_LT(run.largestAllocation, 1 << 20);
    }
}

TEST(PngRead, DamagedFilesFail)
{
    const PngCase rgb { "rgb", PNG_COLOR_TYPE_RGB, 8 };
    const std::vector<uint8_t> good = makePng(rgb, 40, 40);
    std::vector<uint8_t> badCrc = good;
    // IEND takes the last 12 bytes and the IDAT CRC the 4 before them, so this byte lies 4 bytes
    // before that CRC.
    badCrc[good.size() - 20] ^= 0x55; // inside the image data
    // Four cases: a file ending after the header, a CRC mismatch, a zero width, and a bare
    // four-byte prefix of the signature.
    const std::vector<std::vector<uint8_t>> damaged = {
        std::vector<uint8_t>(good.begin(), good.begin() + 40), // ends after the header
        badCrc,
        handMadePng(0, 10),
        { 0x89, 'P', 'N', 'G' },
    };
    for (const auto& bytes : damaged) {
        TIEBitmap bmp;
        EXPECT_FALSE(ReadImageFromMemory(bytes.data(), bytes.size(), ImageFormat::Png, bmp));
        EXPECT_TRUE(bmp.IsEmpty());
    }
}

} // namespace
} // namespace borderlux
