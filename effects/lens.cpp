#include "effects/lens.h"

#include "document/parallel_rows.h"
#include "document/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>

namespace borderlux {

namespace {

// The refracted offset along one axis.
double refract(double d, double z, double n)
{
    const double v = d / std::sqrt(d * d + z * z);
    if (std::isnan(v))
        return d; // d = z = 0: no surface to bend at
    const double theta = std::atan2(std::sqrt(1 - v * v), v);
    const double alpha = std::numbers::pi / 2 - theta;
    const double sb = std::sin(alpha) / std::fabs(n);
    const double beta = std::atan2(sb, std::sqrt(1 - sb * sb));
    return d - z * std::tan(alpha - beta);
}

// Trunc(v) limited to 0 .. top.
inline int limited(double v, int top)
{
    const double t = std::trunc(v);
    return t <= 0 ? 0 : t >= top ? top : int(t);
}

} // namespace

void LensBitmap(TIEBitmap& bmp, int x, int y, int width, int height, double n)
{
    if (bmp.IsEmpty() || bmp.PixelFormat() != ie24RGB || (n > -1 && n < 1) || width < 0
        || height < 0)
        return;
    const int w = bmp.Width(), h = bmp.Height();
    const int64_t hw = width / 2, hh = height / 2;
    const int left = int(std::clamp<int64_t>(int64_t(x) - hw, 0, w - 1));
    const int right = int(std::clamp<int64_t>(int64_t(x) + hw, 0, w - 1));
    const int top = int(std::clamp<int64_t>(int64_t(y) - hh, 0, h - 1));
    const int bottom = int(std::clamp<int64_t>(int64_t(y) + hh, 0, h - 1));
    const int rw = right - left, rh = bottom - top;
    if (rw <= 0 || rh <= 0)
        return;
    const double rx = rw / 2.0, ry = rh / 2.0;
    const double m = std::min(rx, ry);

    TIEBitmap src;
    src.SetPreferFileStorage(false);
    if (!src.Allocate(w, h, ie24RGB))
        throw std::bad_alloc();
    std::memcpy(src.Bits(), bmp.Bits(), size_t(bmp.ByteSize()));

    // Mirrored pixels of the region (i and RW - 1 - i, j and RH - 1 - j) have offsets that are
    // exact negatives of each other, hence the same inside test and the same z; and the
    // horizontal refraction depends on dx and z only, the vertical one on dy and z. So the
    // quarter's loop computes z once and each axis twice for four pixels, with the very same
    // arithmetic as pixel by pixel.
    const int halfW = (rw + 1) / 2, halfH = (rh + 1) / 2;
    const auto put = [&](int i, int j, double ox, double oy) {
        const int c = std::min(left + limited(ox + rx, w - 1), w - 1);
        const int r = std::min(top + limited(ry - oy, h - 1), h - 1);
        std::memcpy(bmp.Row(top + j) + 3 * int64_t(left + i), src.Row(r) + 3 * int64_t(c), 3);
    };
    ParallelRows(halfH, int64_t(rw) * 2 * 200, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            const double dy = ry - j - 0.5;
            const int jm = rh - 1 - j;
            for (int i = 0; i < halfW; ++i) {
                const double dx = i - rx + 0.5;
                if (!(ry * ry - ry * ry * dx * dx / (rx * rx) > dy * dy))
                    continue;
                const double s = (1 - dx * dx / (rx * rx) - dy * dy / (ry * ry)) * (m * m);
                double z = std::sqrt(std::max(s, 0.0));
                if (n <= 0)
                    z = -z;
                const int im = rw - 1 - i;
                const double ox = refract(dx, z, n), oy = refract(dy, z, n);
                const double oxm = im != i ? refract(-dx, z, n) : ox;
                const double oym = jm != j ? refract(-dy, z, n) : oy;
                put(i, j, ox, oy);
                put(im, j, oxm, oy);
                put(i, jm, ox, oym);
                put(im, jm, oxm, oym);
            }
            if ((j - begin) % 16 == 15)
                ReportProgress(j - begin, end - begin);
        }
    });
    ReportProgress(1, 1);
}

} // namespace borderlux
