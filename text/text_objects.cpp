/*
 * Implements the record helpers (point and pixel size conversion, format comparison, the
 * object-level format, and keeping formatIndex matched to the text) and the object list. The
 * setters change the template for a negative index without repainting, or change an object and
 * repaint the view. DrawObjects wraps the target as a QImage, then lays out and draws each box
 * that overlaps it. The view calls DrawObjects through the hook that UpdateViewHook sets while the
 * list holds objects. CopyObjectsToBack draws at scale 1 into the layer's raster, through a 24-bit
 * copy for other pixel formats.
 */
#include "text/text_objects.h"

#include "document/ie_bitmap_qimage.h"
#include "text/text_draw.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace borderlux {

namespace {

constexpr size_t kLogFontFace = 31;
constexpr size_t kFormatFace = 255;

// a x b / c rounded half away from zero, as the platform's MulDiv.
int mulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits so large heights cannot overflow. Rounding happens on the
    // magnitude: 792 / 96 = 8.25 gives 8, and 1344 / 72 = 18.67 gives 19.
    const int64_t p = int64_t(a) * b;
    const int64_t q = (std::llabs(p) * 2 + c) / (2 * int64_t(c));
    return int(p < 0 ? -q : q);
}

uint8_t greyOf(TRGB p)
{
    // The weights sum to 100, so white stays 255 and the result stays within 0..255.
    return uint8_t((21 * p.r + 71 * p.g + 8 * p.b) / 100);
}

uint8_t nearestEntry(const std::array<TRGB, 256>& palette, TRGB p)
{
    int best = 0;
    int bestDistance = INT32_MAX;
    // Squared RGB distance; the strict < keeps the lowest index on ties.
    for (int i = 0; i < 256; ++i) {
        const TRGB& e = palette[size_t(i)];
        const int dr = e.r - p.r, dg = e.g - p.g, db = e.b - p.b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return uint8_t(best);
}

// Writes the 24-bit pixels of `drawn` back into `target` in target's own format.
void copyBack(const TIEBitmap& drawn, TIEBitmap& target)
{
    const int w = target.Width();
    for (int y = 0; y < target.Height(); ++y) {
        const TRGB* s = reinterpret_cast<const TRGB*>(drawn.Row(y));
        uint8_t* d = target.Row(y);
        // Only grey, 1-bit and palette rasters are converted; any other format is left as it was.
        switch (target.PixelFormat()) {
        case ie8g:
            for (int x = 0; x < w; ++x)
                d[x] = greyOf(s[x]);
            break;
        case ie1g:
            for (int x = 0; x < w; ++x) {
                // Pixels are packed most significant bit first: x = 10 lands in byte 1 under mask
                // 0x20.
                const uint8_t bit = uint8_t(0x80 >> (x & 7));
                if (greyOf(s[x]) >= 128)
                    d[x >> 3] |= bit;
                else
                    d[x >> 3] &= uint8_t(~bit);
            }
            break;
        case ie8p:
            for (int x = 0; x < w; ++x)
                d[x] = nearestEntry(target.Palette(), s[x]);
            break;
        default:
            break;
        }
    }
}

} // namespace

int TIEFont::Size() const
{
    // Height -11 gives mulDiv(-11, 72, 96) = -8, so the size is 8 points.
    return -mulDiv(height, 72, kFontDpi);
}

void TIEFont::SetSize(int points)
{
    // 14 points give -mulDiv(14, 96, 72) = -19 pixels.
    height = -mulDiv(points, kFontDpi, 72);
}

bool TIECharFormat::SameFormat(const TIECharFormat& o) const
{
    return faceName == o.faceName && height == o.height && style == o.style && colour == o.colour
        && backColour == o.backColour && backStyle == o.backStyle && alignment == o.alignment;
}

TIECharFormat TIEVObject::ObjectFormat() const
{
    TIECharFormat f;
    f.faceName = font.faceName;
    f.height = font.height;
    // Weight 600 and up counts as bold, so the 700 that SetObjectFont writes reads back as bold.
    f.style = uint8_t((font.weight >= 600 ? fsBold : 0) | (font.italic ? fsItalic : 0)
        | (font.underline ? fsUnderline : 0) | (font.strikeOut ? fsStrikeOut : 0));
    f.colour = fontColour;
    f.backColour = brushColour;
    f.backStyle = charBackgroundStyle;
    f.alignment = alignment;
    return f;
}

void TIEVObject::EnsureFormats()
{
    // With no records yet, one record made from the object format covers every character.
    if (formats.empty() && !text.empty()) {
        formats.push_back(ObjectFormat());
        formats.back().useCount = int32_t(text.size());
        formatIndex.assign(text.size(), 0);
        return;
    }
    // Indexes added for new characters repeat the last one; use counts are then rebuilt from
    // scratch, and any index outside the table is reset to record 0.
    if (formatIndex.size() != text.size()) {
        // Characters without an index take the last one's format.
        const int32_t fill = formatIndex.empty() ? 0 : formatIndex.back();
        formatIndex.resize(text.size(), fill);
        for (TIECharFormat& f : formats)
            f.useCount = 0;
        for (int32_t& k : formatIndex) {
            if (k < 0 || size_t(k) >= formats.size())
                k = 0;
            if (!formats.empty())
                ++formats[size_t(k)].useCount;
        }
    }
}

void TIEVObject::DropUnusedFormats()
{
    // Maps old record numbers to new ones; for example, counts {0, 3, 2} keep two records,
    // renumber becomes {-1, 0, 1}, and index 2 becomes 1. Indexes to dropped or invalid records
    // become 0.
    std::vector<int32_t> renumber(formats.size(), -1);
    std::vector<TIECharFormat> kept;
    for (size_t k = 0; k < formats.size(); ++k) {
        if (formats[k].useCount > 0) {
            renumber[k] = int32_t(kept.size());
            kept.push_back(std::move(formats[k]));
        }
    }
    formats = std::move(kept);
    for (int32_t& k : formatIndex)
        k = k >= 0 && size_t(k) < renumber.size() && renumber[size_t(k)] >= 0 ? renumber[size_t(k)]
                                                                              : 0;
}

std::u32string WithoutCR(std::u32string text)
{
    std::erase(text, U'\r');
    return text;
}

// --- The list ---------------------------------------------------------------------------------

TIEVectObjects::TIEVectObjects(TIELayerView& view)
    : m_view(view)
{
}

TIEVectObjects::~TIEVectObjects()
{
    // Clears the hook only if this list set it, so the view is not left holding a lambda bound to
    // a destroyed list.
    if (m_hooked)
        m_view.OnDrawObjects = nullptr;
}

TIEVObject& TIEVectObjects::Object(int index)
{
    // Any negative index reaches the template; other indexes are not bounds-checked here.
    return index < 0 ? m_template : m_objects[size_t(index)];
}

const TIEVObject& TIEVectObjects::Object(int index) const
{
    return index < 0 ? m_template : m_objects[size_t(index)];
}

void TIEVectObjects::UpdateViewHook()
{
    if (!m_objects.empty() && !m_hooked) {
        // The lambda captures this, which is why the destructor and an emptied list remove it.
        m_view.OnDrawObjects = [this](TIEBitmap& target, const ObjectDrawContext& context) {
            DrawObjects(target, context);
        };
        m_hooked = true;
    } else if (m_objects.empty() && m_hooked) {
        m_view.OnDrawObjects = nullptr;
        m_hooked = false;
    }
}

void TIEVectObjects::changed(int index)
{
    // Template edits show nothing on screen, so only object edits repaint.
    if (index >= 0)
        m_view.Changed();
}

int TIEVectObjects::AddObject(int x1, int y1, int x2, int y2)
{
    TIEVObject o = m_template;
    o.x1 = std::min(x1, x2);
    o.y1 = std::min(y1, y2);
    o.x2 = std::max(x1, x2);
    o.y2 = std::max(y1, y2);
    // The template keeps the last rectangle, so a single click later makes a box of the same size.
    m_template.x1 = o.x1;
    m_template.y1 = o.y1;
    m_template.x2 = o.x2;
    m_template.y2 = o.y2;
    m_objects.push_back(std::move(o));
    m_selected.clear();
    UpdateViewHook();
    m_view.Changed();
    return int(m_objects.size()) - 1;
}

int TIEVectObjects::CreateObject(int px, int py, int rx, int ry)
{
    if (px == rx && py == ry) {
        // For example, template 10,10 to 73,73 and a click at 100,50 give 100,50 to 163,113: the
        // same 64 x 64 box.
        rx = px + (m_template.x2 - m_template.x1);
        ry = py + (m_template.y2 - m_template.y1);
    }
    return AddObject(px, py, rx, ry);
}

void TIEVectObjects::SetText(int index, std::u32string text)
{
    if (index >= ObjectCount())
        return;
    TIEVObject& o = Object(index);
    o.text = WithoutCR(std::move(text));
    // The old records are dropped, so EnsureFormats rebuilds one record from the object's current
    // format.
    o.formats.clear();
    o.formatIndex.clear();
    o.EnsureFormats();
    changed(index);
}

void TIEVectObjects::SetBorderStyle(int index, TIEPenStyle style)
{
    if (index >= ObjectCount())
        return;
    Object(index).borderStyle = style;
    changed(index);
}

void TIEVectObjects::SetCharBackgroundStyle(int index, TIEBrushStyle style)
{
    if (index >= ObjectCount())
        return;
    Object(index).charBackgroundStyle = style;
    changed(index);
}

void TIEVectObjects::SetSingleFormat(int index, bool single)
{
    if (index >= ObjectCount())
        return;
    Object(index).singleFormat = single;
    changed(index);
}

void TIEVectObjects::SetObjectFont(int index, const TIEFont& font)
{
    if (index >= ObjectCount())
        return;
    TIEVObject& o = Object(index);
    // Keeps at most 31 bytes of the name.
    o.font.faceName = font.name.substr(0, kLogFontFace);
    o.font.height = font.height;
    o.font.weight = (font.style & fsBold) ? 700 : 400;
    o.font.italic = font.style & fsItalic;
    o.font.underline = font.style & fsUnderline;
    o.font.strikeOut = font.style & fsStrikeOut;
    o.fontColour = font.colour;
    changed(index);
}

void TIEVectObjects::SelectObject(int index)
{
    if (index < 0 || index >= ObjectCount())
        return;
    m_selected.assign(1, index);
    if (OnObjectSelect)
        OnObjectSelect();
    m_view.Changed();
}

void TIEVectObjects::UnselectAllObjects()
{
    m_selected.clear();
    if (OnObjectSelect)
        OnObjectSelect();
    m_view.Changed();
}

void TIEVectObjects::RemoveAllObjects()
{
    m_selected.clear();
    m_objects.clear();
    m_objects.shrink_to_fit();
    UpdateViewHook();
    m_view.Changed();
}

int TIEVectObjects::ObjectAt(double x, double y) const
{
    // Searches from the end because later objects are drawn on top. x < x2 + 1 accepts fractional
    // points inside the inclusive last pixel.
    for (int i = ObjectCount() - 1; i >= 0; --i) {
        const TIEVObject& o = m_objects[size_t(i)];
        if (x >= o.x1 && x < o.x2 + 1 && y >= o.y1 && y < o.y2 + 1)
            return i;
    }
    return -1;
}

void TIEVectObjects::DrawObjects(TIEBitmap& target, const ObjectDrawContext& context) const
{
    if (m_objects.empty())
        return;
    QImage image = PlatformBitmap(target);
    if (image.isNull())
        return;
    QPainter painter(&image);
    const QRect area = image.rect();
    // Drawn in list order, so later boxes cover earlier ones; boxes wholly outside the image are
    // skipped.
    for (const TIEVObject& o : m_objects) {
        const QRect box = ObjectBoxAt(o, context.zoom, context.originX, context.originY);
        if (!box.intersects(area))
            continue;
        DrawTextBox(
            painter, o, LayOutTextBox(o, box, context.zoom, context.antialias), context.antialias);
    }
}

void TIEVectObjects::CopyObjectsToBack(bool antialias)
{
    TIEBitmap& raster = m_view.Bitmap();
    if (!m_objects.empty() && !raster.IsEmpty()) {
        // Zoom 1 and origin 0, 0 put each box at its image rectangle.
        const ObjectDrawContext atImageScale { 1.0, 0.0, 0.0, antialias };
        if (raster.PixelFormat() == ie24RGB) {
            DrawObjects(raster, atImageScale);
        } else {
            TIEBitmap drawn;
            // If the copy cannot be allocated nothing is drawn, but the view is still repainted
            // below.
            if (drawn.Allocate(raster.Width(), raster.Height(), ie24RGB)) {
                for (int y = 0; y < raster.Height(); ++y) {
                    TRGB* d = drawn.PixelPtr(0, y);
                    for (int x = 0; x < raster.Width(); ++x)
                        d[x] = raster.PixelAsRGB(x, y);
                }
                DrawObjects(drawn, atImageScale);
                copyBack(drawn, raster);
            }
        }
    }
    m_view.Changed();
}

} // namespace borderlux
