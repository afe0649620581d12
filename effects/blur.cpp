#include "effects/blur.h"

#include "document/parallel_rows.h"
#include "document/progress.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BL_BLUR_X86 1
#define BL_AVX2 __attribute__((target("avx2")))
#define BL_AVX512 __attribute__((target("avx512bw")))
#endif

namespace borderlux {

BlurKernel MakeBlurKernel(double radius)
{
    BlurKernel k;
    std::array<double, 201> g {};
    double sum = 0;
    for (int d = -100; d <= 100; ++d) {
        const double t = d / radius;
        g[size_t(d + 100)] = std::exp(-t * t / 2);
    }
    for (double v : g)
        sum += v;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    for (size_t i = 0; i < g.size(); ++i)
        k.weights[i] = int32_t(std::nearbyint(g[i] * 65536 / sum));
    int s = 100;
    while (s > 1 && k.At(s) == 0 && k.At(-s) == 0)
        --s;
    k.halfWidth = s;
    return k;
}

void ConvolveLine(const BlurKernel& kernel, const uint8_t* src, uint8_t* dst, int n, int channels)
{
    const int s = kernel.halfWidth;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) {
            uint32_t acc = 32768;
            for (int d = -s; d <= s; ++d) {
                const int j = std::clamp(i + d, 0, n - 1);
                acc += uint32_t(kernel.At(d)) * src[j * channels + c];
            }
            dst[i * channels + c] = uint8_t(acc >> 16);
        }
}

namespace {

std::atomic<int> g_widestVector { 512 };

// The kernel as the passes use it. Every pass computes, for a run of n bytes,
//   out[x] = (32768 + sum over t = 0 .. 2s of k(t - s) x taps[t][x]) >> 16,
// where taps[t] is the line of samples at offset t - s (a shifted view of a padded row, or a
// row of the image for the vertical pass). The weights sum to about 65536 and the samples are
// at most 255, so the sum stays below 2^24 and the result below 256.
struct Taps {
    const BlurKernel* kernel = nullptr;
    int s = 1;
    // The kernel is symmetric and every weight fits 16 bits (true from a radius of about 0.8
    // up): the vector loops add the two samples at +d and -d first and multiply pairs of
    // offsets with one 16-bit multiply-add, (u(2p), u(2p + 1)) x (k(2p), k(2p + 1)).
    bool pairs16 = false;
    std::vector<int32_t> pairWeights; // k(2p) in the low half, k(2p + 1) in the high half
};

Taps prepare(const BlurKernel& k)
{
    Taps t;
    t.kernel = &k;
    t.s = k.halfWidth;
    bool ok = true;
    for (int d = 0; d <= t.s; ++d)
        ok = ok && k.At(d) == k.At(-d) && k.At(d) >= 0 && k.At(d) <= 32767;
    t.pairs16 = ok;
    if (ok)
        for (int d = 0; d <= t.s; d += 2) {
            const int32_t hi = d + 1 <= t.s ? k.At(d + 1) : 0;
            t.pairWeights.push_back(int32_t(uint32_t(k.At(d)) | (uint32_t(hi) << 16)));
        }
    return t;
}

void convolvePlain(const Taps& t, const uint8_t* const* taps, uint8_t* out, int from, int n)
{
    const int s = t.s;
    for (int x = from; x < n; ++x) {
        uint32_t acc = 32768;
        for (int i = 0; i <= 2 * s; ++i)
            acc += uint32_t(t.kernel->At(i - s)) * taps[i][x];
        out[x] = uint8_t(acc >> 16);
    }
}

#ifdef BL_BLUR_X86

// SSE2 is part of every x86-64 processor: 8 samples per step.
inline __m128i load8(const uint8_t* p)
{
    return _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// u(d) of 8 samples: the centre for d = 0, else the samples at -d and +d added.
inline __m128i tapSum8(const uint8_t* const* taps, int s, int d, int x)
{
    return d == 0 ? load8(taps[s] + x)
                  : _mm_add_epi16(load8(taps[s - d] + x), load8(taps[s + d] + x));
}

int convolveSse2(const Taps& t, const uint8_t* const* taps, uint8_t* out, int x, int n)
{
    const int s = t.s;
    const int pairs = int(t.pairWeights.size());
    for (; x + 8 <= n; x += 8) {
        __m128i lo = _mm_set1_epi32(32768), hi = lo;
        for (int p = 0; p < pairs; ++p) {
            const int d = 2 * p;
            const __m128i u0 = tapSum8(taps, s, d, x);
            const __m128i u1 = d + 1 <= s ? tapSum8(taps, s, d + 1, x) : _mm_setzero_si128();
            const __m128i w = _mm_set1_epi32(t.pairWeights[size_t(p)]);
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(u0, u1), w));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(u0, u1), w));
        }
        const __m128i words = _mm_packs_epi32(_mm_srli_epi32(lo, 16), _mm_srli_epi32(hi, 16));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words));
    }
    return x;
}

BL_AVX2 inline __m256i load16(const uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

BL_AVX2 inline __m256i tapSum16(const uint8_t* const* taps, int s, int d, int x)
{
    return d == 0 ? load16(taps[s] + x)
                  : _mm256_add_epi16(load16(taps[s - d] + x), load16(taps[s + d] + x));
}

// 16 samples per step. The 256-bit unpacks work within each 128-bit half, and the 32-to-16
// pack undoes the same interleave, so the words come out in order; the final byte pack leaves
// the two halves' bytes in quadwords 0 and 2.
BL_AVX2 int convolveAvx2(const Taps& t, const uint8_t* const* taps, uint8_t* out, int x, int n)
{
    const int s = t.s;
    const int pairs = int(t.pairWeights.size());
    for (; x + 16 <= n; x += 16) {
        __m256i lo = _mm256_set1_epi32(32768), hi = lo;
        for (int p = 0; p < pairs; ++p) {
            const int d = 2 * p;
            const __m256i u0 = tapSum16(taps, s, d, x);
            const __m256i u1 = d + 1 <= s ? tapSum16(taps, s, d + 1, x) : _mm256_setzero_si256();
            const __m256i w = _mm256_set1_epi32(t.pairWeights[size_t(p)]);
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(u0, u1), w));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(u0, u1), w));
        }
        const __m256i words
            = _mm256_packs_epi32(_mm256_srli_epi32(lo, 16), _mm256_srli_epi32(hi, 16));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(bytes));
    }
    return x;
}

// 32 samples per step, as the 256-bit loop does it, the words narrowed to bytes at the end.
// (GCC 12 warns about the "undefined" vectors inside its own AVX-512 intrinsics.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
BL_AVX512 inline __m512i load32(const uint8_t* p)
{
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

BL_AVX512 inline __m512i tapSum32(const uint8_t* const* taps, int s, int d, int x)
{
    return d == 0 ? load32(taps[s] + x)
                  : _mm512_add_epi16(load32(taps[s - d] + x), load32(taps[s + d] + x));
}

BL_AVX512 int convolveAvx512(const Taps& t, const uint8_t* const* taps, uint8_t* out, int x, int n)
{
    const int s = t.s;
    const int pairs = int(t.pairWeights.size());
    for (; x + 32 <= n; x += 32) {
        __m512i lo = _mm512_set1_epi32(32768), hi = lo;
        for (int p = 0; p < pairs; ++p) {
            const int d = 2 * p;
            const __m512i u0 = tapSum32(taps, s, d, x);
            const __m512i u1 = d + 1 <= s ? tapSum32(taps, s, d + 1, x) : _mm512_setzero_si512();
            const __m512i w = _mm512_set1_epi32(t.pairWeights[size_t(p)]);
            lo = _mm512_add_epi32(lo, _mm512_madd_epi16(_mm512_unpacklo_epi16(u0, u1), w));
            hi = _mm512_add_epi32(hi, _mm512_madd_epi16(_mm512_unpackhi_epi16(u0, u1), w));
        }
        const __m512i words
            = _mm512_packs_epi32(_mm512_srli_epi32(lo, 16), _mm512_srli_epi32(hi, 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm512_cvtepi16_epi8(words));
    }
    return x;
}
#pragma GCC diagnostic pop

bool haveAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

bool haveAvx512()
{
    static const bool yes = __builtin_cpu_supports("avx512bw");
    return yes;
}

#endif

// out[0 .. n - 1] from the taps, by the fastest loop allowed; the same bytes from every loop.
void convolve(const Taps& t, const uint8_t* const* taps, uint8_t* out, int n)
{
    int x = 0;
#ifdef BL_BLUR_X86
    const int widest = g_widestVector.load(std::memory_order_relaxed);
    if (t.pairs16 && widest >= 128) {
        if (widest >= 512 && haveAvx512())
            x = convolveAvx512(t, taps, out, x, n);
        if (widest >= 256 && haveAvx2())
            x = convolveAvx2(t, taps, out, x, n);
        x = convolveSse2(t, taps, out, x, n);
    }
#endif
    convolvePlain(t, taps, out, x, n);
}

// Progress of one pass over `count` units (rows or strips of rows) handed to a chunk: the
// calling thread's chunk speaks for the whole pass; reports from worker threads go nowhere.
void reportPass(int pass, int64_t done, int64_t count)
{
    ReportProgress(int64_t(pass) * count + done, 2 * count);
}

// The rows begin .. end - 1, each padded with s copies of its first and last pixel, so that
// every tap is the padded row shifted by whole pixels; the result goes back into the row.
void horizontalPass(TIEBitmap& bmp, const Taps& t, int channels, int begin, int end)
{
    const int w = bmp.Width();
    const int s = t.s;
    const int n = w * channels;
    std::vector<uint8_t> pad(size_t(n + 2 * s * channels));
    std::vector<const uint8_t*> taps(size_t(2 * s + 1));
    for (int i = 0; i <= 2 * s; ++i)
        taps[size_t(i)] = pad.data() + i * channels;
    for (int y = begin; y < end; ++y) {
        uint8_t* row = bmp.Row(y);
        uint8_t* p = pad.data();
        for (int i = 0; i < s; ++i) {
            std::memcpy(p + i * channels, row, size_t(channels));
            std::memcpy(p + (s + w + i) * channels, row + (w - 1) * channels, size_t(channels));
        }
        std::memcpy(p + s * channels, row, size_t(n));
        convolve(t, taps.data(), row, n);
        if ((y - begin) % 64 == 63)
            reportPass(0, y - begin, end - begin);
    }
}

// The column pass over vertical strips of `strip` bytes (strips begin .. end - 1), all bytes
// of a row at once. Row i's result needs the unblurred rows i - s .. i + s, so the strip's
// unblurred rows are kept in a ring of 2s + 1 rows (row r in slot r mod (2s + 1)), small
// enough to stay in the cache, and the result is written straight into the image.
void verticalPass(TIEBitmap& bmp, const Taps& t, int rowBytes, int strip, int begin, int end)
{
    const int h = bmp.Height();
    const int s = t.s;
    const int slots = 2 * s + 1;
    std::vector<uint8_t> ring(size_t(slots) * size_t(strip));
    std::vector<const uint8_t*> taps(static_cast<size_t>(slots));
    const auto slot = [&](int r) { return ring.data() + size_t(r % slots) * size_t(strip); };
    const int64_t units = int64_t(end - begin) * h;
    for (int k = begin; k < end; ++k) {
        const int x0 = k * strip;
        const int w = std::min(strip, rowBytes - x0);
        for (int r = 0; r <= std::min(s, h - 1); ++r)
            std::memcpy(slot(r), bmp.Row(r) + x0, size_t(w));
        for (int i = 0; i < h; ++i) {
            if (i > 0 && i + s < h)
                std::memcpy(slot(i + s), bmp.Row(i + s) + x0, size_t(w));
            for (int j = 0; j < slots; ++j)
                taps[size_t(j)] = slot(std::clamp(i - s + j, 0, h - 1));
            convolve(t, taps.data(), bmp.Row(i) + x0, w);
            if (i % 64 == 63)
                reportPass(1, int64_t(k - begin) * h + i, units);
        }
    }
}

} // namespace

void BlurBitmap(TIEBitmap& bmp, double radius)
{
    if (!(radius > 0) || bmp.IsEmpty())
        return;
    const TIEPixelFormat format = bmp.PixelFormat();
    if (format != ie24RGB && format != ie8g)
        return;
    const BlurKernel kernel = MakeBlurKernel(radius);
    const Taps t = prepare(kernel);
    const int channels = format == ie24RGB ? 3 : 1;
    const int rowBytes = bmp.Width() * channels;
    const int64_t cost = int64_t(rowBytes) * (t.s + 1);

    ParallelRows(bmp.Height(), cost,
        [&](int begin, int end) { horizontalPass(bmp, t, channels, begin, end); });

    // Strips narrow enough for the ring to stay within about 192 KiB, and at least one per
    // worker thread; whole multiples of 64 bytes, so only the last strip has a short tail.
    const int threads = WorkerThreadCount();
    int strip = std::max(256, (192 << 10) / (2 * t.s + 1));
    strip = std::min(strip, (rowBytes + threads - 1) / threads);
    strip = std::max(64, (strip + 63) / 64 * 64);
    strip = std::min(strip, rowBytes);
    const int strips = (rowBytes + strip - 1) / strip;
    ParallelRows(strips, int64_t(strip) * bmp.Height() * (t.s + 1),
        [&](int begin, int end) { verticalPass(bmp, t, rowBytes, strip, begin, end); });
    ReportProgress(1, 1);
}

void SetBlurSimd(int widestBits)
{
    g_widestVector.store(widestBits, std::memory_order_relaxed);
}

} // namespace borderlux
