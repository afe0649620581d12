// Writes the starting corpus of the fuzz targets: small files that cover each format's whole
// structure, made by our own writers, by libpng, libjpeg and libheif's encoders, by Qt's writers,
// or spelled out byte by byte. No outside sample file is used. Usage: fuzz_seeds FOLDER  (creates
// FOLDER/jpeg, png, bmp, pnm, pcx, jp2, heif and qt)
//
// The qt target reads its first byte as the format the file is announced as (see
// fuzz_reader.cpp), so each of its seeds starts with that byte.

#include "platform/image_io/image_io.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include <zlib.h>

using namespace borderlux;
using Bytes = std::vector<uint8_t>;

namespace {

std::filesystem::path g_root;
int g_failures = 0;

// Writes bytes to g_root/target/name, so the target subfolder must already exist; main creates all
// eight. Each maker signals failure by returning an empty vector, so an empty buffer is counted as
// a failure and no file is written, instead of leaving a zero-length seed behind.
void save(const std::string& target, const std::string& name, const Bytes& bytes)
{
    if (bytes.empty()) {
        std::fprintf(stderr, "fuzz_seeds: %s/%s came out empty\n", target.c_str(), name.c_str());
        ++g_failures;
        return;
    }
    // std::ofstream truncates an existing file, so running the tool again overwrites earlier seeds
    // of the same name.
    std::ofstream out(g_root / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes text(const std::string& s)
{
    // Copies every char of s as a byte, NULs included. Callers that need NUL separators build s as
    // std::string(pointer, length) so that those NULs are part of it.
    return Bytes(s.begin(), s.end());
}

// Overwrites two bytes that already exist at at and at+1, low byte first. operator[] does no
// bounds check, so b must already be long enough. For example, v = 0x1234 stores 0x34 then 0x12.
void put16le(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32le(Bytes& b, size_t at, uint32_t v)
{
    // Writes the low half first and then the high half, so 0x11223344 becomes 44 33 22 11.
    put16le(b, at, v & 0xFFFF);
    put16le(b, at + 2, v >> 16);
}
void append16le(Bytes& b, uint32_t v)
{
    // The append variants grow the vector instead of overwriting it. They are used for fields
    // whose position is simply the current end.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void append32le(Bytes& b, uint32_t v)
{
    append16le(b, v & 0xFFFF);
    append16le(b, v >> 16);
}
void append32be(Bytes& b, uint32_t v)
{
    // Puts the most significant byte first. This is the order PNG uses for chunk lengths and CRCs.
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

TIEBitmap pattern(int w, int h, bool alpha)
{
    // Builds a w by h 24-bit picture with red x*16, green y*16 and blue (x^y)*8. The uint8_t casts
    // wrap, so columns from 16 onward repeat red values, as in the 40-wide j2k picture.
    TIEBitmap bmp;
    bmp.Allocate(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            *bmp.PixelPtr(x, y) = { uint8_t(x * 16), uint8_t(y * 16), uint8_t((x ^ y) * 8) };
            // When alpha is set, each pixel also gets x*20+y through WriteAlpha, so alpha differs
            // between neighbouring pixels.
            if (alpha)
                bmp.WriteAlpha(x, y, uint8_t(x * 20 + y));
        }
    return bmp;
}

Bytes viaWriter(const TIEBitmap& bmp, const std::string& ext)
{
    // The program's own writer chooses the format from the extension, so the bytes pass through a
    // scratch file under g_root. Calls reuse one name per extension and must run one after
    // another.
    const std::string path = (g_root / ("scratch." + ext)).string();
    const ImageIOResult r = WriteImage(path, bmp);
    // A failed write is reported and counted, but the function still reads back whatever the
    // scratch file holds. If no file was written, the result is empty and save counts the seed as
    // well.
    if (!r) {
        std::fprintf(stderr, "fuzz_seeds: .%s: %s\n", ext.c_str(), r.reason.c_str());
        ++g_failures;
    }
    std::ifstream in(path, std::ios::binary);
    Bytes bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    // The scratch file is removed in every case, so no stray scratch files are left among the
    // seeds.
    std::filesystem::remove(path);
    return bytes;
}

// ---- PNG ----------------------------------------------------------------------------------

void appendChunk(Bytes& out, const char* type, const Bytes& data)
{
    // A PNG chunk is a big-endian length of the data alone, then the type, the data and a CRC.
    // start marks where the type begins, so the CRC covers exactly the type and the data. For
    // example, a 9-byte vpAg chunk adds 4+4+9+4 = 21 bytes.
    append32be(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    append32be(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

struct PngSpec {
    // colourType and depth go straight to png_set_IHDR. Callers initialise the struct by position
    // as {type, depth, interlaced, trns, allChunks}, so reordering these fields changes what every
    // call means.
    int colourType;
    int depth;
    bool interlaced = false;
    bool trns = false;
    bool allChunks = false;
};

// A 7 x 5 picture in the given layout; with allChunks every ancillary chunk libpng writes, the
// image data split over several IDAT chunks and text after them.
Bytes makePng(const PngSpec& spec)
{
    // Everything libpng writes is appended to out through the write callback installed below.
    Bytes out;
    // Warnings go to an empty lambda and are dropped. Errors keep libpng's default handler, which
    // longjmps to png_jmpbuf.
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, nullptr, nullptr, [](png_structp, png_const_charp) {});
    png_infop info = png_create_info_struct(png);
    // Any libpng error in the calls below returns here. The structs are freed and an empty vector
    // is returned, which save reports as a failed seed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The io pointer is &out, so the callback appends each block libpng hands it. The flush
    // callback is null because a vector has nothing to flush.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<Bytes*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    // An odd size of 7 by 5 means rows at depths below 8 end in a partly used byte. For example, 7
    // grey pixels at 2 bits are 14 bits, stored in 2 bytes.
    const int w = 7, h = 5;
    png_set_IHDR(png, info, w, h, spec.depth, spec.colourType,
        spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    // Gives the palette size: depth 1 gives 2 entries, 2 gives 4, and 4 and 8 both give 16. For
    // 8-bit palette rows it is also the modulus that keeps every index inside the palette.
    const int entries = std::min(16, 1 << spec.depth);
    if (spec.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        for (int i = 0; i < entries; ++i)
            palette[i] = { png_byte(i * 15), png_byte(255 - i * 9), png_byte(i * 40) };
        png_set_PLTE(png, info, palette, entries);
        if (spec.trns) {
            png_byte alpha[3] = { 0, 128, 200 };
            // Alpha values are given for at most the first three entries. A depth-1 palette has
            // only two entries, so only two alphas are passed.
            png_set_tRNS(png, info, alpha, std::min(3, entries), nullptr);
        }
    } else if (spec.trns) {
        // For grey and RGB files, tRNS is a single key colour instead of a list. A value of 1 is
        // valid at every depth, including 1-bit grey, whose only values are 0 and 1.
        png_color_16 key {};
        key.gray = key.red = key.green = key.blue = 1;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    std::vector<png_text> texts;
    if (spec.allChunks) {
        // gAMA and cHRM take libpng fixed-point values scaled by 100000. cHRM lists the white
        // point first, then red, green and blue.
        png_set_gAMA_fixed(png, info, 45455);
        png_set_cHRM_fixed(png, info, 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000);
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
        // A profile of a header and an empty tag table, in the colour space of the picture.
        png_byte profile[132] = { 0, 0, 0, 132 };
        std::memcpy(profile + 8, "\x02\x10\0\0mntr", 8);
        // The colour-space field follows the colour type's colour bit. Palette, RGB and RGBA files
        // get "RGB ", while grey and grey-alpha files get "GRAY".
        std::memcpy(profile + 16, (spec.colourType & PNG_COLOR_MASK_COLOR) ? "RGB " : "GRAY", 4);
        std::memcpy(profile + 20, "XYZ ", 4);
        std::memcpy(profile + 36, "acsp", 4);
        static const png_byte d50[12] = { 0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D };
        std::memcpy(profile + 68, d50, 12);
        png_set_iCCP(png, info, "seed profile", 0, profile, 132);
        png_color_8 sig {};
        // Significant bits are the depth capped at 8, so 16-bit files claim 8 and 4-bit files
        // claim 4. Alpha is set only for types that have an alpha channel.
        sig.red = sig.green = sig.blue = sig.gray = png_byte(std::min(spec.depth, 8));
        sig.alpha = (spec.colourType & PNG_COLOR_MASK_ALPHA) ? sig.red : 0;
        png_set_sBIT(png, info, &sig);
        png_color_16 background {};
        // index is what a palette file uses, and every palette here has at least two entries. Grey
        // and RGB files use the value 1 instead; green and blue stay 0.
        background.index = 1;
        background.gray = background.red = 1;
        png_set_bKGD(png, info, &background);
        if (spec.colourType == PNG_COLOR_TYPE_PALETTE) {
            // hIST needs one count per palette entry. The array holds 16, the most entries any
            // palette here has, and the only allChunks palette file is 8-bit with 16 entries.
            png_uint_16 histogram[16] = { 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3 };
            png_set_hIST(png, info, histogram);
        }
        png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
        // The offset has a negative y, so signed handling of oFFs is exercised.
        png_set_oFFs(png, info, 10, -20, PNG_OFFSET_PIXEL);
        char unitName[] = "m";
        char p0[] = "0", p1[] = "1.5";
        char* params[] = { p0, p1 };
        // A linear pCAL maps stored values 0 to 100 through two parameters, which are passed as
        // strings along with the unit name.
        png_set_pCAL(png, info, "calibration", 0, 100, PNG_EQUATION_LINEAR, 2, unitName, params);
        png_set_sCAL_s(png, info, PNG_SCALE_METER, "0.01", "0.02");
        png_time when {};
        when.year = 2024;
        when.month = 2;
        when.day = 29;
        when.hour = 23;
        when.minute = 59;
        // PNG's tIME allows second 60 for a leap second, so this value is legal but sits at the
        // edge of the range.
        when.second = 60;
        png_set_tIME(png, info, &when);
        // png_text and png_sPLT_t hold non-const char pointers, so the strings live in writable
        // static arrays. The arrays outlive the writing.
        static char key1[] = "Title", key2[] = "Comment", key3[] = "Description", lang[] = "en",
                    langKey[] = "Beschreibung", value1[] = "seed", value2[] = "zipped text zipped",
                    value3[] = "international text";
        // Three text forms are written: plain tEXt, compressed zTXt, and compressed iTXt with a
        // language tag and a translated keyword.
        texts.resize(3);
        texts[0] = {};
        texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[0].key = key1;
        texts[0].text = value1;
        texts[1] = {};
        texts[1].compression = PNG_TEXT_COMPRESSION_zTXt;
        texts[1].key = key2;
        texts[1].text = value2;
        texts[2] = {};
        texts[2].compression = PNG_ITXT_COMPRESSION_zTXt;
        texts[2].key = key3;
        texts[2].text = value3;
        texts[2].lang = lang;
        texts[2].lang_key = langKey;
        // These texts are set before png_write_info, so they are written ahead of the image data.
        // The text set at the end lands after it.
        png_set_text(png, info, texts.data(), 3);
        // Each sPLT entry is red, green, blue, alpha and frequency, with 8-bit samples as depth
        // says.
        png_sPLT_entry splt[2] = { { 1, 2, 3, 4, 5 }, { 6, 7, 8, 9, 10 } };
        png_sPLT_t suggested {};
        static char spltName[] = "suggested";
        suggested.name = spltName;
        suggested.depth = 8;
        suggested.entries = splt;
        suggested.nentries = 2;
        png_set_sPLT(png, info, &suggested, 1);
        static png_byte exif[] = { 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
            0, 6, 0, 0, 0, 0, 0, 0 };
        png_set_eXIf_1(png, info, sizeof exif, exif);
        png_set_compression_buffer_size(png, 16); // many small IDAT chunks
    }
    // Writes the signature, IHDR and every chunk set so far. This call must come after all the
    // setters above and before any rows are written.
    png_write_info(png, info);
    // Palette and grey files have one sample per pixel, grey-alpha has two, RGB three and RGBA
    // four.
    const int channels = spec.colourType == PNG_COLOR_TYPE_RGB ? 3
        : spec.colourType == PNG_COLOR_TYPE_RGB_ALPHA          ? 4
        : spec.colourType == PNG_COLOR_TYPE_GRAY_ALPHA         ? 2
                                                               : 1;
    // Bits per row are rounded up to whole bytes. For example, RGBA at 16 bits is 7*4*16 = 448
    // bits, or 56 bytes, and grey at 1 bit is 7 bits, or 1 byte.
    const size_t rowBytes = (size_t(w) * size_t(channels) * size_t(spec.depth) + 7) / 8;
    std::vector<Bytes> rows(h, Bytes(rowBytes));
    // 8-bit palette rows cycle through 0..entries-1. Packed palette rows at 1, 2 or 4 bits can
    // hold no index above 2^depth-1, which is exactly entries minus one, so any byte is valid for
    // them.
    for (int y = 0; y < h; ++y)
        for (size_t i = 0; i < rowBytes; ++i)
            rows[size_t(y)][i] = spec.colourType == PNG_COLOR_TYPE_PALETTE && spec.depth == 8
                ? uint8_t((i + size_t(y)) % size_t(entries))
                : uint8_t(i * 37 + size_t(y) * 91);
    std::vector<png_bytep> pointers;
    for (Bytes& r : rows)
        pointers.push_back(r.data());
    // png_write_image runs the Adam7 passes itself when the file is interlaced, so the same full
    // rows serve both layouts.
    png_write_image(png, pointers.data());
    // A text chunk set after the image data is written by png_write_end in the trailer, after the
    // IDAT chunks.
    if (spec.allChunks) {
        static char key[] = "Software", value[] = "after the image data";
        png_text after {};
        after.compression = PNG_TEXT_COMPRESSION_NONE;
        after.key = key;
        after.text = value;
        png_set_text(png, info, &after, 1);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The chunks of a PNG file as (type, data) pairs, and the file made from such a list.
std::vector<std::pair<std::string, Bytes>> chunksOf(const Bytes& png)
{
    std::vector<std::pair<std::string, Bytes>> chunks;
    // Starts after the 8-byte signature. Each step reads a 4-byte big-endian length, the type and
    // the data, and skips the CRC without checking it. Every declared length must fit in the
    // buffer, as it does in makePng's output.
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const size_t n = size_t(png[pos]) << 24 | size_t(png[pos + 1]) << 16
            | size_t(png[pos + 2]) << 8 | png[pos + 3];
        chunks.emplace_back(
            std::string(png.begin() + ptrdiff_t(pos + 4), png.begin() + ptrdiff_t(pos + 8)),
            Bytes(png.begin() + ptrdiff_t(pos + 8), png.begin() + ptrdiff_t(pos + 8 + n)));
        pos += 12 + n;
    }
    return chunks;
}
Bytes pngOf(const std::vector<std::pair<std::string, Bytes>>& chunks)
{
    // Writes a fresh signature and recomputes every chunk's CRC. An edited list therefore comes
    // out valid except for the edits themselves.
    Bytes out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    for (const auto& [type, data] : chunks)
        appendChunk(out, type.c_str(), data);
    return out;
}

void pngSeeds()
{
    // Each PNG colour type is listed with every bit depth the format permits for it.
    const struct {
        const char* name;
        int type;
        std::initializer_list<int> depths;
    } layouts[] = {
        { "grey", PNG_COLOR_TYPE_GRAY, { 1, 2, 4, 8, 16 } },
        { "rgb", PNG_COLOR_TYPE_RGB, { 8, 16 } },
        { "palette", PNG_COLOR_TYPE_PALETTE, { 1, 2, 4, 8 } },
        { "grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, { 8, 16 } },
        { "rgba", PNG_COLOR_TYPE_RGB_ALPHA, { 8, 16 } },
    };
    for (const auto& layout : layouts)
        for (const int depth : layout.depths) {
            // Each layout and depth gives a plain and an interlaced file, named for example
            // grey4.png and grey4_interlaced.png.
            const std::string base = std::string(layout.name) + std::to_string(depth);
            save("png", base + ".png", makePng({ layout.type, depth }));
            save("png", base + "_interlaced.png", makePng({ layout.type, depth, true }));
            // tRNS is written only for types without an alpha channel, since PNG does not allow it
            // alongside alpha.
            if (!(layout.type & PNG_COLOR_MASK_ALPHA))
                save("png", base + "_trns.png", makePng({ layout.type, depth, false, true }));
        }
    // Only the palette file also carries tRNS; the RGBA file gets every chunk and interlacing
    // instead.
    save("png", "palette8_every_chunk.png",
        makePng({ PNG_COLOR_TYPE_PALETTE, 8, false, true, true }));
    save("png", "rgba16_every_chunk_interlaced.png",
        makePng({ PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, true }));
    // The plain 8-bit RGB file is the base for the hand edits. Its chunk list starts with IHDR and
    // ends with IEND, and the inserts below rely on that.
    const Bytes rgb = makePng({ PNG_COLOR_TYPE_RGB, 8 });
    save("png", "writer_rgba.png", viaWriter(pattern(9, 5, true), "png"));

    // Hand-made chunk lists from the plain RGB file: zero-length and unknown chunks, an
    // over-long chunk like the one fuzzing found, an empty IDAT, a missing IEND.
    const auto chunks = chunksOf(rgb);
    // Inserts at index 1, right after IHDR, so the added chunk comes before the image data.
    auto withBefore = [&](const std::string& type, const Bytes& data) {
        auto c = chunks;
        c.insert(c.begin() + 1, { type, data });
        return pngOf(c);
    };
    // An immediately invoked lambda builds the list. The two inserts at index 1 leave prVt ahead
    // of tEXt, and the empty IDAT goes just before IEND.
    save("png", "zero_length_chunks.png", [&] {
        auto c = chunks;
        c.insert(c.begin() + 1, { "tEXt", {} });
        c.insert(c.begin() + 1, { "prVt", {} });
        c.insert(c.end() - 1, { "IDAT", {} });
        return pngOf(c);
    }());
    save("png", "unknown_chunks.png", withBefore("vpAg", Bytes(9, 1)));
    // In a PNG chunk type, an upper-case first letter marks a chunk as critical and a lower-case
    // one as ancillary. The two files therefore test the two kinds of unknown chunk.
    save("png", "unknown_critical_chunk.png", withBefore("CRIT", Bytes(4, 2)));
    // Builds the list from every chunk but the last, so IEND is left out.
    save("png", "no_iend.png", pngOf({ chunks.begin(), chunks.end() - 1 }));
    Bytes overlong = withBefore("iTXt", text("Licensing\0\0\0en\0\0some text"));
    // Offset 33 is the 8-byte signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC). It is therefore the high byte of the next chunk's length, and 0x72 there gives at
    // least 0x72 << 24 bytes.
    overlong[33] = 0x72; // the iTXt chunk now declares 1.9 GB
    save("png", "overlong_itxt.png", overlong);
    Bytes bigIdat = rgb;
    // The CRC covers only the type and the data, so it still matches in both files. Only the
    // length field is changed.
    bigIdat[33] = 0x7F; // the first IDAT declares 2 GiB
    save("png", "overlong_idat.png", bigIdat);
}

// ---- JPEG ---------------------------------------------------------------------------------

struct JpegSpec {
    // jpegSeeds sets these fields with C++20 designated initializers, which must follow the
    // declaration order. Reordering the fields breaks those calls. in is the layout of the
    // supplied samples and must agree with components; out is the colour space stored in the file.
    J_COLOR_SPACE in = JCS_RGB;
    J_COLOR_SPACE out = JCS_YCbCr;
    int components = 3;
    int hSampling = 2, vSampling = 2; // of the first component
    bool progressive = false;
    bool arithmetic = false;
    int restartRows = 0;
    unsigned restartMcus = 0;
    bool optimise = false;
    int w = 16, h = 16;
    int quality = 75;
};

struct JpegError {
    // pub must stay the first member. cinfo.err points at it, and error_exit casts that pointer
    // back to JpegError to reach jump.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

Bytes makeJpeg(const JpegSpec& spec)
{
    jpeg_compress_struct cinfo {};
    JpegError err {};
    cinfo.err = jpeg_std_error(&err.pub);
    // libjpeg's default error_exit ends the process. This one longjmps to the setjmp below
    // instead, so a failed seed is only counted.
    err.pub.error_exit
        = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    // jpeg_mem_dest allocates the output with malloc and reports its size here. The caller must
    // free it on both the success and the error path.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // All rows are packed back to back with w*components bytes each and no padding, filled with
    // arbitrary bytes.
    Bytes rows(size_t(spec.w) * size_t(spec.components) * size_t(spec.h));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t((i * 29) ^ (i >> 4));
    // Any libjpeg error after this point returns here. The compressor is destroyed, the buffer is
    // freed, and an empty vector is returned.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(spec.w);
    cinfo.image_height = JDIMENSION(spec.h);
    cinfo.input_components = spec.components;
    cinfo.in_color_space = spec.in;
    // jpeg_set_defaults reads in_color_space, so that field must be set first. jpeg_set_colorspace
    // then resets each component's sampling, so the factors for component 0 are set only after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, spec.out);
    // TRUE forces baseline quantisation tables, with every value limited to 8 bits.
    jpeg_set_quality(&cinfo, spec.quality, TRUE);
    cinfo.comp_info[0].h_samp_factor = spec.hSampling;
    cinfo.comp_info[0].v_samp_factor = spec.vSampling;
    // The progression script is built for the current component count, so this call must come
    // after the colour space is chosen.
    if (spec.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.arith_code = spec.arithmetic ? TRUE : FALSE;
    cinfo.optimize_coding = spec.optimise ? TRUE : FALSE;
    cinfo.restart_in_rows = spec.restartRows;
    cinfo.restart_interval = spec.restartMcus;
    // TRUE writes all tables, so the file can be decoded on its own.
    jpeg_start_compress(&cinfo, TRUE);
    const char comment[] = "seed";
    // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline, so
    // the COM segment has to be written here.
    jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment), 4);
    // One row is written per call. The row pointer is computed from next_scanline, which libjpeg
    // advances.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row
            = rows.data() + size_t(cinfo.next_scanline) * size_t(spec.w) * size_t(spec.components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The file with an APP1 segment (payload as given) right after SOI.
Bytes withApp1(const Bytes& jpeg, const Bytes& payload)
{
    // The APP1 length counts its own two bytes plus the payload and is stored big-endian. A
    // 20-byte payload, for example, gives 00 16.
    Bytes out = { 0xFF, 0xD8, 0xFF, 0xE1, uint8_t((payload.size() + 2) >> 8),
        uint8_t(payload.size() + 2) };
    out.insert(out.end(), payload.begin(), payload.end());
    // The input's first two bytes (its SOI) are skipped because a new SOI starts out. Nesting two
    // calls therefore puts the second payload first.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// An EXIF payload: "Exif\0\0", a TIFF header in either byte order and the IFD bytes given,
// which start at offset 8 of the TIFF header unless ifdOffset says otherwise.
Bytes exifPayload(bool little, const Bytes& ifd, uint32_t ifdOffset = 8)
{
    // The 6-byte "Exif\0\0" marker is built with an explicit length so that both NULs are kept.
    Bytes p = text(std::string("Exif\0\0", 6));
    if (little)
        p.insert(p.end(), { 'I', 'I', 42, 0 });
    else
        p.insert(p.end(), { 'M', 'M', 0, 42 });
    // The IFD offset is written in the header's byte order. The default 8 becomes 08 00 00 00 in
    // little-endian and 00 00 00 08 in big-endian, pointing just past the 8-byte TIFF header.
    for (int i = 0; i < 4; ++i)
        p.push_back(uint8_t(little ? ifdOffset >> (8 * i) : ifdOffset >> (24 - 8 * i)));
    p.insert(p.end(), ifd.begin(), ifd.end());
    return p;
}

void jpegSeeds()
{
    // All defaults: a 16 by 16 RGB picture stored as YCbCr, first component sampled 2 by 2,
    // quality 75.
    const Bytes baseline = makeJpeg({});
    save("jpeg", "baseline_420.jpg", baseline);
    save("jpeg", "baseline_444.jpg", makeJpeg({ .hSampling = 1, .vSampling = 1 }));
    // With 2 by 1 sampling, an MCU is 16 by 8 pixels. A 13 by 7 picture therefore fills only part
    // of one MCU.
    save("jpeg", "baseline_422_odd_size.jpg", makeJpeg({ .vSampling = 1, .w = 13, .h = 7 }));
    save("jpeg", "grey.jpg",
        makeJpeg({ .in = JCS_GRAYSCALE,
            .out = JCS_GRAYSCALE,
            .components = 1,
            .hSampling = 1,
            .vSampling = 1 }));
    save("jpeg", "progressive.jpg", makeJpeg({ .progressive = true }));
    save("jpeg", "arithmetic.jpg", makeJpeg({ .arithmetic = true }));
    save("jpeg", "progressive_arithmetic.jpg",
        makeJpeg({ .progressive = true, .arithmetic = true, .w = 24, .h = 9 }));
    // restartMcus sets the interval in MCUs, while restartRows sets it in MCU rows.
    save("jpeg", "restart_every_mcu.jpg", makeJpeg({ .restartMcus = 1, .w = 40, .h = 24 }));
    save("jpeg", "restart_every_row_optimised.jpg",
        makeJpeg({ .restartRows = 1, .optimise = true, .w = 40, .h = 24 }));
    save("jpeg", "cmyk.jpg",
        makeJpeg(
            { .in = JCS_CMYK, .out = JCS_CMYK, .components = 4, .hSampling = 1, .vSampling = 1 }));
    save("jpeg", "ycck.jpg", makeJpeg({ .in = JCS_CMYK, .out = JCS_YCCK, .components = 4 }));
    // This 97 by 65 file is kept because the truncated seed below is cut from it.
    const Bytes thumbnailSized = makeJpeg({ .w = 97, .h = 65, .quality = 30 });
    save("jpeg", "thumbnail_sized.jpg", thumbnailSized);
    save("jpeg", "writer_strip.jpg", viaWriter(pattern(13, 7, false), "jpg"));
    // Keeps the first three quarters of the file, so the end of the scan data and the EOI marker
    // are missing.
    save("jpeg", "truncated.jpg",
        Bytes(thumbnailSized.begin(),
            thumbnailSized.begin() + ptrdiff_t(thumbnailSized.size() * 3 / 4)));
    // 12-bit samples (extended sequential) and lossless frames, made by rewriting the frame
    // header of the baseline file; the entropy-coded data stays that of 8 bits.
    for (const auto& [name, marker, precision] : { std::tuple { "sof1_12bit.jpg", 0xC1, 12 },
             { "sof3_lossless.jpg", 0xC3, 8 }, { "sof2_12bit.jpg", 0xC2, 12 } }) {
        Bytes b = baseline;
        // Walks the marker segments from offset 2. Each segment is FF, a marker byte and a
        // big-endian length that counts itself, so the next marker sits at i + 2 + length. The
        // walk stops at a byte other than FF or once SOF0 is rewritten.
        for (size_t i = 2; i + 4 < b.size(); i += 2 + size_t(b[i + 2] << 8 | b[i + 3])) {
            if (b[i] != 0xFF)
                break;
            if (b[i + 1] == 0xC0) {
                b[i + 1] = uint8_t(marker);
                // b[i+4] is the sample-precision byte that follows the two length bytes of the
                // frame header.
                b[i + 4] = uint8_t(precision);
                break;
            }
        }
        save("jpeg", name, b);
    }

    // EXIF: orientation in either byte order and type, odd IFDs.
    const Bytes orientationLE = { 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0 };
    const Bytes orientationBE = { 0, 2, 0x01, 0x0F, 0, 2, 0, 0, 0, 4, 'M', 'a', 'k', 0, 0x01, 0x12,
        0, 4, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0 };
    save("jpeg", "exif_orientation_le.jpg", withApp1(baseline, exifPayload(true, orientationLE)));
    save("jpeg", "exif_orientation_be_long.jpg",
        withApp1(makeJpeg({ .w = 24, .h = 8 }), exifPayload(false, orientationBE)));
    save("jpeg", "exif_ifd_count_huge.jpg",
        withApp1(baseline, exifPayload(true, { 0xFF, 0xFF, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 3 })));
    // The offset points about 4 GB past the TIFF header, while the payload is only a few dozen
    // bytes.
    save("jpeg", "exif_ifd_offset_outside.jpg",
        withApp1(baseline, exifPayload(true, orientationLE, 0xFFFFFFF0u)));
    // At offset 2 of a big-endian TIFF header sit the bytes 0 and 42, which a reader takes as an
    // IFD of 42 entries.
    save("jpeg", "exif_ifd_offset_into_header.jpg",
        withApp1(baseline, exifPayload(false, orientationBE, 2)));
    save("jpeg", "exif_bad_type_and_value.jpg",
        withApp1(baseline,
            exifPayload(true,
                { 2, 0, 0x12, 0x01, 7, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 0,
                    0, 0, 0 })));
    // The 9 bytes are the EXIF marker plus only three of the eight TIFF header bytes.
    save("jpeg", "exif_short.jpg", withApp1(baseline, text(std::string("Exif\0\0II*", 9))));
    Bytes twoApp1 = withApp1(withApp1(baseline, exifPayload(true, orientationLE)),
        text("http://ns.example/xmp/1.0/\0<x/>"));
    save("jpeg", "two_app1_and_xmp.jpg", twoApp1);
    // An ICC profile segment and an Adobe segment ahead of the frame.
    Bytes icc = text(std::string("ICC_PROFILE\0\1\1", 14));
    icc.resize(icc.size() + 64, 0);
    // The segment length is built the same way as in withApp1: payload plus the two length bytes,
    // big-endian.
    Bytes withIcc
        = { 0xFF, 0xD8, 0xFF, 0xE2, uint8_t((icc.size() + 2) >> 8), uint8_t(icc.size() + 2) };
    withIcc.insert(withIcc.end(), icc.begin(), icc.end());
    withIcc.insert(withIcc.end(), baseline.begin() + 2, baseline.end());
    save("jpeg", "icc_segment.jpg", withIcc);
}

// ---- BMP ----------------------------------------------------------------------------------

struct BmpSpec {
    // A headerSize of 12 selects the OS/2 core layout with 16-bit dimensions. Any other size gets
    // 32-bit dimensions, and each later field is written only when headerSize reaches its offset.
    uint32_t headerSize = 40;
    int32_t w = 5, h = 3; // negative height: rows top-down
    int bpp = 24;
    uint32_t compression = 0;
    // The masks are red, green, blue and alpha, in that order.
    uint32_t masks[4] = {};
    bool masksAfterHeader = false; // the 12 or 16 bytes after a 40-byte header
    uint32_t paletteCount = 0; // entries written (clrUsed says the same unless clrUsed set)
    // A negative value means the colours-used field repeats paletteCount.
    int64_t clrUsed = -1;
    Bytes pixels; // empty: plain rows of a pattern
    Bytes profile; // v5: an embedded profile after the pixels
};

Bytes makeBmp(const BmpSpec& s)
{
    const bool core = s.headerSize == 12;
    // Starts with the 14-byte file header and a zeroed info header. Offsets count from the start
    // of the file, so info-header fields begin at 14.
    Bytes b(14 + s.headerSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32le(b, 14, s.headerSize);
    if (core) {
        put16le(b, 18, uint32_t(s.w));
        put16le(b, 20, uint32_t(s.h));
        put16le(b, 22, 1);
        put16le(b, 24, uint32_t(s.bpp));
    } else {
        put32le(b, 18, uint32_t(s.w));
        put32le(b, 22, uint32_t(s.h));
        put16le(b, 26, 1);
        put16le(b, 28, uint32_t(s.bpp));
        // Compression exists only from 20 header bytes on. A 16-byte header stops after the bit
        // count.
        if (s.headerSize >= 20)
            put32le(b, 30, s.compression);
        if (s.headerSize >= 40) {
            put32le(b, 38, 2835);
            put32le(b, 42, 2835);
            put32le(b, 46, uint32_t(s.clrUsed >= 0 ? s.clrUsed : s.paletteCount));
        }
        // A 52-byte header carries three masks inside the header, and 56 bytes or more carry all
        // four.
        for (int i = 0; i < 4; ++i)
            if (s.headerSize >= 56 || (s.headerSize >= 52 && i < 3))
                put32le(b, size_t(54 + 4 * i), s.masks[i]);
        if (s.headerSize >= 108)
            put32le(b, 70, s.profile.empty() ? 0x73524742 : 0x4D424544); // sRGB / embedded
        if (s.headerSize >= 124)
            put32le(b, 122, 4); // intent
    }
    // For compression 6, four masks are appended after a 40-byte header, otherwise three. They sit
    // before the palette, so the pixel offset written later accounts for them.
    if (s.masksAfterHeader)
        for (int i = 0; i < (s.compression == 6 ? 4 : 3); ++i)
            append32le(b, s.masks[i]);
    // Core palette entries are 3 bytes. Every other header gets 4-byte entries with a zero fourth
    // byte.
    for (uint32_t i = 0; i < s.paletteCount; ++i) {
        b.push_back(uint8_t(i * 37));
        b.push_back(uint8_t(255 - i * 11));
        b.push_back(uint8_t(i * 5));
        if (!core)
            b.push_back(0);
    }
    // The pixel offset is set only now, after the header, masks and palette are in place, so it
    // points at the first pixel byte.
    put32le(b, 10, uint32_t(b.size()));
    if (s.pixels.empty()) {
        // Rows are padded to a multiple of 4 bytes. For example, 5 pixels at 24 bits are 120 bits,
        // giving (120+31)/32*4 = 16 bytes, and at 1 bit they give 4 bytes.
        const size_t stride = (size_t(s.w) * size_t(s.bpp) + 31) / 32 * 4;
        const size_t rows = size_t(s.h < 0 ? -s.h : s.h);
        for (size_t i = 0; i < stride * rows; ++i)
            b.push_back(uint8_t(i * 13 + i / stride));
    } else {
        b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    }
    // The profile is appended after the pixels only with a 124-byte header. Its offset is stored
    // relative to the info header, hence the minus 14; with any smaller header the profile bytes
    // are dropped.
    if (!s.profile.empty() && s.headerSize >= 124) {
        put32le(b, 126, uint32_t(b.size() - 14)); // profile data, from the info header
        put32le(b, 130, uint32_t(s.profile.size()));
        b.insert(b.end(), s.profile.begin(), s.profile.end());
    }
    // The total file size is written last, once every part has been appended.
    put32le(b, 2, uint32_t(b.size()));
    return b;
}

void bmpSeeds()
{
    save("bmp", "writer_rgb24.bmp", viaWriter(pattern(5, 3, false), "bmp"));
    // OS/2 core files at each palette depth get the full 2^bpp entries; the 24-bit file gets none.
    for (const int bpp : { 1, 4, 8, 24 })
        save("bmp", "os2_core_" + std::to_string(bpp) + ".bmp",
            makeBmp({ .headerSize = 12, .bpp = bpp, .paletteCount = bpp <= 8 ? (1u << bpp) : 0 }));
    // A 16-byte header holds only dimensions, planes and bit count. A 64-byte header gets every
    // field written up to the 56-byte layout, with all masks zero.
    save("bmp", "os2_v2_short_header.bmp",
        makeBmp({ .headerSize = 16, .bpp = 8, .paletteCount = 9 }));
    save("bmp", "os2_v2_full_header.bmp",
        makeBmp({ .headerSize = 64, .bpp = 4, .paletteCount = 16 }));
    // Info-header palettes are capped at 20 entries: 2 at 1 bit, 16 at 4 bits, and 20 of the
    // possible 256 at 8 bits.
    for (const int bpp : { 1, 4, 8, 16, 24, 32 })
        save("bmp", "info_" + std::to_string(bpp) + ".bmp",
            makeBmp({ .bpp = bpp, .paletteCount = bpp <= 8 ? std::min(1u << bpp, 20u) : 0 }));
    // Compression 3 reads three masks and compression 6 reads four. Both are placed after a
    // 40-byte header.
    save("bmp", "bitfields_565.bmp",
        makeBmp({ .bpp = 16,
            .compression = 3,
            .masks = { 0xF800, 0x07E0, 0x001F },
            .masksAfterHeader = true }));
    save("bmp", "bitfields_32.bmp",
        makeBmp({ .bpp = 32,
            .compression = 3,
            .masks = { 0xFF0000, 0xFF00, 0xFF },
            .masksAfterHeader = true }));
    save("bmp", "alphabitfields_32.bmp",
        makeBmp({ .bpp = 32,
            .compression = 6,
            .masks = { 0xFF000000, 0xFF0000, 0xFF00, 0xFF },
            .masksAfterHeader = true }));
    save("bmp", "v2_header_bitfields.bmp",
        makeBmp(
            { .headerSize = 52, .bpp = 16, .compression = 3, .masks = { 0x7C00, 0x3E0, 0x1F } }));
    save("bmp", "v3_header_alpha.bmp",
        makeBmp({ .headerSize = 56,
            .bpp = 32,
            .compression = 3,
            .masks = { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 } }));
    // A negative height stores the 4 by 2 rows top-down.
    save("bmp", "v4_header.bmp",
        makeBmp({ .headerSize = 108,
            .w = 4,
            .h = -2,
            .bpp = 32,
            .compression = 3,
            .masks = { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 } }));
    save("bmp", "v5_header_profile.bmp",
        makeBmp({ .headerSize = 124, .bpp = 24, .profile = Bytes(48, 7) }));
    save("bmp", "top_down_8.bmp", makeBmp({ .h = -3, .bpp = 8, .paletteCount = 16 }));
    // Palettes larger than the bit depth can index are written here: 300 entries for 8 bits and
    // 256 for 4 bits. The colours-used field records the same counts.
    save("bmp", "oversized_palette_8.bmp", makeBmp({ .bpp = 8, .paletteCount = 300 }));
    save("bmp", "oversized_palette_4.bmp", makeBmp({ .bpp = 4, .paletteCount = 256 }));
    // A colours-used count of 0 with 16 entries written leaves a reader to derive the palette size
    // from the 4-bit depth.
    save("bmp", "implied_palette.bmp", makeBmp({ .bpp = 4, .paletteCount = 16, .clrUsed = 0 }));
    // RLE8: a run, an absolute run of odd length (padded), a delta, end of line, end of bitmap.
    save("bmp", "rle8.bmp",
        makeBmp({ .w = 8,
            .h = 4,
            .bpp = 8,
            .compression = 1,
            .paletteCount = 8,
            .pixels = { 3, 1, 0, 3, 2, 4, 6, 0, 0, 2, 2, 1, 2, 5, 0, 0, 8, 7, 0, 0, 0, 1 } }));
    // RLE4: runs of two alternating colours, an absolute run, a delta, an early end.
    save("bmp", "rle4.bmp",
        makeBmp({ .w = 9,
            .h = 3,
            .bpp = 4,
            .compression = 2,
            .paletteCount = 16,
            .pixels = { 5, 0x12, 0, 5, 0x34, 0x56, 0x70, 0, 0, 2, 1, 1, 3, 0xAB, 0, 0, 0, 1 } }));
    // Two 255-pixel runs cover less than the 300-pixel row. The last run uses index 255 with only
    // two palette entries, and the stream stops without an end-of-bitmap code.
    save("bmp", "rle8_no_end.bmp",
        makeBmp({ .w = 300,
            .h = 2,
            .bpp = 8,
            .compression = 1,
            .paletteCount = 2,
            .pixels = { 255, 1, 255, 0, 0, 2, 255, 255 } }));
}

// ---- PNM and PCX --------------------------------------------------------------------------

void pnmSeeds()
{
    // These three come from the program's own writer, with the extension choosing the PNM variant.
    // The rest are spelled out as text.
    save("pnm", "rgb.ppm", viaWriter(pattern(5, 3, false), "ppm"));
    save("pnm", "grey.pgm", viaWriter(pattern(5, 3, false), "pgm"));
    save("pnm", "bits.pbm", viaWriter(pattern(11, 3, false), "pbm"));
    save("pnm", "plain.pbm", text("P1\n# plain\n3 2\n0 1 0\n101\n"));
    save("pnm", "plain.pgm", text("P2 2 2 65535\n0 1000 65535 7\n"));
    save("pnm", "plain.ppm", text("P3\n2 1\n255\n255 0 0 0 0 255\n"));
    // Puts a comment on the header line itself, before the first sample, with a maxval that is not
    // a power of two minus one.
    save("pnm", "plain_maxval_1000.ppm", text("P3 1 2 1000 # comment\n1000 0 500\n1 2 3\n"));
    // "P5 1 1 65535\n" is 13 characters, so the length of 15 keeps the two bytes of the single
    // 16-bit sample.
    save("pnm", "wide.pgm", text(std::string("P5 1 1 65535\n\x12\x34", 15)));
    Bytes wide = text("P6\n#c\n2 1\n#d\n65535\n");
    // Holds 12 bytes: 2 pixels, 3 samples each, 2 bytes per sample at maxval 65535.
    wide.insert(wide.end(), { 0xFF, 0xFF, 0, 0, 0x80, 0, 1, 2, 3, 4, 5, 6 });
    save("pnm", "wide_comments.ppm", wide);
}

Bytes pcxHeader(int bpp, int planes, int w, int h, int bytesPerLine, bool rle)
{
    // Builds the 128-byte PCX header. Byte 0 is 10, byte 1 the version 5, byte 2 the run-length
    // flag and byte 3 the bits per plane. The window's far corner is stored as w-1 and h-1 from a
    // zero origin, with the plane count at 65 and bytes per line at 66.
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = rle ? 1 : 0;
    b[3] = uint8_t(bpp);
    put16le(b, 8, uint32_t(w - 1));
    put16le(b, 10, uint32_t(h - 1));
    b[65] = uint8_t(planes);
    put16le(b, 66, uint32_t(bytesPerLine));
    for (int i = 0; i < 48; ++i)
        b[size_t(16 + i)] = uint8_t(i * 5); // the 16-colour palette
    return b;
}

void pcxSeeds()
{
    // The writer's output is reused for the two-page file and for the truncated seed.
    const Bytes pcx = viaWriter(pattern(7, 3, false), "pcx");
    save("pcx", "writer_rgb24.pcx", pcx);
    // After the 4-byte signature comes a table of 32-bit little-endian page offsets ending in
    // zero. The first page starts at 16, right after a table with two entries and a terminator.
    Bytes dcx = { 0xB1, 0x68, 0xDE, 0x3A, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    put32le(dcx, 8, uint32_t(16 + pcx.size()));
    dcx.insert(dcx.end(), pcx.begin(), pcx.end());
    dcx.insert(dcx.end(), pcx.begin(), pcx.end());
    save("pcx", "two_pages.dcx", dcx);
    Bytes indexed = pcxHeader(8, 1, 8, 2, 8, true);
    // Each row decodes to 8 bytes. A byte with its top two bits set is a run whose low six bits
    // give the count, so 0xC8 3 gives eight 3s. The value 0xC5 has to be written as a run of one,
    // 0xC1 0xC5.
    for (const uint8_t b : { 0xC8, 3, 1, 2, 3, 4, 0xC1, 0xC5, 6, 7, 8 })
        indexed.push_back(b);
    // The marker byte 12 is followed by a 768-byte palette of 256 entries with 3 bytes each, at
    // the end of the file.
    indexed.push_back(12);
    for (int i = 0; i < 768; ++i)
        indexed.push_back(uint8_t(i * 7));
    save("pcx", "indexed.pcx", indexed);
    Bytes mono = pcxHeader(1, 1, 13, 3, 2, true);
    for (const uint8_t b : { 0xC2, 0xAA, 0x55, 0x0F, 0xC3, 0xF0 })
        mono.push_back(b);
    save("pcx", "mono.pcx", mono);
    // Four 1-bit planes of 2 bytes each over 2 rows need exactly the 16 stored bytes, which are
    // left uncompressed.
    Bytes ega = pcxHeader(1, 4, 9, 2, 2, false);
    for (int i = 0; i < 16; ++i)
        ega.push_back(uint8_t(i * 17));
    save("pcx", "ega_uncompressed.pcx", ega);
    // Four 8-bit planes of 4 bytes per line over 2 rows decode to 32 bytes. The eight pairs 0xC2
    // 0xC2 give 16 bytes, and the 16 literals 0x50..0x5F give the rest, each below 0xC0.
    Bytes rgba = pcxHeader(8, 4, 3, 2, 4, true);
    for (int i = 0; i < 32; ++i)
        rgba.push_back(uint8_t(i < 16 ? 0xC2 : 0x40 + i));
    save("pcx", "four_planes.pcx", rgba);
    // Drops the last 20 bytes of the writer's file.
    save("pcx", "truncated.pcx", Bytes(pcx.begin(), pcx.begin() + ptrdiff_t(pcx.size() - 20)));
}

// ---- Qt's plugins -------------------------------------------------------------------------

// The announced-format byte of the qt target: see kQtFormats in fuzz_reader.cpp.
enum QtAnnounced : uint8_t { kTiff, kGif, kTga, kIco, kWbmp, kJpeg2000, kPsd, kUnnamed };

Bytes announced(QtAnnounced as, const Bytes& file)
{
    // Prepends the single format byte that the qt target reads before the file itself.
    Bytes out { uint8_t(as) };
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

Bytes viaQt(const QImage& image, const char* format, int quality = -1, int compression = -1)
{
    // Writes into an in-memory buffer. Quality and compression are set only when non-negative, so
    // -1 keeps the plugin's defaults.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    // A failed write is reported and counted, and the empty result makes save skip the seed.
    if (!writer.write(image)) {
        std::fprintf(stderr, "fuzz_seeds: Qt %s: %s\n", format,
            writer.errorString().toLocal8Bit().constData());
        ++g_failures;
        return {};
    }
    const QByteArray& data = buffer.data();
    return Bytes(data.begin(), data.end());
}

void qtSeeds()
{
    // A 9 by 6 ARGB picture with alpha changing along both axes. Every other layout below is
    // converted from this one picture.
    QImage argb(9, 6, QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            argb.setPixel(x, y, qRgba(x * 28, y * 40, (x ^ y) * 30, x * 20 + y * 10));
    const QImage rgb = argb.convertToFormat(QImage::Format_RGB32);
    const QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8);
    const QImage mono = rgb.convertToFormat(QImage::Format_Mono);
    const QImage grey = rgb.convertToFormat(QImage::Format_Grayscale8);
    const QImage grey16 = rgb.convertToFormat(QImage::Format_Grayscale16);
    const QImage rgba64 = argb.convertToFormat(QImage::Format_RGBA64);

    save("qt", "tiff_lzw_rgb.tif", announced(kTiff, viaQt(rgb, "tiff", -1, 1)));
    save("qt", "tiff_argb.tif", announced(kTiff, viaQt(argb, "tiff", -1, 0)));
    save("qt", "tiff_indexed.tif", announced(kTiff, viaQt(indexed, "tiff", -1, 1)));
    save("qt", "tiff_mono.tif", announced(kTiff, viaQt(mono, "tiff")));
    save("qt", "tiff_grey16.tif", announced(kTiff, viaQt(grey16, "tiff")));
    save("qt", "tiff_rgba64.tif", announced(kTiff, viaQt(rgba64, "tiff", -1, 1)));
    save("qt", "writer_transparent.gif", announced(kGif, viaWriter(pattern(9, 6, true), "gif")));
    save("qt", "writer.tga", announced(kTga, viaWriter(pattern(5, 3, false), "tga")));
    // Targa: colour-mapped run-length coded, bottom-up, with an image id.
    Bytes tga = { 2, 1, 9, 0, 0, 4, 0, 24, 0, 0, 0, 0, 4, 0, 2, 0, 8, 0, 'i', 'd' };
    for (int i = 0; i < 12; ++i)
        tga.push_back(uint8_t(i * 20));
    tga.insert(tga.end(), { 0x83, 1, 0x00, 2, 0x81, 3, 0x01, 0, 1 });
    save("qt", "colour_mapped_rle.tga", announced(kTga, tga));
    // Image type 11 is run-length grey, 3 by 2 pixels, and descriptor bit 0x20 marks it top-down.
    // 0x82 9 gives three 9s, and the raw packet 0x02 gives 1 2 3, which makes the 6 pixels.
    Bytes greyTga
        = { 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 8, 0x20, 0x82, 9, 0x02, 1, 2, 3 };
    save("qt", "grey_rle.tga", announced(kTga, greyTga));
    save("qt", "argb.ico", announced(kIco, viaQt(argb, "ico")));
    save("qt", "indexed.ico", announced(kIco, viaQt(indexed, "ico")));
    save("qt", "mono.cur", announced(kIco, viaQt(mono, "cur")));
    save("qt", "picture.wbmp", announced(kWbmp, viaQt(mono, "wbmp")));
    save("qt", "lossy.webp", announced(kUnnamed, viaQt(rgb, "webp", 50)));
    save("qt", "lossless_alpha.webp", announced(kUnnamed, viaQt(argb, "webp", 100)));
    // The picture is scaled to 16 by 16 before being written as icns.
    save("qt", "picture.icns", announced(kUnnamed, viaQt(argb.scaled(16, 16), "icns")));
    // Not a format read through Qt: refused however it is announced.
    save("qt", "picture.svg",
        announced(kUnnamed,
            text("<svg xmlns='http://www.w3.org/2000/svg' width='12' height='8'>"
                 "<defs><linearGradient id='g'><stop offset='0' stop-color='red'/>"
                 "<stop offset='1' stop-color='blue'/></linearGradient></defs>"
                 "<rect width='12' height='8' fill='url(#g)'/><circle cx='4' cy='4' r='3' "
                 "fill='#0f0' opacity='.5'/><path d='M0 0L12 8Q6 0 0 8z'/></svg>")));
    // Real TIFF data under the unnamed announcement, so the reader's handling of a mismatched
    // announcement is exercised.
    save("qt", "tiff_as_unnamed.tif", announced(kUnnamed, viaQt(grey, "tiff")));
}

// ---- JPEG 2000 ---------------------------------------------------------------------------

void jp2Seeds()
{
    // The program's writer picks the container from the extension, jp2 for the boxed file and j2k
    // for the bare codestream.
    save("jp2", "rgb.jp2", viaWriter(pattern(9, 5, false), "jp2"));
    save("jp2", "codestream.j2k", viaWriter(pattern(40, 33, false), "j2k"));
}

// ---- HEIF ----------------------------------------------------------------------------------

struct HeifSeed {
    // heifSeeds initialises this struct by position as {format, orientation, alpha, metadata,
    // thumbnail}, so the field order matters.
    heif_compression_format format = heif_compression_HEVC;
    heif_orientation orientation = heif_orientation_normal;
    bool alpha = false;
    bool metadata = false; ///< EXIF (orientation 6) and a stand-in colour profile
    bool thumbnail = false;
};

// A small HEIC or AVIF file from libheif's encoder, through a scratch file; empty on failure.
Bytes heifSeed(const TIEBitmap& bmp, const HeifSeed& seed, const std::string& scratch)
{
    // Every libheif object starts null and is released at the end whatever step failed. The &&
    // chain runs each step only when the previous one succeeded, so ok is false from the first
    // error on.
    const int w = bmp.Width(), h = bmp.Height();
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_image_handle* handle = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    // This lookup fails when the libheif build has no encoder for the format. The seed then comes
    // out empty and is counted as a failure.
    bool ok = heif_context_get_encoder_for_format(ctx, seed.format, &encoder).code == heif_error_Ok
        && heif_encoder_set_lossy_quality(encoder, 60).code == heif_error_Ok
        && heif_image_create(w, h, heif_colorspace_RGB,
               seed.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image)
                .code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, w, h, 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        // The plane's stride may be larger than w*n, so each pixel is addressed through the stride
        // that libheif returns.
        uint8_t* rows = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        const int n = seed.alpha ? 4 : 3;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TRGB p = bmp.ReadRGB(x, y);
                uint8_t* q = rows + y * stride + x * n;
                q[0] = p.r, q[1] = p.g, q[2] = p.b;
                if (seed.alpha)
                    q[3] = uint8_t(x * 16 + y);
            }
        if (seed.metadata) {
            // The profile is 132 zero bytes, with the size 132 in its low size byte and "acsp" at
            // offset 36, attached raw as type "prof".
            Bytes icc(132, 0);
            icc[3] = 132;
            std::copy_n("acsp", 4, icc.begin() + 36);
            heif_image_set_raw_color_profile(image, "prof", icc.data(), icc.size());
        }
        options->image_orientation = seed.orientation;
        ok = heif_context_encode_image(ctx, image, encoder, options, &handle).code == heif_error_Ok;
    }
    // The thumbnail, bounded to 8 pixels, is attached to the primary image in the context. Its
    // result is ignored, so a failed thumbnail does not fail the seed, and its handle is released
    // at once.
    if (ok && seed.thumbnail) {
        heif_image_handle* thumb = nullptr;
        heif_context_encode_thumbnail(ctx, image, handle, encoder, options, 8, &thumb);
        if (thumb)
            heif_image_handle_release(thumb);
    }
    // EXIF and XMP are attached to the primary handle after encoding. Their return codes are not
    // checked.
    if (ok && seed.metadata) {
        const Bytes exif = { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12,
            0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0 };
        heif_context_add_exif_metadata(ctx, handle, exif.data(), int(exif.size()));
        const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
        heif_context_add_XMP_metadata(ctx, handle, xmp.data(), int(xmp.size()));
    }
    // libheif writes to a file, so the bytes are read back from the scratch path only when every
    // earlier step succeeded.
    ok = ok && heif_context_write_to_file(ctx, scratch.c_str()).code == heif_error_Ok;
    if (handle)
        heif_image_handle_release(handle);
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_encoding_options_free(options);
    heif_context_free(ctx);
    Bytes bytes;
    if (ok) {
        std::ifstream in(scratch, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The scratch file is removed whether or not the seed succeeded.
    std::filesystem::remove(scratch);
    return bytes;
}

void heifSeeds()
{
    const struct {
        const char* name;
        HeifSeed seed;
    } seeds[] = {
        { "photo.heic", {} },
        { "photo.avif", { heif_compression_AV1 } },
        { "turned_alpha_metadata.heic",
            { heif_compression_HEVC, heif_orientation_rotate_90_cw, true, true, false } },
        { "mirrored_thumbnail.avif",
            { heif_compression_AV1, heif_orientation_flip_horizontally, false, true, true } },
    };
    // Every HEIF seed is encoded from the same 16 by 12 picture through one scratch path, one
    // after another.
    for (const auto& h : seeds)
        save("heif", h.name,
            heifSeed(pattern(16, 12, false), h.seed, (g_root / "scratch.heif").string()));
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2, keeping it distinct from the 1 that means some seeds
    // failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    // The offscreen platform lets QGuiApplication start without a display. It must be set before
    // the application object is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc, so it gets its own variable set to 1. Qt then
    // sees only the program name and not the folder.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    g_root = argv[1];
    // Creates the folders before any seed is saved, because save does not create them.
    for (const char* sub : { "jpeg", "png", "bmp", "pnm", "pcx", "jp2", "heif", "qt" })
        std::filesystem::create_directories(g_root / sub);
    pngSeeds();
    jpegSeeds();
    bmpSeeds();
    pnmSeeds();
    pcxSeeds();
    jp2Seeds();
    heifSeeds();
    qtSeeds();
    // Every seed function runs even after a failure. Only the exit status reports whether any seed
    // came out empty or any writer failed.
    return g_failures == 0 ? 0 : 1;
}
