#pragma once

// Helpers shared by every test folder: coded rasters whose pixels tell where they came from,
// pixel and byte comparisons, a temporary folder and whole-file bytes. Standard library and
// the raster only, so that any test can include it; the Qt helpers are in qt_test_util.h.
//
// Colours are written as Rgb(r, g, b); TRGB itself stores blue, green, red.

#include "document/ie_bitmap.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdlib.h>
#include <string>
#include <vector>

namespace borderlux::test {

/// A fresh folder under the temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bl-test-XXXXXX").string();
        m_path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

/// The whole file; empty when it cannot be read.
inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline TRGB Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return { b, g, r };
}

/// The coded pattern: red x * 7 + y, green x + 5 * y, blue x ^ y (each mod 256), so every pixel
/// tells where it came from.
inline TRGB PatternPixel(int x, int y)
{
    return Rgb(uint8_t(x * 7 + y), uint8_t(x + 5 * y), uint8_t(x ^ y));
}

/// The plain coded pattern: red x, green y, blue 7 (each mod 256); a pixel names its own
/// position.
inline TRGB Coded(int x, int y)
{
    return Rgb(uint8_t(x), uint8_t(y), 7);
}

/// bmp becomes an ie24RGB raster of w x h whose pixel (x, y) is pixel(x, y).
template <typename PixelFn> void MakeRaster(TIEBitmap& bmp, int w, int h, const PixelFn& pixel)
{
    bmp.Allocate(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *bmp.PixelPtr(x, y) = pixel(x, y);
}

template <typename PixelFn> TIEBitmap MakeRaster(int w, int h, const PixelFn& pixel)
{
    TIEBitmap bmp;
    MakeRaster(bmp, w, h, pixel);
    return bmp;
}

inline TIEBitmap MakePattern(int w, int h)
{
    return MakeRaster(w, h, PatternPixel);
}

inline void MakeSolid(TIEBitmap& bmp, int w, int h, TRGB c)
{
    MakeRaster(bmp, w, h, [c](int, int) { return c; });
}

inline TIEBitmap MakeSolid(int w, int h, TRGB c)
{
    TIEBitmap bmp;
    MakeSolid(bmp, w, h, c);
    return bmp;
}

/// Every byte of every row drawn from rng, in the given format.
inline void MakeRandom(TIEBitmap& bmp, int w, int h, std::mt19937& rng, TIEPixelFormat f = ie24RGB)
{
    bmp.Allocate(w, h, f);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bmp.Row(y);
        for (int64_t i = 0; i < bmp.RowLength(); ++i)
            row[i] = uint8_t(byte(rng));
    }
}

inline bool SameColour(TRGB p, TRGB q)
{
    return p.r == q.r && p.g == q.g && p.b == q.b;
}

/// Number of pixels whose colour differs between a and b (sizes must match).
inline int64_t DifferentPixels(const TIEBitmap& a, const TIEBitmap& b)
{
    int64_t n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            n += !SameColour(a.ReadRGB(x, y), b.ReadRGB(x, y));
    return n;
}

/// Same size and the same colour at every pixel.
inline bool SamePixels(const TIEBitmap& a, const TIEBitmap& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && DifferentPixels(a, b) == 0;
}

/// Number of differing used bytes between two rasters of the same shape; -1 when shapes differ.
inline int64_t DiffBytes(const TIEBitmap& a, const TIEBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return -1;
    const int64_t used = (int64_t(a.Width()) * BitsPerPixel(a.PixelFormat()) + 7) / 8;
    int64_t n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int64_t i = 0; i < used; ++i)
            n += a.Row(y)[i] != b.Row(y)[i];
    return n;
}

} // namespace borderlux::test
