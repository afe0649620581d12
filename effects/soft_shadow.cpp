#include "effects/soft_shadow.h"

#include "effects/blur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace borderlux {

namespace {

// Copies the rows of `from` into `to` (same format, `to` larger) with the top-left corner at
// (at, at), every byte outside it `fill`. Byte-sized formats only.
void placeCentred(const TIEBitmap& from, TIEBitmap& to, int at, uint8_t fill)
{
    const int bytes = BitsPerPixel(from.PixelFormat()) / 8;
    const size_t used = size_t(to.Width()) * size_t(bytes);
    const size_t lead = size_t(at) * size_t(bytes);
    const size_t body = size_t(from.Width()) * size_t(bytes);
    for (int y = 0; y < to.Height(); ++y) {
        uint8_t* row = to.Row(y);
        const int sy = y - at;
        if (sy < 0 || sy >= from.Height()) {
            std::memset(row, fill, used);
            continue;
        }
        std::memset(row, fill, lead);
        std::memcpy(row + lead, from.Row(sy), body);
        std::memset(row + lead + body, fill, used - lead - body);
    }
}

// Moves every row of the plane by (dx, dy): plane(x, y) becomes plane(x - dx, y - dy), 0
// where that lies outside. In place, rows visited so that none is overwritten before it is read.
void shiftPlane(TIEBitmap& plane, int dx, int dy)
{
    const int w = plane.Width(), h = plane.Height();
    const auto shiftRow = [&](uint8_t* dst, const uint8_t* src) {
        if (std::abs(int64_t(dx)) >= w) {
            std::memset(dst, 0, size_t(w));
        } else if (dx >= 0) {
            std::memmove(dst + dx, src, size_t(w - dx));
            std::memset(dst, 0, size_t(dx));
        } else {
            std::memmove(dst, src - dx, size_t(w + dx));
            std::memset(dst + w + dx, 0, size_t(-dx));
        }
    };
    for (int k = 0; k < h; ++k) {
        const int y = dy > 0 ? h - 1 - k : k;
        const int64_t sy = int64_t(y) - dy;
        if (sy < 0 || sy >= h)
            std::memset(plane.Row(y), 0, size_t(w));
        else
            shiftRow(plane.Row(y), plane.Row(int(sy)));
    }
}

} // namespace

void AddSoftShadowBitmap(TIEBitmap& bmp, double radius, int offsetX, int offsetY, bool adaptSize,
    uint32_t colour, int intensity)
{
    if (bmp.IsEmpty())
        return;
    // Black borders and the colour pass need whole bytes per pixel: a 1-bit or palette
    // raster (which the commands never hand over) becomes 24-bit first.
    if (bmp.PixelFormat() == ie1g || bmp.PixelFormat() == ie8p)
        if (!bmp.ConvertTo24Bit())
            throw std::bad_alloc();
    bmp.AlphaPlane().SetFullyOpaque(false);
    if (bmp.AlphaPlane().IsEmpty())
        throw std::bad_alloc();

    if (adaptSize) {
        const int64_t reach = 2 * std::max(std::abs(int64_t(offsetX)), std::abs(int64_t(offsetY)));
        const double blurReach = std::trunc(5 * radius);
        const double gReal = std::max(double(reach) + blurReach, 1.0);
        if (!(gReal < (1 << 30)) || bmp.Width() + gReal > (1 << 30)
            || bmp.Height() + gReal > (1 << 30))
            throw std::bad_alloc();
        const int g = int(gReal);
        TIEBitmap grown;
        grown.SetPreferFileStorage(bmp.PreferFileStorage());
        grown.SetLargeRasterThreshold(bmp.LargeRasterThreshold());
        grown.SetPlatformBitmapStorage(bmp.PlatformBitmapStorage());
        if (!grown.Allocate(bmp.Width() + g, bmp.Height() + g, bmp.PixelFormat()))
            throw std::bad_alloc();
        grown.Palette() = bmp.Palette();
        placeCentred(bmp, grown, g / 2, 0);
        TIEBitmap& plane = grown.AlphaPlane();
        if (plane.IsEmpty())
            throw std::bad_alloc();
        placeCentred(bmp.AlphaPlane(), plane, g / 2, 0);
        plane.SetFullyOpaque(false);
        bmp = std::move(grown);
    }

    TIEBitmap& alpha = bmp.AlphaPlane();
    const int w = bmp.Width(), h = bmp.Height();
    std::vector<uint8_t> coverage(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(coverage.data() + size_t(y) * size_t(w), alpha.Row(y), size_t(w));

    BlurBitmap(alpha, radius);
    if (offsetX != 0 || offsetY != 0)
        shiftPlane(alpha, offsetX, offsetY);

    if (bmp.PixelFormat() != ie24RGB)
        return;
    const int q = std::clamp(intensity, 0, 100);
    const double hf = 3 - 2.0 * q / 100;
    const uint8_t shadow[3] = { BlueOf(colour), GreenOf(colour), RedOf(colour) };
    for (int y = 0; y < h; ++y) {
        uint8_t* px = bmp.Row(y);
        uint8_t* a = alpha.Row(y);
        const uint8_t* c = coverage.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x, px += 3) {
            const int cv = c[x], av = a[x];
            if (cv == 0 && av != 0) {
                px[0] = shadow[0];
                px[1] = shadow[1];
                px[2] = shadow[2];
                if (hf != 1)
                    a[x] = uint8_t(std::trunc(av / hf));
            } else if (cv == 255 || cv == 0) {
                a[x] = uint8_t(cv);
            } else {
                // A partly transparent pixel: the shadow under it, the pixel over that.
                const double ca = cv / 255.0, sa = av / 255.0;
                for (int k = 0; k < 3; ++k) {
                    const double s = std::trunc(shadow[k] * sa + (1 - sa) * px[k]);
                    px[k] = uint8_t(std::trunc(px[k] * ca + (1 - ca) * s));
                }
                a[x] = uint8_t(std::trunc((ca + (1 - ca) * sa) * 255));
            }
        }
    }
}

} // namespace borderlux
