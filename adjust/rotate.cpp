#include "adjust/rotate.h"

#include "document/layer_view.h"
#include "document/parallel_rows.h"
#include "document/row_loop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BL_ROTATE_X86 1
#define BL_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif

namespace borderlux {

namespace {

// A raster to be moved into `like`: the same storage settings, so a layer's raster stays in
// platform-bitmap storage and a large one may go to a file as the policy says.
bool allocateLike(const TIEBitmap& like, TIEBitmap& result, int width, int height)
{
    result.SetPreferFileStorage(like.PreferFileStorage());
    result.SetLargeRasterThreshold(like.LargeRasterThreshold());
    result.SetPlatformBitmapStorage(like.PlatformBitmapStorage());
    return result.Allocate(width, height, like.PixelFormat());
}

// Whether the raster is one Rotate works on directly.
bool turnable(TIEBitmap& bmp)
{
    if (bmp.IsEmpty())
        return false;
    if (bmp.PixelFormat() != ie24RGB && bmp.PixelFormat() != ie8g && !bmp.ConvertTo24Bit())
        return false;
    return true;
}

// A plane that does not match its raster's size cannot be turned along with it.
const TIEBitmap* matchingPlane(const TIEBitmap& bmp)
{
    const TIEBitmap* plane = bmp.ExistingAlphaPlane();
    if (plane && plane->Width() == bmp.Width() && plane->Height() == bmp.Height()
        && !plane->IsEmpty())
        return plane;
    return nullptr;
}

// --- Quarter turns ------------------------------------------------------------------------

// Tiles of 256 destination rows by 16 destination columns: a tile reads 16 source rows, 768
// bytes of each (whole cache lines, used up within the tile), and writes 48 bytes to each of
// 256 destination rows, whose lines the next tile along the rows completes while they are
// still cached. Measured against square tiles of 16 to 64 pixels on the 6000 x 4000 photo.
constexpr int kTile = 256;
constexpr int kTileCols = 16;

// One pixel of N bytes. Inside a row 3-byte pixels move as 4 bytes: the extra byte lands on the
// next pixel, which is written after it (by this tile or the next one along the row).
template <int N>
inline __attribute__((always_inline)) void movePixel(uint8_t* out, const uint8_t* in)
{
    if constexpr (N == 3) {
        uint32_t v;
        std::memcpy(&v, in, 4);
        std::memcpy(out, &v, 4);
    } else {
        *out = *in;
    }
}

// dst (H x W) from src (W x H), rows [rowBegin, rowEnd) of dst:
// clockwise new(x, y) = old(y, H - 1 - x); counter-clockwise new(x, y) = old(W - 1 - y, x).
// The 4-byte moves never touch a byte outside either raster: the last pixel of every
// destination row moves as 3 bytes (its 4th byte would be the next row's, written already), and
// so does the only source pixel without a byte after it in the raster, the last pixel of the
// last row, which a clockwise turn reads at destination column 0.
// Only the columns [colBegin, dstWidth) are written; a 4-byte move spills only into the pixel to
// its right, which is written after it.
template <int N>
inline __attribute__((always_inline)) void transposeRows(const uint8_t* src, int64_t srcStride,
    int srcHeight, uint8_t* dst, int64_t dstStride, int dstWidth, int dstHeight, bool clockwise,
    int rowBegin, int rowEnd, int colBegin)
{
    const int srcWidth = dstHeight;
    const int64_t step = clockwise ? -srcStride : srcStride;
    for (int ty = rowBegin; ty < rowEnd; ty += kTile) {
        const int yEnd = std::min(ty + kTile, rowEnd);
        for (int tx = colBegin; tx < dstWidth; tx += kTileCols) {
            const int xEnd = std::min(tx + kTileCols, dstWidth);
            const int fastEnd = std::min(xEnd, dstWidth - 1);
            for (int y = ty; y < yEnd; ++y) {
                uint8_t* out = dst + int64_t(y) * dstStride;
                // Column y of the source read upwards from row H - 1 - tx, or column W - 1 - y
                // read downwards from row tx.
                const uint8_t* in = clockwise
                    ? src + int64_t(srcHeight - 1 - tx) * srcStride + y * N
                    : src + int64_t(tx) * srcStride + (srcWidth - 1 - y) * N;
                int x = tx;
                if (N == 3 && clockwise && x == 0) {
                    std::memcpy(out, in, N);
                    ++x;
                    in += step;
                }
                for (; x < fastEnd; ++x, in += step)
                    movePixel<N>(out + x * N, in);
                if (x < xEnd)
                    std::memcpy(out + x * N, in, N);
            }
        }
    }
}

BL_ROW_LOOP void transposeRows3(const uint8_t* src, int64_t srcStride, int srcHeight, uint8_t* dst,
    int64_t dstStride, int dstWidth, int dstHeight, bool clockwise, int rowBegin, int rowEnd,
    int colBegin)
{
    transposeRows<3>(src, srcStride, srcHeight, dst, dstStride, dstWidth, dstHeight, clockwise,
        rowBegin, rowEnd, colBegin);
}

BL_ROW_LOOP void transposeRows1(const uint8_t* src, int64_t srcStride, int srcHeight, uint8_t* dst,
    int64_t dstStride, int dstWidth, int dstHeight, bool clockwise, int rowBegin, int rowEnd)
{
    transposeRows<1>(src, srcStride, srcHeight, dst, dstStride, dstWidth, dstHeight, clockwise,
        rowBegin, rowEnd, 0);
}

std::atomic<bool> g_transposeSimd { true };

#ifdef BL_ROTATE_X86

// GCC 12's headers trip these on the undefined source of the masked intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

bool haveAvx512Vbmi()
{
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vbmi");
    return yes;
}

// 16 x 16 pixels of 3 bytes: register i holds the 16 pixels at src + i srcStep (read as 48
// bytes, widened to 4 bytes each), and after the transposition register k holds element k of
// every register, written as 48 bytes to dst + k dstStep. Masked loads and stores touch no byte
// outside the 48 of a row, so neither raster is read or written past its pixels.
BL_AVX512_VBMI inline void transposeBlock3(
    const uint8_t* src, int64_t srcStep, uint8_t* dst, int64_t dstStep)
{
    constexpr __mmask64 k48 = 0x0000FFFFFFFFFFFFull;
    // Pixel i's bytes 3i .. 3i + 2 into dword i (its 4th byte unused), and back.
    const __m512i widen
        = _mm512_set_epi8(47, 47, 46, 45, 44, 44, 43, 42, 41, 41, 40, 39, 38, 38, 37, 36, 35, 35,
            34, 33, 32, 32, 31, 30, 29, 29, 28, 27, 26, 26, 25, 24, 23, 23, 22, 21, 20, 20, 19, 18,
            17, 17, 16, 15, 14, 14, 13, 12, 11, 11, 10, 9, 8, 8, 7, 6, 5, 5, 4, 3, 2, 2, 1, 0);
    const __m512i narrow = _mm512_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 62, 61,
        60, 58, 57, 56, 54, 53, 52, 50, 49, 48, 46, 45, 44, 42, 41, 40, 38, 37, 36, 34, 33, 32, 30,
        29, 28, 26, 25, 24, 22, 21, 20, 18, 17, 16, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
    __m512i r[16], t[16];
    for (int i = 0; i < 16; ++i)
        r[i] = _mm512_permutexvar_epi8(widen, _mm512_maskz_loadu_epi8(k48, src + i * srcStep));
    // Within each 128-bit lane l: t[4g + k] holds element 4l + k of registers 4g .. 4g + 3.
    for (int g = 0; g < 16; g += 4) {
        const __m512i a0 = _mm512_unpacklo_epi32(r[g], r[g + 1]);
        const __m512i a1 = _mm512_unpackhi_epi32(r[g], r[g + 1]);
        const __m512i b0 = _mm512_unpacklo_epi32(r[g + 2], r[g + 3]);
        const __m512i b1 = _mm512_unpackhi_epi32(r[g + 2], r[g + 3]);
        t[g] = _mm512_unpacklo_epi64(a0, b0);
        t[g + 1] = _mm512_unpackhi_epi64(a0, b0);
        t[g + 2] = _mm512_unpacklo_epi64(a1, b1);
        t[g + 3] = _mm512_unpackhi_epi64(a1, b1);
    }
    // Lane l of the four groups' t[4g + k] gathered into output 4l + k.
    for (int k = 0; k < 4; ++k) {
        const __m512i v0 = _mm512_shuffle_i32x4(t[k], t[4 + k], 0x88);
        const __m512i v1 = _mm512_shuffle_i32x4(t[k], t[4 + k], 0xDD);
        const __m512i w0 = _mm512_shuffle_i32x4(t[8 + k], t[12 + k], 0x88);
        const __m512i w1 = _mm512_shuffle_i32x4(t[8 + k], t[12 + k], 0xDD);
        const __m512i out[4]
            = { _mm512_shuffle_i32x4(v0, w0, 0x88), _mm512_shuffle_i32x4(v1, w1, 0x88),
                  _mm512_shuffle_i32x4(v0, w0, 0xDD), _mm512_shuffle_i32x4(v1, w1, 0xDD) };
        for (int l = 0; l < 4; ++l)
            _mm512_mask_storeu_epi8(
                dst + (4 * l + k) * dstStep, k48, _mm512_permutexvar_epi8(narrow, out[l]));
    }
}

// Rows [rowBegin, rowEnd) of dst in whole 16 x 16 blocks, in groups of kGroup destination rows
// walked along the source rows: the group's source lines and destination rows stay cached
// between neighbouring blocks (32 measured best against 16, 64, 128 and 256 on the 6000 x 4000
// photo). Returns the first column left to the plain loop; the rows below the last whole block
// are left to it too.
constexpr int kGroup = 32;

BL_AVX512_VBMI int transposeRowsAvx512(const uint8_t* src, int64_t ss, int srcHeight, uint8_t* dst,
    int64_t ds, int dstWidth, int dstHeight, bool clockwise, int rowBegin, int rowEnd)
{
    const int srcWidth = dstHeight;
    const int cols = dstWidth / 16 * 16;
    for (int gy = rowBegin; gy + 16 <= rowEnd; gy += kGroup) {
        const int gEnd = std::min(gy + kGroup, rowBegin + (rowEnd - rowBegin) / 16 * 16);
        for (int x0 = 0; x0 < cols; x0 += 16) {
            for (int y0 = gy; y0 < gEnd; y0 += 16) {
                if (clockwise)
                    transposeBlock3(src + int64_t(srcHeight - 1 - x0) * ss + int64_t(y0) * 3, -ss,
                        dst + int64_t(y0) * ds + int64_t(x0) * 3, ds);
                else
                    transposeBlock3(src + int64_t(x0) * ss + int64_t(srcWidth - 16 - y0) * 3, ss,
                        dst + int64_t(y0 + 15) * ds + int64_t(x0) * 3, -ds);
            }
        }
    }
    return cols;
}

#pragma GCC diagnostic pop

#endif

} // namespace

void SetTransposeSimd(bool on)
{
    g_transposeSimd.store(on, std::memory_order_relaxed);
}

void TransposeInto(const TIEBitmap& src, TIEBitmap& dst, bool clockwise)
{
    const uint8_t* s = src.Row(0);
    uint8_t* d = dst.Row(0);
    const int64_t ss = src.RowLength(), ds = dst.RowLength();
    const int dw = dst.Width(), dh = dst.Height(), sh = src.Height();
    const bool three = src.PixelFormat() == ie24RGB;
    // Whole bands of tiles per thread, so no two threads write the same cache line.
    const int bands = (dh + kTile - 1) / kTile;
    ParallelRows(bands, int64_t(kTile) * ds, [&](int begin, int end) {
        const int r0 = begin * kTile, r1 = std::min(dh, end * kTile);
        if (three) {
#ifdef BL_ROTATE_X86
            if (g_transposeSimd.load(std::memory_order_relaxed) && haveAvx512Vbmi()) {
                const int whole = r0 + (r1 - r0) / 16 * 16;
                const int done = transposeRowsAvx512(s, ss, sh, d, ds, dw, dh, clockwise, r0, r1);
                // The columns right of the last whole block, then the rows below it.
                if (done < dw)
                    transposeRows3(s, ss, sh, d, ds, dw, dh, clockwise, r0, whole, done);
                if (whole < r1)
                    transposeRows3(s, ss, sh, d, ds, dw, dh, clockwise, whole, r1, 0);
                return;
            }
#endif
            transposeRows3(s, ss, sh, d, ds, dw, dh, clockwise, r0, r1, 0);
        } else
            transposeRows1(s, ss, sh, d, ds, dw, dh, clockwise, r0, r1);
    });
}

namespace {

// --- Flips ------------------------------------------------------------------------------

template <int N> void mirrorRows(TIEBitmap& bmp)
{
    const int w = bmp.Width();
    for (int y = 0; y < bmp.Height(); ++y) {
        uint8_t* row = bmp.Row(y);
        for (int a = 0, b = w - 1; a < b; ++a, --b)
            for (int k = 0; k < N; ++k)
                std::swap(row[a * N + k], row[b * N + k]);
    }
}

void flipPlane(TIEBitmap& bmp, TFlipDirection direction)
{
    if (direction == TFlipDirection::Vertical) {
        const size_t bytes = size_t(bmp.RowLength());
        std::vector<uint8_t> tmp(bytes);
        for (int a = 0, b = bmp.Height() - 1; a < b; ++a, --b) {
            std::memcpy(tmp.data(), bmp.Row(a), bytes);
            std::memcpy(bmp.Row(a), bmp.Row(b), bytes);
            std::memcpy(bmp.Row(b), tmp.data(), bytes);
        }
    } else if (bmp.PixelFormat() == ie24RGB) {
        mirrorRows<3>(bmp);
    } else {
        mirrorRows<1>(bmp);
    }
}

// --- Three shears -----------------------------------------------------------------------

double roundEven(double v)
{
    return std::nearbyint(v);
}

struct ShearGeometry {
    bool positive = false; ///< c > 0
    double T = 0, S = 0;
    int W = 0, H = 0, W1 = 0, H2 = 0, W2 = 0, off1 = 0, off2 = 0;
};

ShearGeometry geometryFor(int width, int height, double c)
{
    ShearGeometry g;
    g.positive = c > 0;
    g.W = width;
    g.H = height;
    const double q = c * std::numbers::pi / 180.0;
    g.T = std::abs(std::sin(q / 2) / std::cos(q / 2));
    g.S = std::abs(std::sin(q));
    g.W1 = int(roundEven(height * g.T + width + 1));
    g.off1 = int(roundEven((g.W1 - width) * g.S));
    const int H1 = int(roundEven(g.W1 * g.S + height + 1));
    g.off2 = int(roundEven((H1 - height - g.off1) * g.T));
    g.H2 = H1 - 2 * g.off1;
    g.W2 = int(roundEven(g.H2 * g.T + g.W1 + 1 - 2 * g.off2));
    return g;
}

// One shear step: the whole part C and the blend weight D of a row or column.
struct Shift {
    int C = 0;
    int D = 0;
};

// Pass 1 cuts its weight toward zero, passes 2 and 3 round it.
Shift shiftFor(double K, bool roundWeight)
{
    const double C = roundEven(K);
    const double f = (K - C) * 4096.0;
    return { int(C), int(roundWeight ? roundEven(f) : std::trunc(f)) };
}

inline uint8_t blend(int l, int p, int d)
{
    // (l D + p (4096 - D) + 2048) div 4096 with div rounding down is p plus the floored share
    // of l - p, floor(((l - p) D + 2048) / 4096), as p x 4096 is a whole multiple of 4096.
    // Written with 16-bit factors, 8 (l - p) and D (both within +-2048), and the product's
    // high half, (x D + 2^14) >> 15, which is the same quotient (numerator and divisor times
    // 8): the loops then run on 16 lanes instead of 8. The arithmetic shift floors.
    const int16_t x = int16_t((l - p) * 8);
    const int16_t share = int16_t((int32_t(x) * int16_t(d) + 16384) >> 15);
    const int v = p + share;
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// out[k] = blend(prev, in[k]) over `count` pixels of N bytes, where prev is `lead` for the
// first pixel and in[k - 1] after it.
template <int N>
inline __attribute__((always_inline)) void shearRun(
    uint8_t* out, const uint8_t* in, int count, const uint8_t* lead, int d)
{
    if (count <= 0)
        return;
    for (int k = 0; k < N; ++k)
        out[k] = blend(lead[k], in[k], d);
    const int bytes = count * N;
    for (int k = N; k < bytes; ++k)
        out[k] = blend(in[k - N], in[k], d);
}

BL_ROW_LOOP void shearRun3(uint8_t* out, const uint8_t* in, int count, const uint8_t* lead, int d)
{
    shearRun<3>(out, in, count, lead, d);
}

BL_ROW_LOOP void shearRun1(uint8_t* out, const uint8_t* in, int count, const uint8_t* lead, int d)
{
    shearRun<1>(out, in, count, lead, d);
}

BL_ROW_LOOP void shearRun4(uint8_t* out, const uint8_t* in, int count, const uint8_t* lead, int d)
{
    shearRun<4>(out, in, count, lead, d);
}

template <int N>
inline void shearRunN(uint8_t* out, const uint8_t* in, int count, const uint8_t* lead, int d)
{
    if constexpr (N == 3)
        shearRun3(out, in, count, lead, d);
    else if constexpr (N == 4)
        shearRun4(out, in, count, lead, d);
    else
        shearRun1(out, in, count, lead, d);
}

template <int N> void fillPixels(uint8_t* out, int count, const uint8_t* value)
{
    if (N == 1) {
        if (count > 0)
            std::memset(out, value[0], size_t(count));
        return;
    }
    for (int i = 0; i < count; ++i)
        std::memcpy(out + i * N, value, N);
}

// One row of a horizontal shear: `in` (count pixels) lands at C in `out` (width pixels), the
// rest is the background; what falls outside is skipped, and the first pixel inside blends
// with the background. With D > 0 the pixel after the last one blends the last with the
// background when there is room.
template <int N>
void shearRow(uint8_t* out, int width, const uint8_t* in, int count, Shift s, const uint8_t* bg)
{
    const int i0 = std::max(0, -s.C);
    const int i1 = std::min(count, width - s.C); // one past the last pixel inside
    if (i1 <= i0) {
        fillPixels<N>(out, width, bg);
        return;
    }
    const int start = s.C + i0;
    fillPixels<N>(out, start, bg);
    shearRunN<N>(out + start * N, in + i0 * N, i1 - i0, bg, s.D);
    int end = s.C + i1;
    if (i1 == count && s.D > 0 && end < width) {
        uint8_t* px = out + end * N;
        const uint8_t* last = in + (count - 1) * N;
        for (int k = 0; k < N; ++k)
            px[k] = blend(last[k], bg[k], s.D);
        ++end;
    }
    fillPixels<N>(out + end * N, width - end, bg);
}

// The source pixels the columns [x0, x1) of a pass-1 row read: lo..hi (none when hi < lo).
void segmentSource(int x0, int x1, int W, Shift s, int& lo, int& hi)
{
    const int a = std::clamp(s.C, x0, x1), b = std::clamp(s.C + W, x0, x1);
    lo = std::max(0, a - s.C - 1);
    hi = std::min(W - 1, b - s.C);
}

// Pass 1 for the columns [x0, x1) of row j of its W1 x H result: source row j (W pixels)
// lands at C; what lies left of it and after it (and after the blended tail pixel) is the
// background. `in` points at source pixel `lo` of the row (segmentSource).
template <int N>
void firstSegment(
    uint8_t* out, int x0, int x1, const uint8_t* in, int lo, int W, Shift s, const uint8_t* bg)
{
    const int a = std::clamp(s.C, x0, x1); // first column holding a source pixel
    const int b = std::clamp(s.C + W, x0, x1); // first column after them
    fillPixels<N>(out, a - x0, bg);
    if (b > a) {
        const int i = a - s.C;
        const uint8_t* lead = i == 0 ? bg : in + (i - 1 - lo) * N;
        shearRunN<N>(out + (a - x0) * N, in + (i - lo) * N, b - a, lead, s.D);
    }
    int x = b;
    if (x < x1 && x == s.C + W) {
        uint8_t* px = out + (x - x0) * N;
        const uint8_t* last = in + (W - 1 - lo) * N;
        for (int k = 0; k < N; ++k)
            px[k] = s.D > 0 ? blend(last[k], bg[k], s.D) : bg[k];
        ++x;
    }
    fillPixels<N>(out + (x - x0) * N, x1 - x, bg);
}

// Pass 2 for rows [t0, t1) of one column: the column, shifted down by C, puts first row j at
// row t = C + j, blended with the pixel above it; that neighbour is the background when it
// fell outside the canvas (t = 0) or does not exist (j = 0). `first` points at first row
// jBase of the column (rows `step` bytes apart); `out` at row t0, rows `outStep` apart.
template <int N>
inline __attribute__((always_inline)) void secondColumn(uint8_t* out, int64_t outStep, int t0,
    int t1, const uint8_t* first, int64_t step, int jBase, int H, Shift s, const uint8_t* bg)
{
    // Rows before the column's first pixel, the column itself, its tail, the rest.
    const int top = std::clamp(s.C, t0, t1);
    const int bottom = std::clamp(s.C + H, t0, t1);
    int t = t0;
    for (; t < top; ++t, out += outStep)
        for (int k = 0; k < N; ++k)
            out[k] = bg[k];
    for (; t < bottom; ++t, out += outStep) {
        const int j = t - s.C;
        const uint8_t* p = first + int64_t(j - jBase) * step;
        const uint8_t* l = (j >= 1 && t >= 1) ? p - step : bg;
        for (int k = 0; k < N; ++k)
            out[k] = blend(l[k], p[k], s.D);
    }
    if (t < t1 && t == s.C + H) {
        const uint8_t* l = t >= 1 ? first + int64_t(H - 1 - jBase) * step : bg;
        for (int k = 0; k < N; ++k)
            out[k] = s.D > 0 ? blend(l[k], bg[k], s.D) : bg[k];
        ++t;
        out += outStep;
    }
    for (; t < t1; ++t, out += outStep)
        for (int k = 0; k < N; ++k)
            out[k] = bg[k];
}

// Bands of output rows and strips of columns: a band's W1-wide rows of pass 2 stay in the
// second-level cache until pass 3 has consumed them, and a strip's share of the first buffer
// (kBand + kStrip + 2 rows of kStrip pixels) stays in the first-level cache while its columns
// are sheared.
constexpr int kBand = 64;
constexpr int kStrip = 48;

template <int N>
BL_ROW_LOOP void secondStrip(uint8_t* band, int64_t bandStep, int t0, int t1, const uint8_t* tile,
    int64_t tileStep, int jBase, int H, const Shift* columns, int count, const uint8_t* bg)
{
    for (int x = 0; x < count; ++x)
        secondColumn<N>(
            band + x * N, bandStep, t0, t1, tile + x * N, tileStep, jBase, H, columns[x], bg);
}

// Where the shears read their source rows and write their result rows: one plane of N bytes
// per pixel as it is, or the colour and the alpha plane of a raster taken together as 4-byte
// pixels (blue, green, red, alpha), so both turn in one pass.
struct PlaneRows {
    const uint8_t* base;
    int64_t stride;
    int n;
    // Pixels lo..hi of row j.
    const uint8_t* read(int j, int lo, int, std::vector<uint8_t>&) const
    {
        return base + j * stride + int64_t(lo) * n;
    }
};

struct ColourAlphaRows {
    const uint8_t* colour;
    int64_t colourStride;
    const uint8_t* alpha;
    int64_t alphaStride;
    int width;
    const uint8_t* read(int j, int lo, int hi, std::vector<uint8_t>& scratch) const
    {
        const uint8_t* c = colour + j * colourStride + int64_t(lo) * 3;
        const uint8_t* a = alpha + j * alphaStride + lo;
        uint8_t* out = scratch.data();
        const int n = hi - lo + 1;
        // Colour read 4 bytes at a time, its 4th byte replaced by the alpha; the row's last
        // pixel may have no byte after it in the raster, so it is read as 3.
        const int quick = lo + n == width ? n - 1 : n;
        for (int i = 0; i < quick; ++i) {
            uint32_t v;
            std::memcpy(&v, c + 3 * i, 4);
            v = (v & 0x00FFFFFFu) | (uint32_t(a[i]) << 24);
            std::memcpy(out + 4 * i, &v, 4);
        }
        for (int i = quick; i < n; ++i) {
            std::memcpy(out + 4 * i, c + 3 * i, 3);
            out[4 * i + 3] = a[i];
        }
        return scratch.data();
    }
};

struct PlaneOut {
    uint8_t* base;
    int64_t stride;
    uint8_t* row(int t, std::vector<uint8_t>&) const { return base + t * stride; }
    void done(int, const uint8_t*, int) const { }
};

struct ColourAlphaOut {
    uint8_t* colour;
    int64_t colourStride;
    uint8_t* alpha;
    int64_t alphaStride;
    uint8_t* row(int, std::vector<uint8_t>& scratch) const { return scratch.data(); }
    void done(int t, const uint8_t* px, int width) const
    {
        uint8_t* c = colour + t * colourStride;
        uint8_t* a = alpha + t * alphaStride;
        // Colour written 4 bytes at a time, the 4th overwritten by the next pixel; the row's
        // last pixel as 3, so nothing outside the row is touched (another thread may be
        // writing the next row).
        for (int x = 0; x < width - 1; ++x) {
            uint32_t v;
            std::memcpy(&v, px + 4 * x, 4);
            std::memcpy(c + 3 * x, &v, 4);
            a[x] = uint8_t(v >> 24);
        }
        if (width > 0) {
            std::memcpy(c + 3 * (width - 1), px + 4 * (width - 1), 3);
            a[width - 1] = px[4 * (width - 1) + 3];
        }
    }
};

// The three shears of a W x H picture of N bytes per pixel into W2 x H2. Nothing of the size of
// the picture is built between the passes: for each band of output rows, each strip of columns
// computes the pass-1 rows it reads (a few of them twice, by neighbouring bands), shears its
// columns into the band (pass 2), and pass 3 then shears the band's rows into the result.
// Every byte is the one the passes over whole buffers give; bands are independent, so they may
// be split over threads.
template <int N, class Rows, class Out>
void shearPlane(const Rows& source, const ShearGeometry& g, const uint8_t* bg, const Out& result)
{
    std::vector<Shift> rows(size_t(g.H));
    for (int y = 0; y < g.H; ++y)
        rows[size_t(y)] = shiftFor(g.positive ? y * g.T : (g.H - y) * g.T, false);
    std::vector<Shift> columns(size_t(g.W1));
    for (int x = 0; x < g.W1; ++x) {
        Shift& s = columns[size_t(x)];
        s = shiftFor(g.positive ? (g.W1 - x) * g.S : x * g.S, true);
        s.C -= g.off1;
    }

    const int64_t bandStep = int64_t(g.W1) * N;
    const int64_t tileStep = int64_t(kStrip) * N;
    const int bands = (g.H2 + kBand - 1) / kBand;
    ParallelRows(bands, kBand * int64_t(g.W2) * N, [&](int begin, int end) {
        std::vector<uint8_t> band(size_t(bandStep) * kBand);
        std::vector<uint8_t> tile(size_t(tileStep) * (kBand + kStrip + 2));
        std::vector<uint8_t> segment(size_t(kStrip + 2) * N);
        std::vector<uint8_t> outRow(size_t(g.W2) * N);
        for (int b = begin; b < end; ++b) {
            const int t0 = b * kBand, t1 = std::min(g.H2, t0 + kBand);
            for (int x0 = 0; x0 < g.W1; x0 += kStrip) {
                const int x1 = std::min(g.W1, x0 + kStrip);
                // C2 is monotonic in x: its extremes are at the strip's ends.
                const int ca = columns[size_t(x0)].C, cb = columns[size_t(x1 - 1)].C;
                const int cmin = std::min(ca, cb), cmax = std::max(ca, cb);
                const int jlo = std::max(0, t0 - cmax - 1);
                const int jhi = std::min(g.H - 1, t1 - 1 - cmin);
                for (int j = jlo; j <= jhi; ++j) {
                    const Shift s = rows[size_t(j)];
                    int lo = 0, hi = -1;
                    segmentSource(x0, x1, g.W, s, lo, hi);
                    const uint8_t* in = hi >= lo ? source.read(j, lo, hi, segment) : nullptr;
                    firstSegment<N>(tile.data() + (j - jlo) * tileStep, x0, x1, in, lo, g.W, s, bg);
                }
                secondStrip<N>(band.data() + x0 * N, bandStep, t0, t1, tile.data(), tileStep, jlo,
                    g.H, columns.data() + x0, x1 - x0, bg);
            }
            for (int t = t0; t < t1; ++t) {
                Shift s = shiftFor(g.positive ? t * g.T : (g.H2 - t) * g.T, true);
                s.C -= g.off2;
                uint8_t* out = result.row(t, outRow);
                shearRow<N>(out, g.W2, band.data() + (t - t0) * bandStep, g.W1, s, bg);
                result.done(t, out, g.W2);
            }
        }
    });
}

// The net effect of the quarter turns in one step: three counter-clockwise ones are one
// clockwise one, two are a half turn done in place.
bool quarterTurns(TIEBitmap& bmp, int counterClockwise)
{
    switch (counterClockwise & 3) {
    case 1:
        return TurnQuarter(bmp, false);
    case 2:
        // new(x, y) = old(W - 1 - x, H - 1 - y)
        Flip(bmp, TFlipDirection::Horizontal);
        Flip(bmp, TFlipDirection::Vertical);
        return true;
    case 3:
        return TurnQuarter(bmp, true);
    default:
        return true;
    }
}

} // namespace

void Flip(TIEBitmap& bitmap, TFlipDirection direction)
{
    if (bitmap.IsEmpty())
        return;
    flipPlane(bitmap, direction);
    if (TIEBitmap* plane = bitmap.ExistingAlphaPlane();
        plane && plane->Width() == bitmap.Width() && plane->Height() == bitmap.Height())
        flipPlane(*plane, direction);
}

bool TurnQuarter(TIEBitmap& bitmap, bool clockwise)
{
    if (!turnable(bitmap))
        return false;
    TIEBitmap result;
    if (!allocateLike(bitmap, result, bitmap.Height(), bitmap.Width()))
        return false;
    TransposeInto(bitmap, result, clockwise);
    if (const TIEBitmap* plane = matchingPlane(bitmap)) {
        TIEBitmap& turned = result.AlphaPlane();
        if (turned.IsEmpty())
            return false;
        TransposeInto(*plane, turned, clockwise);
        turned.SetFullyOpaque(plane->FullyOpaque());
    }
    bitmap = std::move(result);
    return true;
}

void RotatedSize(int width, int height, double c, int& newWidth, int& newHeight)
{
    const ShearGeometry g = geometryFor(width, height, c);
    newWidth = g.W2;
    newHeight = g.H2;
}

void Rotate(TIEBitmap& bitmap, double angle, uint32_t background)
{
    if (angle == 0 || !std::isfinite(angle) || bitmap.IsEmpty())
        return;
    if (bitmap.PixelFormat() != ie24RGB && !bitmap.ConvertTo24Bit())
        return;
    // Thousandths of a degree, cut toward zero, then the remainder of a full turn.
    const int64_t a = int64_t(std::trunc(angle * 1000)) % 360000;
    double c = double(a) / 1000.0;
    int turns = 0; // counter-clockwise quarter turns
    while (c > 45) {
        ++turns;
        c -= 90;
    }
    while (c < -45) {
        --turns;
        c += 90;
    }
    if (!quarterTurns(bitmap, turns) || c == 0)
        return;

    const ShearGeometry g = geometryFor(bitmap.Width(), bitmap.Height(), c);
    if (g.W2 < 1 || g.H2 < 1)
        return;
    TIEBitmap result;
    if (!allocateLike(bitmap, result, g.W2, g.H2))
        return;
    const uint8_t bgColour[4] = { BlueOf(background), GreenOf(background), RedOf(background), 0 };
    if (const TIEBitmap* plane = matchingPlane(bitmap)) {
        // Colour and alpha in one pass; the uncovered area is transparent.
        TIEBitmap& turned = result.AlphaPlane();
        if (turned.IsEmpty())
            return;
        shearPlane<4>(ColourAlphaRows { bitmap.Row(0), bitmap.RowLength(), plane->Row(0),
                          plane->RowLength(), bitmap.Width() },
            g, bgColour,
            ColourAlphaOut {
                result.Row(0), result.RowLength(), turned.Row(0), turned.RowLength() });
        turned.SyncOpaqueFlag();
    } else {
        shearPlane<3>(PlaneRows { bitmap.Row(0), bitmap.RowLength(), 3 }, g, bgColour,
            PlaneOut { result.Row(0), result.RowLength() });
    }
    bitmap = std::move(result);
}

void RotateAndFlip(
    TIEBitmap& bitmap, double angle, bool flipHorizontal, bool flipVertical, uint32_t background)
{
    if (flipHorizontal)
        Flip(bitmap, TFlipDirection::Horizontal);
    if (flipVertical)
        Flip(bitmap, TFlipDirection::Vertical);
    if (angle != 0)
        Rotate(bitmap, angle, background);
}

void RotateCurrentLayer(TIELayerView& view, double angle, bool flipHorizontal, bool flipVertical)
{
    TIEBitmap& bmp = view.Bitmap();
    if (bmp.IsEmpty())
        return;
    bmp.AlphaPlane();
    if (bmp.Width() < 2 && bmp.Height() < 2)
        return;
    static constexpr TIEPixelFormat kAccepted[] = { ie24RGB };
    const uint32_t background = view.Background();
    view.Proc().Process("Rotate", kAccepted, true,
        [&](TIEBitmap& b) { RotateAndFlip(b, angle, flipHorizontal, flipVertical, background); });
}

} // namespace borderlux
