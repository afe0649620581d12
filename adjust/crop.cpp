/*
 * Crops a raster to a selection. CropBitmap clips the rectangle to the raster and the mask,
 * allocates a new bitmap with the source's storage settings and palette, fills it with the
 * background colour and copies each run of selected pixels into it, along with the matching alpha
 * bytes when the source has a usable, not fully opaque plane. Only once the result is complete
 * does it replace the source, so every early false leaves the bitmap untouched. CropSel applies
 * this to the view's raster and selection and then calls Changed.
 */
#include "adjust/crop.h"

#include "document/layer_view.h"

#include <algorithm>
#include <cstring>

namespace borderlux {

bool CropBitmap(TIEBitmap& bitmap, const TIEBitmap& mask, IERect r, uint32_t background)
{
    if (bitmap.IsEmpty() || mask.IsEmpty())
        return false;
    // The raster may have changed size since the selection was made.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    // Clipping against the mask as well keeps the `sel` reads inside the mask's rows.
    r.right = std::min({ r.right, bitmap.Width() - 1, mask.Width() - 1 });
    r.bottom = std::min({ r.bottom, bitmap.Height() - 1, mask.Height() - 1 });
    if (r.right < r.left || r.bottom < r.top)
        return false;
    const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;

    TIEBitmap result;
    result.SetPreferFileStorage(bitmap.PreferFileStorage());
    result.SetLargeRasterThreshold(bitmap.LargeRasterThreshold());
    result.SetPlatformBitmapStorage(bitmap.PlatformBitmapStorage());
    if (!result.Allocate(w, h, bitmap.PixelFormat()))
        return false;
    result.Palette() = bitmap.Palette();
    // The fill comes first so that every unselected pixel keeps the background after the copy.
    result.Fill(background);

    const int bits = BitsPerPixel(bitmap.PixelFormat());
    const TIEBitmap* plane = bitmap.ExistingAlphaPlane();
    // A plane whose size differs from the raster's is ignored, so alpha reads never leave it.
    if (plane && (plane->Width() != bitmap.Width() || plane->Height() != bitmap.Height()))
        plane = nullptr;
    TIEBitmap* cropped = nullptr;
    if (plane && !plane->FullyOpaque()) {
        cropped = &result.AlphaPlane();
        // If the result's plane cannot be provided the crop fails and the source is kept.
        if (cropped->IsEmpty())
            return false;
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* sel = mask.Row(r.top + y) + r.left;
        const uint8_t* in = bitmap.Row(r.top + y);
        uint8_t* out = result.Row(y);
        const uint8_t* alphaIn = cropped ? plane->Row(r.top + y) + r.left : nullptr;
        uint8_t* alphaOut = cropped ? cropped->Row(y) : nullptr;
        // Runs of selected pixels are copied in one piece.
        for (int x = 0; x < w;) {
            while (x < w && !sel[x])
                ++x;
            const int start = x;
            while (x < w && sel[x])
                ++x;
            if (x == start)
                continue;
            if (bits >= 8) {
                const int n = bits / 8;
                std::memcpy(out + start * n, in + (r.left + start) * n, size_t(x - start) * n);
            } else {
                for (int k = start; k < x; ++k) {
                    const int sx = r.left + k;
                    const bool on = in[sx >> 3] & (0x80 >> (sx & 7));
                    out[k >> 3] = uint8_t(
                        on ? out[k >> 3] | (0x80 >> (k & 7)) : out[k >> 3] & ~(0x80 >> (k & 7)));
                }
            }
            if (alphaOut)
                std::memcpy(alphaOut + start, alphaIn + start, size_t(x - start));
        }
    }
    if (cropped) {
        // Output alpha that stays all 255 after the copy is dropped, matching a source without a
        // plane.
        cropped->SyncOpaqueFlag();
        if (cropped->FullyOpaque())
            result.DropAlphaPlane();
    }
    bitmap = std::move(result);
    return true;
}

void CropSel(TIELayerView& view)
{
    TIEBitmap& bitmap = view.Bitmap();
    // An empty raster returns before Changed, the only case in which the view is not told.
    if (bitmap.IsEmpty())
        return;
    if (view.HasSelection())
        CropBitmap(bitmap, view.SelectionMask(), view.SelectionRect(), view.Background());
    view.Changed();
}

} // namespace borderlux
