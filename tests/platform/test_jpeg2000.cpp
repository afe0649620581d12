// The JPEG 2000 reader on files made here with OpenJPEG's encoder, one per kind of component
// layout the reader converts, plus reduced decoding for thumbnails, the size limit and damaged
// files. Round trips of our own writer are in test_write.cpp.

#include "platform/image_io/image_io.h"
#include "tests/util/test_util.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <openjpeg.h>

namespace borderlux {
namespace {

using Bytes = std::vector<uint8_t>;

struct Component {
    uint32_t prec = 8;
    bool sgnd = false;
    uint32_t sub = 1; ///< sampled every sub pixels across and down
    bool alpha = false;
};

struct Output {
    Bytes bytes;
    size_t pos = 0;
};

OPJ_SIZE_T writeOut(void* buffer, OPJ_SIZE_T n, void* user)
{
    auto* out = static_cast<Output*>(user);
    if (out->pos + n > out->bytes.size())
        out->bytes.resize(out->pos + n);
    std::memcpy(out->bytes.data() + out->pos, buffer, n);
    out->pos += n;
    return n;
}
OPJ_OFF_T skipOut(OPJ_OFF_T n, void* user)
{
    auto* out = static_cast<Output*>(user);
    out->pos += size_t(n);
    if (out->pos > out->bytes.size())
        out->bytes.resize(out->pos);
    return n;
}
OPJ_BOOL seekOut(OPJ_OFF_T to, void* user)
{
    auto* out = static_cast<Output*>(user);
    out->pos = size_t(to);
    if (out->pos > out->bytes.size())
        out->bytes.resize(out->pos);
    return OPJ_TRUE;
}

// A lossless file of w x h whose component c holds sample(c, x, y) at its own sample grid.
Bytes Encode(bool jp2, int w, int h, const std::vector<Component>& comps, OPJ_COLOR_SPACE space,
    const std::function<int(int c, int x, int y)>& sample)
{
    std::vector<opj_image_cmptparm_t> params(comps.size());
    for (size_t c = 0; c < comps.size(); ++c) {
        std::memset(&params[c], 0, sizeof params[c]);
        params[c].dx = params[c].dy = comps[c].sub;
        params[c].w = uint32_t((w + int(comps[c].sub) - 1) / int(comps[c].sub));
        params[c].h = uint32_t((h + int(comps[c].sub) - 1) / int(comps[c].sub));
        params[c].prec = comps[c].prec;
        params[c].sgnd = comps[c].sgnd;
    }
    opj_image_t* image = opj_image_create(uint32_t(comps.size()), params.data(), space);
    image->x1 = uint32_t(w);
    image->y1 = uint32_t(h);
    for (size_t c = 0; c < comps.size(); ++c) {
        opj_image_comp_t& comp = image->comps[c];
        comp.alpha = comps[c].alpha ? 1 : 0;
        for (uint32_t y = 0; y < comp.h; ++y)
            for (uint32_t x = 0; x < comp.w; ++x)
                comp.data[y * comp.w + x] = sample(int(c), int(x), int(y));
    }
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    p.tcp_numlayers = 1;
    p.tcp_rates[0] = 0;
    p.cp_disto_alloc = 1;
    p.numresolution = 1;
    while (p.numresolution < 4 && (std::min(w, h) >> p.numresolution) > 0)
        ++p.numresolution;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    EXPECT_TRUE(opj_setup_encoder(codec, &p, image));
    Output out;
    opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
    opj_stream_set_write_function(stream, writeOut);
    opj_stream_set_skip_function(stream, skipOut);
    opj_stream_set_seek_function(stream, seekOut);
    opj_stream_set_user_data(stream, &out, nullptr);
    EXPECT_TRUE(opj_start_compress(codec, image, stream));
    EXPECT_TRUE(opj_encode(codec, stream));
    EXPECT_TRUE(opj_end_compress(codec, stream));
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return out.bytes;
}

// A byte of the expected picture: red, green, blue and alpha of pixel (x, y).
struct Rgba {
    int r, g, b, a;
};

TEST(Jpeg2000Read, ComponentLayoutsBecomeRgbAndAlpha)
{
    const int w = 13, h = 9;
    auto clamp = [](double v) { return int(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); };
    const struct Case {
        const char* name;
        bool jp2;
        std::vector<Component> comps;
        OPJ_COLOR_SPACE space;
        std::function<int(int c, int x, int y)> sample;
        std::function<Rgba(int x, int y)> expected;
    } cases[] = {
        { "grey, 8 bits", false, { {} }, OPJ_CLRSPC_GRAY,
            [](int, int x, int y) { return (x * 19 + y * 7) & 255; },
            [](int x, int y) {
                const int v = (x * 19 + y * 7) & 255;
                return Rgba { v, v, v, 255 };
            } },
        { "grey, 4 bits: 15 is white", false, { { 4 } }, OPJ_CLRSPC_GRAY,
            [](int, int x, int y) { return (x + y) % 16; },
            [](int x, int y) {
                const int v = (x + y) % 16 * 17;
                return Rgba { v, v, v, 255 };
            } },
        { "grey and alpha by channel definition", true, { {}, { 8, false, 1, true } },
            OPJ_CLRSPC_GRAY, [](int c, int x, int y) { return c == 0 ? x * 10 : y * 25; },
            [](int x, int y) {
                return Rgba { x * 10, x * 10, x * 10, y * 25 };
            } },
        { "RGB, 16 bits: the high byte", true, { { 16 }, { 16 }, { 16 } }, OPJ_CLRSPC_SRGB,
            [](int c, int x, int y) { return c * 5000 + x * 4500 + y * 13; },
            [](int x, int y) {
                auto hi = [&](int c) { return (c * 5000 + x * 4500 + y * 13) >> 8; };
                return Rgba { hi(0), hi(1), hi(2), 255 };
            } },
        { "RGB, signed: -128 is 0", false, { { 8, true }, { 8, true }, { 8, true } },
            OPJ_CLRSPC_SRGB, [](int c, int x, int y) { return x * 9 - 128 + c * y; },
            [](int x, int y) {
                return Rgba { x * 9, x * 9 + y, x * 9 + 2 * y, 255 };
            } },
        { "RGBA in a bare codestream: the fourth is alpha", false, { {}, {}, {}, {} },
            OPJ_CLRSPC_UNSPECIFIED, [](int c, int x, int y) { return (c + 1) * (x + y * w) & 255; },
            [](int x, int y) {
                const int i = x + y * w;
                return Rgba { i, 2 * i & 255, 3 * i & 255, 4 * i & 255 };
            } },
        // YCC with chroma on every second pixel both ways: each chroma sample covers 2 x 2.
        { "YCC 4:2:0 in JP2", true, { {}, { 8, false, 2 }, { 8, false, 2 } }, OPJ_CLRSPC_SYCC,
            [](int c, int x, int y) {
                return c == 0 ? 60 + 10 * x : c == 1 ? 128 : 128 + 9 * x + y;
            },
            [&](int x, int y) {
                const double luma = 60 + 10 * x, cr = 9 * (x / 2) + y / 2;
                return Rgba { clamp(luma + 1.402 * cr), clamp(luma - 0.714136 * cr), clamp(luma),
                    255 };
            } },
        { "YCC 4:2:0 in a bare codestream, told by its subsampling", false,
            { {}, { 8, false, 2 }, { 8, false, 2 } }, OPJ_CLRSPC_UNSPECIFIED,
            [](int c, int x, int) { return c == 0 ? 100
                                        : c == 1  ? 128 + 4 * x
                                                  : 128; },
            [&](int x, int) {
                const double cb = 4 * (x / 2);
                return Rgba { 100, clamp(100 - 0.344136 * cb), clamp(100 + 1.772 * cb), 255 };
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Encode(c.jp2, w, h, c.comps, c.space, c.sample);
        TIEBitmap bmp;
        const ImageIOResult r
            = ReadImageFromMemory(file.data(), file.size(), ImageFormat::Jpeg2000, bmp);
        ASSERT_TRUE(r) << r.reason;
        ASSERT_EQ(bmp.Width(), w);
        ASSERT_EQ(bmp.Height(), h);
        const bool alpha = c.expected(0, 0).a != 255 || c.expected(w - 1, h - 1).a != 255;
        ASSERT_EQ(bmp.HasAlphaPlane(), alpha);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba e = c.expected(x, y);
                const TRGB p = bmp.ReadRGB(x, y);
                ASSERT_EQ(p.r, e.r) << x << "," << y;
                ASSERT_EQ(p.g, e.g) << x << "," << y;
                ASSERT_EQ(p.b, e.b) << x << "," << y;
                if (alpha) {
                    ASSERT_EQ(bmp.ReadAlpha(x, y), e.a) << x << "," << y;
                }
            }
    }
}

TEST(Jpeg2000Read, CmykBecomesRgb)
{
    // OpenJPEG writes no CMYK colour box, so the sRGB one of a four-component JP2 is turned
    // into CMYK (enumerated colour space 16 -> 12) by hand.
    Bytes file = Encode(true, 4, 2, { {}, {}, {}, {} }, OPJ_CLRSPC_SRGB, [](int c, int x, int) {
        return c == 3 ? 51 * x : c == 0 ? 255 : 0;
    });
    const Bytes colr = { 'c', 'o', 'l', 'r', 1, 0, 0, 0, 0, 0, 16 };
    auto at = std::search(file.begin(), file.end(), colr.begin(), colr.end());
    ASSERT_NE(at, file.end());
    at[10] = 12;
    TIEBitmap bmp;
    const ImageIOResult r
        = ReadImageFromMemory(file.data(), file.size(), ImageFormat::Jpeg2000, bmp);
    ASSERT_TRUE(r) << r.reason;
    EXPECT_FALSE(bmp.HasAlphaPlane());
    for (int x = 0; x < 4; ++x) {
        // Full cyan, no magenta or yellow, black 51 x: red 0, green and blue 255 - 51 x.
        const TRGB p = bmp.ReadRGB(x, 0);
        EXPECT_EQ(p.r, 0) << x;
        EXPECT_EQ(p.g, 255 - 51 * x) << x;
        EXPECT_EQ(p.b, 255 - 51 * x) << x;
    }
}

TEST(Jpeg2000Read, ThumbnailsSkipResolutionLevels)
{
    // 256 x 192 with 4 levels: halving twice still covers 60 x 45, a third time would not.
    const Bytes file
        = Encode(false, 256, 192, { {}, {}, {} }, OPJ_CLRSPC_SRGB, [](int c, int x, int y) {
              return c == 0 ? x : c == 1 ? y : 77;
          });
    const struct {
        int minW, minH, w, h;
    } cases[] = { { 60, 45, 64, 48 }, { 65, 10, 128, 96 }, { 1, 1, 32, 24 }, { 0, 0, 256, 192 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minW << "x" << c.minH);
        ReadOptions options;
        options.minWidth = c.minW;
        options.minHeight = c.minH;
        TIEBitmap bmp;
        const ImageIOResult r
            = ReadImageFromMemory(file.data(), file.size(), ImageFormat::Jpeg2000, bmp, options);
        ASSERT_TRUE(r) << r.reason;
        ASSERT_EQ(bmp.Width(), c.w);
        ASSERT_EQ(bmp.Height(), c.h);
        // Each pixel stands for a block of the full picture: red follows x, green y.
        const int scale = 256 / c.w;
        for (const auto& [x, y] :
            { std::pair { 0, 0 }, { c.w / 2, c.h / 3 }, { c.w - 1, c.h - 1 } }) {
            const TRGB p = bmp.ReadRGB(x, y);
            EXPECT_NEAR(p.r, x * scale + scale / 2, scale) << x;
            EXPECT_NEAR(p.g, y * scale + scale / 2, scale) << y;
            EXPECT_NEAR(p.b, 77, 1);
        }
    }
}

TEST(Jpeg2000Read, HostileHeadersAreRefusedBeforeDecoding)
{
    // The codestream's SIZ segment claims more than the file holds: sizes beyond the pixel
    // limit, tiles of a pixel each, thousands of components. OpenJPEG's own header reader would
    // spend kilobytes per tile and component on them, so they are refused before it runs.
    const struct {
        const char* name;
        uint32_t w, h, tileW, tileH, components;
        const char* says;
    } cases[] = {
        { "beyond the pixel limit", 100000, 100000, 100000, 100000, 1,
            "too large (100000 x 100000" },
        { "65025 tiles of one pixel", 255, 255, 1, 1, 1, "too many tiles" },
        { "4096 tiles of 4 x 4", 256, 256, 4, 4, 1, "too many tiles" },
        { "16384 components", 8, 8, 8, 8, 16384, "too many tiles or components" },
    };
    for (const bool jp2 : { false, true }) {
        const Bytes good
            = Encode(jp2, 8, 8, { {} }, OPJ_CLRSPC_GRAY, [](int, int x, int) { return x; });
        const Bytes soc = { 0xFF, 0x4F, 0xFF, 0x51 };
        const size_t siz
            = size_t(std::search(good.begin(), good.end(), soc.begin(), soc.end()) - good.begin());
        ASSERT_LT(siz, good.size());
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (jp2 ? " in JP2" : ""));
            // After the markers, length and capabilities: width, height, image offsets, tile
            // size, tile offsets as 32-bit big-endian numbers, then the component count.
            Bytes file = good;
            auto put32 = [&](size_t at, uint32_t v) {
                for (int i = 0; i < 4; ++i)
                    file[siz + at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
            };
            put32(8, c.w);
            put32(12, c.h);
            put32(24, c.tileW);
            put32(28, c.tileH);
            file[siz + 40] = uint8_t(c.components >> 8);
            file[siz + 41] = uint8_t(c.components);
            TIEBitmap bmp;
            const ImageIOResult r
                = ReadImageFromMemory(file.data(), file.size(), ImageFormat::Jpeg2000, bmp);
            ASSERT_FALSE(r);
            EXPECT_NE(r.reason.find(c.says), std::string::npos) << r.reason;
            EXPECT_TRUE(bmp.IsEmpty());
        }
    }
}

TEST(Jpeg2000Read, TruncatedAndDamagedFilesFailCleanly)
{
    TIEBitmap pattern = test::MakePattern(37, 23);
    test::TempDir dir;
    for (const char* name : { "a.jp2", "a.j2k" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteImage(dir.file(name), pattern));
        const Bytes good = test::ReadBytes(dir.file(name));
        // Cut anywhere: refused with a reason (the strict decoder takes no partial picture),
        // unless no more than the end marker is missing; never a crash.
        for (size_t n = 0; n < good.size(); n += 7) {
            TIEBitmap bmp;
            const ImageIOResult r = ReadImageFromMemory(good.data(), n, ImageFormat::Jpeg2000, bmp);
            if (n + 2 < good.size()) {
                EXPECT_FALSE(r) << n;
                EXPECT_FALSE(r.reason.empty()) << n;
                EXPECT_TRUE(bmp.IsEmpty()) << n;
            } else if (r) {
                EXPECT_EQ(test::DifferentPixels(pattern, bmp), 0);
            }
        }
        // Bytes overwritten: a picture of the declared size or a failure with a reason.
        for (size_t at = 0; at < good.size(); at += 3) {
            Bytes bad = good;
            bad[at] ^= 0xA5;
            TIEBitmap bmp;
            const ImageIOResult r
                = ReadImageFromMemory(bad.data(), bad.size(), ImageFormat::Jpeg2000, bmp);
            if (r) {
                EXPECT_GE(bmp.Width(), 1);
                EXPECT_GE(bmp.Height(), 1);
            } else {
                EXPECT_FALSE(r.reason.empty());
                EXPECT_TRUE(bmp.IsEmpty());
            }
        }
    }
}

TEST(Jpeg2000Write, TinyPicturesRoundTrip)
{
    // The writer uses fewer resolution levels than a level halving below one pixel would need.
    test::TempDir dir;
    for (const auto& [w, h] : { std::pair { 1, 1 }, { 2, 1 }, { 1, 7 }, { 33, 2 } }) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const TIEBitmap pattern = test::MakePattern(w, h);
        ASSERT_TRUE(WriteImage(dir.file("t.jp2"), pattern));
        TIEBitmap back;
        ASSERT_TRUE(ReadImage(dir.file("t.jp2"), back));
        ASSERT_EQ(back.Width(), w);
        ASSERT_EQ(back.Height(), h);
        EXPECT_EQ(test::DifferentPixels(pattern, back), 0);
    }
}

} // namespace
} // namespace borderlux
