#include "output/flat_picture.h"

#include "document/layer_view.h"
#include "document/parallel_rows.h"
#include "document/row_loop.h"

#include <cstdint>
#include <sys/mman.h>

namespace borderlux {

namespace {

// A fresh raster of a large photo is touched page by page for the first time while it is
// rendered; in 4 KiB pages that first touch costs far more than the compositing itself
// (about 0.3 s for 24 megapixels here), in 2 MiB pages a tenth of it.
void adviseHugePages(TIEBitmap& bmp)
{
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (bmp.Location() == ieFile || uint64_t(bmp.ByteSize()) < 2 * kHuge)
        return;
    const auto start = reinterpret_cast<uintptr_t>(bmp.Bits());
    const uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (start + uintptr_t(bmp.ByteSize())) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// What rendering does to a row of the photo over the Background through its alpha:
// bg + floor((c - bg) x a / 256) per channel, written as RenderLayersTo's blend.
BL_ROW_LOOP void blendOntoBackground(uint8_t* px, const uint8_t* a, int n, const uint8_t bgr[3])
{
    for (int x = 0; x < n; ++x) {
        const int o = a[x];
        for (int c = 0; c < 3; ++c)
            px[3 * x + c] = uint8_t((bgr[c] * (256 - o) + px[3 * x + c] * o) >> 8);
    }
}

// Whether rendering `view` is layer 0 blended through its alpha plane onto the Background,
// pixel for pixel at the same place.
bool blendsPhotoAlone(const TIELayerView& view)
{
    if (view.LayerCount() != 1 || view.CurrentLayer() != 0 || view.OnDrawObjects
        || !view.EnableAlphaChannel())
        return false;
    const TIELayer& l = view.LayerAt(0);
    const TIEBitmap& b = l.Bitmap;
    if (!l.Visible || b.IsEmpty() || b.PixelFormat() != ie24RGB
        || (b.Width() < 2 && b.Height() < 2))
        return false;
    if (l.OffsetX != 0 || l.OffsetY != 0 || l.EffectiveWidth() != b.Width()
        || l.EffectiveHeight() != b.Height() || l.Transparency < 255)
        return false;
    const TIEBitmap* plane = b.ExistingAlphaPlane();
    return plane && !plane->FullyOpaque() && plane->Width() == b.Width()
        && plane->Height() == b.Height() && plane->PixelFormat() == ie8g;
}

} // namespace

TIEBitmap FlatPicture::TakeBitmap()
{
    TIEBitmap out;
    if (m_shared)
        out.Assign(*m_shared);
    else
        out = std::move(m_rendered);
    m_shared = nullptr;
    m_rendered.Clear();
    return out;
}

FlatPicture RenderFlatPicture(TIELayerView& view)
{
    FlatPicture picture;
    const TIEBitmap& photo = view.LayerAt(0).Bitmap;
    // A plane that is not fully opaque would be written by the PNG, TIFF and ICO writers,
    // while the rendered picture never has one; such a layer 0 is rendered like any other.
    const TIEBitmap* plane = photo.ExistingAlphaPlane();
    if (view.RendersAsPlainCopy() && (!plane || plane->FullyOpaque())) {
        picture.m_shared = &photo;
    } else {
        // Allocated here, at the size RenderLayersTo makes, so that its pages can be advised
        // before the first touch; RenderLayersTo keeps a target of the right shape.
        int width = 0, height = 0;
        view.ImageExtent(width, height);
        if (width >= 1 && height >= 1 && picture.m_rendered.Allocate(width, height, ie24RGB))
            adviseHugePages(picture.m_rendered);
        view.RenderLayersTo(picture.m_rendered);
    }
    view.Changed();
    return picture;
}

FlatPicture RenderFlatPictureInPlace(TIELayerView& view)
{
    if (!blendsPhotoAlone(view))
        return RenderFlatPicture(view);
    TIEBitmap& photo = view.LayerAt(0).Bitmap;
    const TIEBitmap& plane = *photo.ExistingAlphaPlane();
    const uint32_t bg = view.Background();
    const uint8_t bgr[3] = { BlueOf(bg), GreenOf(bg), RedOf(bg) };
    ParallelRows(photo.Height(), int64_t(photo.Width()) * 4, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            blendOntoBackground(photo.Row(y), plane.Row(y), photo.Width(), bgr);
    });
    photo.DropAlphaPlane();
    FlatPicture picture;
    picture.m_shared = &photo;
    view.Changed();
    return picture;
}

} // namespace borderlux
