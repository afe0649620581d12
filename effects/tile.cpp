#include "effects/tile.h"

#include "document/row_loop.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace borderlux {

namespace {

struct ShrinkColumn {
    uint32_t offset; ///< 3 x c0
    uint32_t fx;
};

BL_ROW_LOOP void shrinkRow(const uint8_t* row0, const uint8_t* row1, uint32_t fy, uint32_t next,
    const ShrinkColumn* columns, uint8_t* out, int width)
{
    const uint32_t gy = 32768 - fy;
    for (int x = 0; x < width; ++x) {
        const uint32_t fx = columns[x].fx;
        const uint32_t w2 = (fx * gy) >> 15, w1 = gy - w2;
        const uint32_t w4 = (fx * fy) >> 15, w3 = fy - w4;
        const uint8_t* a = row0 + columns[x].offset;
        const uint8_t* c = row1 + columns[x].offset;
        for (int k = 0; k < 3; ++k)
            out[3 * x + k]
                = uint8_t((a[k] * w1 + a[next + k] * w2 + c[k] * w3 + c[next + k] * w4) >> 15);
    }
}

// The reduction of a source to dw x dh (steps 1 and 2 of the formulas): tables built once,
// then one destination row at a time.
class Shrinker {
public:
    Shrinker(const TIEBitmap& source, int dw, int dh)
        : m_source(source)
        , m_dw(dw)
        // 64-bit steps: the products fit 31 bits only up to 65536 pixels, and the results are
        // the same wherever they do.
        , m_ys((int64_t(source.Height() - 1) * 32768) / dh)
        , m_columns(size_t(dw), ShrinkColumn {})
        // With one source column the second one has weight 0; it is read as the first one.
        , m_next(source.Width() > 1 ? 3 : 0)
    {
        const int64_t xs = (int64_t(source.Width() - 1) * 32768) / dw;
        for (int x = 0; x < dw; ++x) {
            const int64_t sx = x * xs;
            m_columns[size_t(x)] = { uint32_t(3 * (sx >> 15)), uint32_t(sx & 32767) };
        }
    }

    /// The first source row that destination row y reads.
    int FirstRow(int y) const { return int((y * m_ys) >> 15); }

    void Row(int y, uint8_t* out) const
    {
        const int64_t sy = y * m_ys;
        const int r0 = int(sy >> 15);
        const int r1 = r0 < m_source.Height() - 1 ? r0 + 1 : r0;
        shrinkRow(m_source.Row(r0), m_source.Row(r1), uint32_t(sy & 32767), m_next,
            m_columns.data(), out, m_dw);
    }

private:
    const TIEBitmap& m_source;
    const int m_dw;
    const int64_t m_ys;
    std::vector<ShrinkColumn> m_columns;
    const uint32_t m_next;
};

} // namespace

void ShrinkBilinear(const TIEBitmap& source, TIEBitmap& tile)
{
    const int dw = tile.Width(), dh = tile.Height();
    if (source.IsEmpty() || tile.IsEmpty() || dw > source.Width() || dh > source.Height()
        || source.PixelFormat() != ie24RGB || tile.PixelFormat() != ie24RGB || &tile == &source)
        return;
    const Shrinker shrink(source, dw, dh);
    for (int y = 0; y < dh; ++y)
        shrink.Row(y, tile.Row(y));
}

bool TileBitmap(const TIEBitmap& source, TIEBitmap& destination, int count)
{
    if (source.PixelFormat() != ie24RGB && !source.IsEmpty())
        return false;
    const int w = source.Width(), h = source.Height();
    const bool tiled = count > 0 && w / count >= kMinTileSize && h / count >= kMinTileSize;

    if (&destination != &source) {
        if (source.IsEmpty()) {
            destination.Clear();
            return true;
        }
        if (destination.Width() != w || destination.Height() != h
            || destination.PixelFormat() != ie24RGB || destination.HasAlphaPlane()) {
            if (!destination.Allocate(w, h, ie24RGB))
                return false;
        }
        const size_t used = size_t(w) * 3;
        for (int y = 0; y < h; ++y)
            std::memcpy(destination.Row(y), source.Row(y), used);
    }
    if (!tiled)
        return true;

    // The reduced copy is made in the top-left tile of the destination itself, which may be
    // the source: each of its rows waits in a small ring until no later row reads the source
    // row it replaces. The first row a destination row reads never decreases, and from two
    // tiles on it is never above the row itself, so the ring then holds one row; one tile of
    // the photo's own size needs two.
    const int tw = w / count, th = h / count;
    const Shrinker shrink(source, tw, th);
    int ringRows = 1;
    for (int y = 0; y < th; ++y)
        ringRows = std::max(ringRows, y - std::min(y, shrink.FirstRow(y)) + 1);
    const size_t tileRow = size_t(tw) * 3;
    std::vector<uint8_t> ring;
    try {
        ring.resize(size_t(ringRows) * tileRow);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int committed = 0;
    for (int y = 0; y < th; ++y) {
        shrink.Row(y, ring.data() + size_t(y % ringRows) * tileRow);
        const int stillRead = y + 1 < th ? shrink.FirstRow(y + 1) : th;
        for (; committed <= y && committed < stillRead; ++committed)
            std::memcpy(destination.Row(committed),
                ring.data() + size_t(committed % ringRows) * tileRow, tileRow);
    }

    // The other tiles are copies of the first.
    for (int r = 0; r < count; ++r)
        for (int y = 0; y < th; ++y) {
            const uint8_t* from = destination.Row(y);
            uint8_t* to = destination.Row(r * th + y);
            for (int c = r == 0 ? 1 : 0; c < count; ++c)
                std::memcpy(to + size_t(c) * tileRow, from, tileRow);
        }
    return true;
}

} // namespace borderlux
