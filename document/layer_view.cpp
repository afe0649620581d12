/*
 * Keeps the layer list, the current layer, the view settings and the selection of a layer view,
 * and merges two layers into one composite. Methods that change what is shown end with Changed,
 * which forwards to OnChange. SetCurrentLayer does nothing when asked for the index that is
 * already current, so DeleteLayer and MergeLayerPair first set m_current to a stale value to force
 * its walk down to a selectable layer. The selection is an ie8g mask the size of the current
 * raster plus an inclusive bounding rectangle.
 */
#include "document/layer_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace borderlux {

TIELayerView::TIELayerView()
{
    auto base = std::make_unique<TIELayer>();
    base->ShowBox = false;
    base->Locked = true;
    m_layers.push_back(std::move(base));
    m_selMask.SetPreferFileStorage(false);
    // The processor is built last, once layer 0 exists, since it acts on the view's current raster
    // through this reference.
    m_proc = std::make_unique<TImgProc>(*this);
}

TIELayerView::~TIELayerView() = default;

void TIELayerView::Changed()
{
    if (OnChange)
        OnChange();
}

void TIELayerView::SetCurrentLayer(int i)
{
    // Because of the i == m_current test, callers that must re-run the walk after the list changed
    // set m_current to a stale value first.
    if (i < 0 || i >= LayerCount() || i == m_current)
        return;
    // Layer 0 is taken even when not selectable; e.g. with layers 0 and 2 selectable and 1 not,
    // asking for 1 makes 0 current.
    while (i > 0 && !LayerAt(i).Selectable)
        --i;
    m_current = i;
    Changed();
}

int TIELayerView::AddLayer()
{
    auto layer = std::make_unique<TIELayer>();
    const TIEBitmap& cur = Bitmap();
    if (!cur.IsEmpty())
        layer->Bitmap.Allocate(cur.Width(), cur.Height(), cur.PixelFormat());
    m_layers.push_back(std::move(layer));
    const int index = LayerCount() - 1;
    SetCurrentLayer(index);
    ClearCurrent();
    return index;
}

void TIELayerView::DeleteLayer(int i)
{
    if (LayerCount() < 2 || i < 0 || i >= LayerCount())
        return;
    const int old = m_current;
    m_layers.erase(m_layers.begin() + i);
    if (i == old) {
        // The deleted layer was current: force the walk from the same place.
        m_current = -1;
        // Example: four layers with 3 current; deleting 3 leaves 0..2, and min(3, 2) = 2 is asked
        // for.
        SetCurrentLayer(std::min(i, LayerCount() - 1));
    } else if (i < old) {
        m_current = old; // one past its new index, so SetCurrentLayer(old - 1) does run
        // Example: layers 0..3 with 2 current; deleting 1 moves the current layer to index 1, and
        // SetCurrentLayer(1) makes it current again. Deleting a layer above the current one moves
        // no index, so only Changed runs.
        SetCurrentLayer(old - 1);
    }
    Changed();
}

void TIELayerView::DeleteUpperLayers()
{
    while (LayerCount() > 1)
        m_layers.pop_back();
    m_current = 0;
    LayerAt(0).ResetFields();
    ClearCurrent();
}

void TIELayerView::FlattenLayers()
{
    // A single layer that renders as an exact copy of its raster already holds the flat
    // picture: only what rendering would not carry over goes (its fields, its all-opaque
    // plane). Rendering it into a fresh raster would cost a copy and the fresh memory's pages.
    if (RendersAsPlainCopy()) {
        TIELayer& base = LayerAt(0);
        base.ResetFields();
        base.Bitmap.DropAlphaPlane();
        base.Bitmap.SetPlatformBitmapStorage(true);
        Changed();
        return;
    }
    TIEBitmap flat;
    // Same storage as a layer raster, so the result can simply move into layer 0.
    flat.SetPlatformBitmapStorage(true);
    // Rendered before DeleteUpperLayers, which needs all layers gone and clears layer 0 just
    // before its raster is replaced.
    RenderLayersTo(flat);
    DeleteUpperLayers();
    TIEBitmap& base = LayerAt(0).Bitmap;
    if (flat.IsEmpty())
        base.Assign(flat);
    else
        base = std::move(flat);
    Changed();
}

void TIELayerView::ClearCurrent()
{
    TIEBitmap& b = Bitmap();
    b.Fill(m_background);
    b.DropAlphaPlane(false);
    Changed();
}

void TIELayerView::BlankCurrent()
{
    // The 1 x 1 raster is below the 2-pixel size that rendering and snapshots skip.
    Bitmap().Allocate(1, 1, ie24RGB);
    ClearCurrent();
}

void TIELayerView::DropCurrentAlpha(bool merge)
{
    Bitmap().DropAlphaPlane(merge, m_background);
    Changed();
}

int TIELayerView::LayerAtPoint(int x, int y, bool selectableOnly) const
{
    // Searched from the top down, so the first hit is the layer drawn uppermost.
    for (int i = LayerCount() - 1; i >= 0; --i) {
        const TIELayer& l = LayerAt(i);
        if (!l.Visible || !l.ScreenRect.contains(x, y))
            continue;
        if (selectableOnly && !l.Selectable)
            continue;
        const TIEBitmap* plane = l.Bitmap.ExistingAlphaPlane();
        if (plane && !plane->IsEmpty()) {
            const IERect& r = l.ScreenRect;
            // The client offset is scaled from ScreenRect size to plane size in 64-bit, with the
            // rectangle size floored at 1 against a zero divisor; e.g. a rectangle 200 wide over a
            // plane 100 wide maps x - left = 150 to column 75.
            const int px
                = std::clamp(int(int64_t(x - r.left) * plane->Width() / std::max(r.width(), 1)), 0,
                    plane->Width() - 1);
            const int py
                = std::clamp(int(int64_t(y - r.top) * plane->Height() / std::max(r.height(), 1)), 0,
                    plane->Height() - 1);
            // Fully transparent under the point: try the layer below. A layer without a plane, or
            // with an empty one, is hit anywhere in its rectangle.
            if (plane->Row(py)[px] == 0)
                continue;
        }
        return i;
    }
    return -1;
}

void TIELayerView::SetZoom(double percent)
{
    // The negated test also refuses NaN, for which percent > 0 is false.
    if (!(percent > 0) || percent == m_zoom)
        return;
    m_zoom = percent;
    Changed();
}

void TIELayerView::SetViewOrigin(int x, int y)
{
    if (x == m_originX && y == m_originY)
        return;
    m_originX = x;
    m_originY = y;
    Changed();
}

void TIELayerView::SetBackground(uint32_t colour)
{
    m_background = colour & 0x00FFFFFF;
    Changed();
}

void TIELayerView::SetEnableAlphaChannel(bool on)
{
    m_enableAlpha = on;
    Changed();
}

// --- Selection ------------------------------------------------------------------------------

void TIELayerView::SelectRect(int left, int top, int right, int bottom)
{
    const TIEBitmap& cur = Bitmap();
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // Example: on a 100 x 80 raster, SelectRect(120, 10, 50, 90) swaps to 50..120 and clips to
    // 50..99 x 10..79. A rectangle wholly right of the raster ends with left > right and
    // deselects.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, cur.Width() - 1);
    bottom = std::min(bottom, cur.Height() - 1);
    if (cur.IsEmpty() || left > right || top > bottom
        || !m_selMask.Allocate(cur.Width(), cur.Height(), ie8g)) {
        Deselect();
        return;
    }
    m_selMask.Fill(0);
    for (int y = top; y <= bottom; ++y)
        std::memset(m_selMask.Row(y) + left, 255, size_t(right - left + 1));
    m_selRect = { left, top, right, bottom };
    m_selected = true;
    Changed();
}

void TIELayerView::SelectMask(const TIEBitmap& mask)
{
    const TIEBitmap& cur = Bitmap();
    if (cur.IsEmpty() || mask.IsEmpty() || mask.PixelFormat() != ie8g
        || !m_selMask.Allocate(cur.Width(), cur.Height(), ie8g)) {
        Deselect();
        return;
    }
    m_selMask.Fill(0);
    // Starts inverted (left at the width, right at -1) so any selected byte pulls it into place;
    // right still below 0 afterwards means no byte was non-zero.
    IERect r { cur.Width(), cur.Height(), -1, -1 };
    const int w = std::min(cur.Width(), mask.Width());
    const int h = std::min(cur.Height(), mask.Height());
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = mask.Row(y);
        uint8_t* out = m_selMask.Row(y);
        for (int x = 0; x < w; ++x) {
            if (!in[x])
                continue;
            out[x] = in[x];
            r.left = std::min(r.left, x);
            r.right = std::max(r.right, x);
            r.top = std::min(r.top, y);
            r.bottom = std::max(r.bottom, y);
        }
    }
    if (r.right < 0) {
        Deselect();
        return;
    }
    m_selRect = r;
    m_selected = true;
    Changed();
}

void TIELayerView::Deselect()
{
    const bool was = m_selected;
    m_selected = false;
    m_selRect = {};
    m_selMask.Clear();
    if (was)
        Changed();
}

// --- Merging a pair -------------------------------------------------------------------------

namespace {

// Round half to even, then clamp to a byte.
uint8_t roundByte(double v)
{
    const double r = std::nearbyint(v);
    return uint8_t(r < 0 ? 0 : (r > 255 ? 255 : r));
}

} // namespace

void TIELayerView::MergeLayerPair(int i, int j, bool removeUpper)
{
    if (i < 0 || j < 0 || i >= LayerCount() || j >= LayerCount() || i == j)
        return;
    const int lo = std::min(i, j), up = std::max(i, j);
    TIELayer& A = LayerAt(lo);
    TIELayer& B = LayerAt(up);

    // Layers displayed at another size are brought to that size so both merge as shown; when
    // ResampleTo fails the layer keeps its raster.
    for (TIELayer* l : { &A, &B }) {
        if (l->Bitmap.IsEmpty())
            continue;
        if (l->EffectiveWidth() != l->Bitmap.Width()
            || l->EffectiveHeight() != l->Bitmap.Height()) {
            TIEBitmap scaled;
            scaled.SetPlatformBitmapStorage(true);
            if (ResampleTo(
                    l->Bitmap, scaled, l->EffectiveWidth(), l->EffectiveHeight(), m_zoomFilter))
                l->Bitmap = std::move(scaled);
        }
    }
    // 24-bit rows for both (1-bit: set bit white).
    for (TIELayer* l : { &A, &B })
        if (!l->Bitmap.IsEmpty() && l->Bitmap.PixelFormat() != ie24RGB)
            l->Bitmap.ConvertTo24Bit();

    int ax = A.OffsetX, ay = A.OffsetY, bx = B.OffsetX, by = B.OffsetY;
    // Shifts both offsets together until neither is negative, keeping their distance; e.g. A at x
    // -10 and B at x -30 become 0 and -20, then 20 and 0.
    if (ax < 0) {
        bx -= ax;
        ax = 0;
    }
    if (ay < 0) {
        by -= ay;
        ay = 0;
    }
    if (bx < 0) {
        ax -= bx;
        bx = 0;
    }
    if (by < 0) {
        ay -= by;
        by = 0;
    }
    const int aw = A.Bitmap.Width(), ah = A.Bitmap.Height();
    const int bw = B.Bitmap.Width(), bh = B.Bitmap.Height();
    const int right = std::max(ax + aw, bx + bw);
    const int bottom = std::max(ay + ah, by + bh);
    // Above layer 0 the canvas starts at the nearer of the two layers; a merge into layer 0 starts
    // at 0 and keeps layer 0's origin.
    const int left = lo > 0 ? std::min(ax, bx) : 0;
    const int top = lo > 0 ? std::min(ay, by) : 0;

    auto merged = std::make_unique<TIELayer>();
    TIEBitmap& N = merged->Bitmap;
    if (!N.Allocate(right - left, bottom - top, ie24RGB))
        return;
    TIEBitmap& NA = N.AlphaPlane();

    const TIEBitmap* planeA = A.Bitmap.ExistingAlphaPlane();
    const TIEBitmap* planeB = B.Bitmap.ExistingAlphaPlane();
    const int tA = std::clamp(A.Transparency, 0, 255);
    const int tB = std::clamp(B.Transparency, 0, 255);
    const uint8_t bg[3] = { BlueOf(m_background), GreenOf(m_background), RedOf(m_background) };
    bool allOpaque = true;
    for (int y = 0; y < N.Height(); ++y) {
        uint8_t* out = N.Row(y);
        uint8_t* outA = NA.Row(y);
        const int iy = y + top;
        const bool rowA = iy >= ay && iy < ay + ah;
        const bool rowB = iy >= by && iy < by + bh;
        for (int x = 0; x < N.Width(); ++x) {
            const int ix = x + left;
            const bool inA = rowA && ix >= ax && ix < ax + aw;
            const bool inB = rowB && ix >= bx && ix < bx + bw;
            const uint8_t* pa = inA ? A.Bitmap.Row(iy - ay) + 3 * (ix - ax) : nullptr;
            const uint8_t* pb = inB ? B.Bitmap.Row(iy - by) + 3 * (ix - bx) : nullptr;
            // Coverage is the plane's alpha (255 without a plane) capped by the layer's
            // Transparency, and 0 where the layer does not reach.
            const int aA
                = inA ? std::min(planeA ? int(planeA->Row(iy - ay)[ix - ax]) : 255, tA) : 0;
            const int aB
                = inB ? std::min(planeB ? int(planeB->Row(iy - by)[ix - bx]) : 255, tB) : 0;
            uint8_t* o = out + 3 * x;
            if (!inA && !inB) {
                std::memcpy(o, bg, 3);
                outA[x] = 0;
            } else if (!inA) {
                std::memcpy(o, pb, 3);
                outA[x] = uint8_t(aB);
            } else if (!inB) {
                std::memcpy(o, pa, 3);
                outA[x] = uint8_t(aA);
            } else {
                // Upper layer B over lower A: alpha = aB + (1 - aB) x aA, colours weighted the
                // same way; e.g. aA 255 and aB 128 give alpha 1 and an almost even mix. With both
                // coverages 0, B's colour is kept.
                const double alphaA = aA / 255.0, alphaB = aB / 255.0;
                const double k = (1 - alphaB) * alphaA;
                const double alpha = alphaB + k;
                for (int c = 0; c < 3; ++c)
                    o[c] = alpha != 0 ? roundByte((pb[c] * alphaB + pa[c] * k) / alpha) : pb[c];
                outA[x] = roundByte(alpha * 255);
            }
            allOpaque = allOpaque && outA[x] == 255;
        }
    }
    // Rendering uses a plane only when it is not marked FullyOpaque, so a partly transparent
    // result is marked so; an all-255 plane is dropped.
    if (allOpaque)
        N.DropAlphaPlane();
    else
        NA.SetFullyOpaque(false);

    if (lo > 0) {
        // The canvas's top-left corner in the layers' own offsets is the smaller of each pair.
        merged->OffsetX = std::min(A.OffsetX, B.OffsetX);
        merged->OffsetY = std::min(A.OffsetY, B.OffsetY);
    }
    merged->Locked = A.Locked;
    merged->ShowBox = A.ShowBox;
    merged->Selectable = A.Selectable;

    // Erasing the upper index first leaves index lo in place, since lo < up; the move then frees
    // the old lower layer.
    if (removeUpper)
        m_layers.erase(m_layers.begin() + up);
    m_layers[size_t(lo)] = std::move(merged);
    // -1 forces SetCurrentLayer to run even when lo was already current; it still walks below lo
    // if the merged layer is not selectable.
    m_current = -1;
    SetCurrentLayer(lo);
    Changed();
}

} // namespace borderlux
