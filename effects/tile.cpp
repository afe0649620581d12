#include "effects/tile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace borderlux {

namespace {

// Column tables of the reduction, one entry per destination column.
struct ShrinkColumns {
    std::vector<uint32_t> offset; ///< 3 x c0
    std::vector<uint32_t> fx;
};

// One destination row from source rows row0 and row1 (fy its fraction), columns [from, width).
// `next` is the byte step from column c0 to c1 (0 for a one-column source).
void shrinkRowScalar(const uint8_t* row0, const uint8_t* row1, uint32_t fy, uint32_t next,
    const ShrinkColumns& columns, uint8_t* out, int from, int width)
{
    const uint32_t gy = 32768 - fy;
    for (int x = from; x < width; ++x) {
        const uint32_t fx = columns.fx[size_t(x)];
        const uint32_t w2 = (fx * gy) >> 15, w1 = gy - w2;
        const uint32_t w4 = (fx * fy) >> 15, w3 = fy - w4;
        const uint8_t* a = row0 + columns.offset[size_t(x)];
        const uint8_t* c = row1 + columns.offset[size_t(x)];
        for (int k = 0; k < 3; ++k)
            out[3 * x + k]
                = uint8_t((a[k] * w1 + a[next + k] * w2 + c[k] * w3 + c[next + k] * w4) >> 15);
    }
}

std::atomic<bool> g_simdAllowed { true };

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BL_HAVE_AVX2_SHRINK 1

bool haveAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes && g_simdAllowed.load(std::memory_order_relaxed);
}

// Eight destination pixels at a time: the two source pixels of a row are read as two
// 32-bit words (bytes c0.b c0.g c0.r c1.b at 3 c0, and c0.r c1.b c1.g c1.r at 3 c0 + 2, never
// past c1), the formulas run on 32-bit lanes (every product stays below 2^31), and the eight
// results are packed to 24 bytes. Returns the first column left for the scalar loop: the last
// block's stores reach 8 bytes past it, so it stops two pixels short of the row's end.
__attribute__((target("avx2"))) int shrinkRowAvx2(const uint8_t* row0, const uint8_t* row1,
    uint32_t fy, const ShrinkColumns& columns, uint8_t* out, int width)
{
    const __m256i vfy = _mm256_set1_epi32(int(fy));
    const __m256i vgy = _mm256_set1_epi32(int(32768 - fy));
    const __m256i bytes = _mm256_set1_epi32(0xFF);
    // Per 128-bit half: the low three bytes of each of four words, then filler.
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
        1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const auto* r0 = reinterpret_cast<const int*>(row0);
    const auto* r1 = reinterpret_cast<const int*>(row1);
    int x = 0;
    for (; x + 10 <= width; x += 8) {
        const __m256i off
            = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&columns.offset[size_t(x)]));
        const __m256i fx
            = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&columns.fx[size_t(x)]));
        const __m256i w2 = _mm256_srli_epi32(_mm256_mullo_epi32(fx, vgy), 15);
        const __m256i w1 = _mm256_sub_epi32(vgy, w2);
        const __m256i w4 = _mm256_srli_epi32(_mm256_mullo_epi32(fx, vfy), 15);
        const __m256i w3 = _mm256_sub_epi32(vfy, w4);
        const __m256i off2 = _mm256_add_epi32(off, _mm256_set1_epi32(2));
        const __m256i a = _mm256_i32gather_epi32(r0, off, 1); // c0 of row 0
        const __m256i b = _mm256_srli_epi32(_mm256_i32gather_epi32(r0, off2, 1), 8); // c1
        const __m256i c = _mm256_i32gather_epi32(r1, off, 1);
        const __m256i d = _mm256_srli_epi32(_mm256_i32gather_epi32(r1, off2, 1), 8);
        __m256i result = _mm256_setzero_si256();
        for (int k = 0; k < 3; ++k) {
            const int shift = 8 * k;
            const __m256i sum = _mm256_add_epi32(
                _mm256_add_epi32(
                    _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(a, shift), bytes), w1),
                    _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(b, shift), bytes), w2)),
                _mm256_add_epi32(
                    _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(c, shift), bytes), w3),
                    _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(d, shift), bytes), w4)));
            result = _mm256_or_si256(result, _mm256_slli_epi32(_mm256_srli_epi32(sum, 15), shift));
        }
        const __m256i packed = _mm256_shuffle_epi8(result, pack);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + 3 * x + 12), _mm256_extracti128_si256(packed, 1));
    }
    return x;
}
#endif

void shrinkRow(const uint8_t* row0, const uint8_t* row1, uint32_t fy, uint32_t next,
    const ShrinkColumns& columns, uint8_t* out, int width)
{
    int from = 0;
#ifdef BL_HAVE_AVX2_SHRINK
    if (next == 3 && haveAvx2())
        from = shrinkRowAvx2(row0, row1, fy, columns, out, width);
#endif
    shrinkRowScalar(row0, row1, fy, next, columns, out, from, width);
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
        , m_columns { std::vector<uint32_t>(size_t(dw)), std::vector<uint32_t>(size_t(dw)) }
        // With one source column the second one has weight 0; it is read as the first one.
        , m_next(source.Width() > 1 ? 3 : 0)
    {
        const int64_t xs = (int64_t(source.Width() - 1) * 32768) / dw;
        for (int x = 0; x < dw; ++x) {
            const int64_t sx = x * xs;
            m_columns.offset[size_t(x)] = uint32_t(3 * (sx >> 15));
            m_columns.fx[size_t(x)] = uint32_t(sx & 32767);
        }
    }

    /// The first source row that destination row y reads.
    int FirstRow(int y) const { return int((y * m_ys) >> 15); }

    void Row(int y, uint8_t* out) const
    {
        const int64_t sy = y * m_ys;
        const int r0 = int(sy >> 15);
        const int r1 = r0 < m_source.Height() - 1 ? r0 + 1 : r0;
        shrinkRow(
            m_source.Row(r0), m_source.Row(r1), uint32_t(sy & 32767), m_next, m_columns, out, m_dw);
    }

private:
    const TIEBitmap& m_source;
    const int m_dw;
    const int64_t m_ys;
    ShrinkColumns m_columns;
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

void SetShrinkSimd(bool on)
{
    g_simdAllowed.store(on, std::memory_order_relaxed);
}

} // namespace borderlux
