#include "effects/mosaic.h"

#include <algorithm>
#include <cstring>

namespace borderlux {

void MosaicBitmap(TIEBitmap& bitmap, int blockSize)
{
    const int b = std::max(blockSize, 1);
    if (b == 1 || bitmap.IsEmpty() || bitmap.PixelFormat() != ie24RGB)
        return;
    const int w = bitmap.Width(), h = bitmap.Height();
    const size_t used = size_t(w) * 3;
    for (int y0 = 0; y0 < h; y0 += b) {
        // The band's first row is filled run by run from the pixel that starts each run, which
        // is never overwritten; every other row of the band is then a copy of that row.
        TRGB* top = reinterpret_cast<TRGB*>(bitmap.Row(y0));
        for (int x0 = 0; x0 < w; x0 += b)
            std::fill(top + x0 + 1, top + std::min(x0 + b, w), top[x0]);
        for (int y = y0 + 1; y < std::min(y0 + b, h); ++y)
            std::memcpy(bitmap.Row(y), top, used);
    }
}

} // namespace borderlux
