#include "adjust/red_eye.h"

#include "document/img_proc.h"

#include <algorithm>
#include <cmath>

namespace borderlux {

namespace {

uint8_t roundByte(double v)
{
    // Every factor lies in 0..1, so the value stays in 0..255.
    return uint8_t(std::nearbyint(v));
}

} // namespace

void RemoveRedEyesBitmap(TIEBitmap& bitmap)
{
    if (bitmap.PixelFormat() != ie24RGB || bitmap.IsEmpty())
        return;
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* px = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x, px += 3) {
            const int B = px[0], G = px[1], R = px[2];
            // r <= R / s x 1.5, which lies clearly below 0.7 when 15 R < 7 s (by at least
            // 0.1 / s, far above the rounding of doubles): most pixels end here without a
            // square root, and the boundary case goes through the rule itself.
            const int s = std::max(G + B, 1);
            if (15 * R < 7 * s)
                continue;
            double q = G > 1 ? double(B) / G : double(B);
            q = std::clamp(std::sqrt(q), 0.5, 1.5);
            const double r = double(R) / s * q;
            if (r <= 0.7)
                continue;
            const double m = std::max(0.0, 1.775 - (0.75 * r + 0.25));
            const double m2 = m * m;
            px[2] = roundByte(R * m2);
            px[0] = roundByte(B * (1 - (1 - m2) / 2));
            px[1] = roundByte(G * (1 - (1 - m2) / 4));
        }
    }
}

void RemoveRedEyes(TImgProc& proc)
{
    static constexpr TIEPixelFormat kAccepted[] = { ie24RGB };
    proc.Process("RemoveRedEyes", kAccepted, true, RemoveRedEyesBitmap);
}

} // namespace borderlux
