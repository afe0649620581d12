#include "document/img_proc.h"

#include "document/layer_view.h"
#include "document/pixel_ops.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace borderlux {

struct TImgProc::Entry {
    TIEBitmap snapshot;
    int layerIndex = -1;
    TIEUndoSource kind = ieuImage;
    std::string caption;
};

TImgProc::TImgProc(TIELayerView& view)
    : m_view(view)
{
}

TImgProc::~TImgProc() = default;

TIEBitmap* TImgProc::Bitmap()
{
    TIEBitmap& b = m_view.Bitmap();
    return b.IsEmpty() ? nullptr : &b;
}

void TImgProc::push(std::vector<std::unique_ptr<Entry>>& list, const std::string& caption)
{
    if (m_undoLimit <= 0)
        return;
    TIEBitmap* bmp = Bitmap();
    if (!bmp || bmp->Width() < 2 || bmp->Height() < 2)
        return;
    auto entry = std::make_unique<Entry>();
    // Threshold 0 with file storage preferred: every snapshot gets a temporary file of its own.
    // Assign writes it with pwrite and never maps it, so it stays out of resident memory.
    entry->snapshot.SetPreferFileStorage(true);
    entry->snapshot.SetLargeRasterThreshold(0);
    entry->snapshot.Assign(*bmp);
    entry->snapshot.ReleaseMapping();
    if (entry->snapshot.IsEmpty())
        return;
    entry->layerIndex = m_view.CurrentLayer();
    entry->caption = caption;
    while (int(list.size()) >= m_undoLimit)
        list.erase(list.begin());
    list.push_back(std::move(entry));
}

void TImgProc::SaveSnapshot(TIEUndoSource source)
{
    if (source == ieuImage)
        push(m_undo, {});
}

void TImgProc::SaveCaptionedSnapshot(const std::string& caption, TIEUndoSource source)
{
    TIEBitmap* bmp = Bitmap();
    if (source == ieuImage && bmp && bmp->Width() >= 2 && bmp->Height() >= 2)
        push(m_undo, caption);
}

std::string TImgProc::SnapshotCaption(int position) const
{
    if (position < 0 || position >= SnapshotCount())
        return {};
    return m_undo[size_t(SnapshotCount() - 1 - position)]->caption;
}

void TImgProc::RestoreSnapshot(int position, bool alsoRedo)
{
    if (!Bitmap() || position < 0 || position >= SnapshotCount())
        return;
    Entry& e = *m_undo[size_t(SnapshotCount() - 1 - position)];
    if (alsoRedo)
        push(m_redo, e.caption);
    if (e.kind != ieuImage)
        return;
    const int index = std::clamp(e.layerIndex, 0, m_view.LayerCount() - 1);
    TIEBitmap& target = e.layerIndex >= 0 ? m_view.LayerAt(index).Bitmap : m_view.Bitmap();
    target.Assign(e.snapshot);
    e.snapshot.ReleaseMapping();
    m_view.Changed();
}

void TImgProc::DiscardLatestSnapshot()
{
    if (!m_undo.empty())
        m_undo.pop_back();
}

void TImgProc::DiscardSnapshotAt(int position)
{
    if (position < 0 || position >= SnapshotCount())
        return;
    m_undo.erase(m_undo.begin() + (SnapshotCount() - 1 - position));
}

void TImgProc::DiscardAllSnapshots()
{
    while (!m_undo.empty())
        m_undo.erase(m_undo.begin());
}

void TImgProc::DiscardAllRedo()
{
    while (!m_redo.empty())
        m_redo.erase(m_redo.begin());
}

// --- Processing frame -----------------------------------------------------------------------

namespace {

// Copies the columns left .. left + width - 1 of every row of src (starting at row top) into
// dst, which is width wide; any pixel format.
void copyRect(const TIEBitmap& src, TIEBitmap& dst, int left, int top)
{
    const int bpp = BitsPerPixel(src.PixelFormat());
    for (int y = 0; y < dst.Height(); ++y) {
        const uint8_t* in = src.Row(top + y);
        uint8_t* out = dst.Row(y);
        if (bpp >= 8) {
            const int bytes = bpp / 8;
            std::memcpy(out, in + int64_t(left) * bytes, size_t(dst.Width()) * size_t(bytes));
        } else {
            std::memset(out, 0, size_t(dst.RowLength()));
            for (int x = 0; x < dst.Width(); ++x) {
                const int s = left + x;
                if (in[s >> 3] & (0x80 >> (s & 7)))
                    out[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
        }
    }
}

// The selection's bounding rectangle copied out of the raster, with the mask cut to it.
struct SelectionCopy {
    TIEBitmap bitmap;
    TIEBitmap mask;
    int left = 0;
    int top = 0;
};

// Writes the selected pixels of one row of the copy back into the raster's row, run by run of
// selected pixels; chosen once per frame by pixel size, so the loops carry no format test.
// (left: the copy's first column in the raster.)
using WriteBackRow
    = void (*)(uint8_t* out, const uint8_t* in, const uint8_t* sel, int left, int width);

template <int Bytes>
void writeBackBytes(uint8_t* out, const uint8_t* in, const uint8_t* sel, int left, int width)
{
    int x = 0;
    while (x < width) {
        while (x < width && !sel[x])
            ++x;
        const int start = x;
        while (x < width && sel[x])
            ++x;
        if (x > start)
            std::memcpy(out + int64_t(left + start) * Bytes, in + int64_t(start) * Bytes,
                size_t(x - start) * Bytes);
    }
}

void writeBackBits(uint8_t* out, const uint8_t* in, const uint8_t* sel, int left, int width)
{
    for (int x = 0; x < width; ++x) {
        if (!sel[x])
            continue;
        const int dx = left + x;
        const uint8_t bit = uint8_t(0x80 >> (dx & 7));
        if (in[x >> 3] & (0x80 >> (x & 7)))
            out[dx >> 3] |= bit;
        else
            out[dx >> 3] &= uint8_t(~bit);
    }
}

// The alpha of the selected pixels; returns the smallest value written (255 when none).
uint8_t writeBackAlphaRow(uint8_t* out, const uint8_t* in, const uint8_t* sel, int width)
{
    uint8_t least = 255;
    int x = 0;
    while (x < width) {
        while (x < width && !sel[x])
            ++x;
        const int start = x;
        while (x < width && sel[x]) {
            least = std::min(least, in[x]);
            ++x;
        }
        if (x > start)
            std::memcpy(out + start, in + start, size_t(x - start));
    }
    return least;
}

} // namespace

bool TImgProc::Process(const std::string& caption, std::span<const TIEPixelFormat> accepted,
    bool honourSelection, const FrameOperation& operation)
{
    TIEBitmap* bmp = Bitmap();
    if (!bmp)
        return false;
    if (m_autoUndo && bmp->Width() >= 2 && bmp->Height() >= 2)
        SaveCaptionedSnapshot(caption);
    if (!accepted.empty()
        && std::find(accepted.begin(), accepted.end(), bmp->PixelFormat()) == accepted.end())
        bmp->ConvertTo24Bit();

    // Whatever happens in the operation, the frame ends with the view told of the change.
    struct Notify {
        TIELayerView& view;
        ~Notify() { view.Changed(); }
    } notify { m_view };

    std::unique_ptr<SelectionCopy> copy;
    if (honourSelection && m_view.HasSelection()) {
        const TIEBitmap& mask = m_view.SelectionMask();
        IERect r = m_view.SelectionRect();
        // The raster may have changed size since the selection was made.
        r.right = std::min({ r.right, bmp->Width() - 1, mask.Width() - 1 });
        r.bottom = std::min({ r.bottom, bmp->Height() - 1, mask.Height() - 1 });
        if (r.right >= r.left && r.bottom >= r.top) {
            const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
            copy = std::make_unique<SelectionCopy>();
            copy->bitmap.SetPreferFileStorage(false);
            copy->mask.SetPreferFileStorage(false);
            // Running on the whole raster instead would ignore the user's selection.
            if (!copy->bitmap.Allocate(w, h, bmp->PixelFormat())
                || !copy->mask.Allocate(w, h, ie8g))
                throw std::bad_alloc();
            copy->bitmap.Palette() = bmp->Palette();
            copyRect(*bmp, copy->bitmap, r.left, r.top);
            copyRect(mask, copy->mask, r.left, r.top);
            // The rectangle's alpha comes along, so an operation that writes some alpha values
            // keeps the others as they were.
            if (const TIEBitmap* plane = bmp->ExistingAlphaPlane();
                plane && plane->Width() == bmp->Width() && plane->Height() == bmp->Height()) {
                TIEBitmap& cp = copy->bitmap.AlphaPlane();
                copyRect(*plane, cp, r.left, r.top);
                cp.SetFullyOpaque(plane->FullyOpaque());
            }
            copy->left = r.left;
            copy->top = r.top;
        }
    }

    if (!copy) {
        operation(*bmp);
        return true;
    }
    operation(copy->bitmap);

    const TIEBitmap& c = copy->bitmap;
    const TIEBitmap& m = copy->mask;
    // An operation that changed the copy's format or size has nothing that fits back.
    if (c.PixelFormat() != bmp->PixelFormat() || c.Width() != m.Width() || c.Height() != m.Height())
        return true;
    const int bpp = BitsPerPixel(c.PixelFormat());
    const WriteBackRow writeRow = bpp == 24 ? writeBackBytes<3>
        : bpp == 8                          ? writeBackBytes<1>
                                            : writeBackBits;
    for (int y = 0; y < c.Height(); ++y)
        writeRow(bmp->Row(copy->top + y), c.Row(y), m.Row(y), copy->left, c.Width());
    if (c.PixelFormat() == ie8p)
        bmp->Palette() = c.Palette();
    if (const TIEBitmap* plane = c.ExistingAlphaPlane(); plane && !plane->FullyOpaque()) {
        TIEBitmap& target = bmp->AlphaPlane();
        uint8_t least = 255;
        for (int y = 0; y < c.Height(); ++y)
            least = std::min(least,
                writeBackAlphaRow(
                    target.Row(copy->top + y) + copy->left, plane->Row(y), m.Row(y), c.Width()));
        if (least < 255)
            target.SetFullyOpaque(false);
    }
    return true;
}

// --- Operations -----------------------------------------------------------------------------

void TImgProc::SetTransparentColors(TRGB min, TRGB max, uint8_t alpha)
{
    Process("SetTransparentColors", {}, true,
        [&](TIEBitmap& bmp) { SetTransparentColorsBitmap(bmp, min, max, alpha); });
}

void TImgProc::Resample(int newWidth, int newHeight, TResampleFilter filter)
{
    TIEBitmap* bmp = Bitmap();
    if (!bmp)
        return;
    if (m_autoUndo)
        SaveCaptionedSnapshot(
            "Resample " + std::to_string(newWidth) + "," + std::to_string(newHeight));
    // The result is built with the raster's own storage settings and then moved in: the same
    // raster an Assign would give, without copying it once more.
    TIEBitmap result;
    result.SetPreferFileStorage(bmp->PreferFileStorage());
    result.SetLargeRasterThreshold(bmp->LargeRasterThreshold());
    result.SetPlatformBitmapStorage(bmp->PlatformBitmapStorage());
    if (!ResampleTo(*bmp, result, newWidth, newHeight, filter))
        return;
    *bmp = std::move(result);
    m_view.Changed();
}

} // namespace borderlux
