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

// One row convolved along its length into `out` (which may be the row itself): the row is
// padded with s copies of its first and last pixel, so that every tap is the padded row
// shifted by whole pixels.
class RowPass {
public:
    RowPass(const Taps& t, int width, int channels)
        : m_t(t)
        , m_width(width)
        , m_channels(channels)
        , m_pad(size_t((width + 2 * t.s) * channels))
        , m_taps(size_t(2 * t.s + 1))
    {
        for (int i = 0; i <= 2 * t.s; ++i)
            m_taps[size_t(i)] = m_pad.data() + i * channels;
    }

    void Run(const uint8_t* row, uint8_t* out)
    {
        const int s = m_t.s, c = m_channels, w = m_width;
        uint8_t* p = m_pad.data();
        for (int i = 0; i < s; ++i) {
            std::memcpy(p + i * c, row, size_t(c));
            std::memcpy(p + (s + w + i) * c, row + (w - 1) * c, size_t(c));
        }
        std::memcpy(p + s * c, row, size_t(w * c));
        convolve(m_t, m_taps.data(), out, w * c);
    }

private:
    const Taps& m_t;
    int m_width;
    int m_channels;
    std::vector<uint8_t> m_pad;
    std::vector<const uint8_t*> m_taps;
};

// A band of output rows begin .. end - 1. The column pass of its rows needs the rows of the
// row pass from begin - s to end + s - 1; those outside the band are made before any band
// writes its results (they are other bands' rows), the band's own as it goes.
struct Band {
    int begin = 0, end = 0;
    int aboveFirst = 0; // first row kept in `above`
    std::vector<uint8_t> above, below; // rows aboveFirst .. begin - 1 and end .. end + s - 1
};

void makeHalos(TIEBitmap& bmp, const Taps& t, int channels, Band& band)
{
    const int h = bmp.Height(), s = t.s;
    const size_t bytes = size_t(bmp.Width() * channels);
    RowPass pass(t, bmp.Width(), channels);
    band.aboveFirst = std::max(0, band.begin - s);
    band.above.resize(size_t(band.begin - band.aboveFirst) * bytes);
    for (int r = band.aboveFirst; r < band.begin; ++r)
        pass.Run(bmp.Row(r), band.above.data() + size_t(r - band.aboveFirst) * bytes);
    const int last = std::min(h, band.end + s);
    band.below.resize(size_t(std::max(0, last - band.end)) * bytes);
    for (int r = band.end; r < last; ++r)
        pass.Run(bmp.Row(r), band.below.data() + size_t(r - band.end) * bytes);
}

// Both passes over one band, row by row: each row of the row pass goes into a ring of 2s + 1
// rows (row r in slot r mod (2s + 1)) that stays in the cache, and the column pass reads the
// ring and writes the result straight into the image, whose rows are read once and written
// once. `report` is set for the band of the calling thread.
void blurBand(TIEBitmap& bmp, const Taps& t, int channels, const Band& band, bool report)
{
    const int h = bmp.Height(), s = t.s, slots = 2 * s + 1;
    const size_t bytes = size_t(bmp.Width() * channels);
    RowPass pass(t, bmp.Width(), channels);
    std::vector<uint8_t> ring(size_t(slots) * bytes);
    std::vector<const uint8_t*> taps(static_cast<size_t>(slots));
    const auto row = [&](int r) -> const uint8_t* {
        if (r < band.begin)
            return band.above.data() + size_t(r - band.aboveFirst) * bytes;
        if (r >= band.end)
            return band.below.data() + size_t(r - band.end) * bytes;
        return ring.data() + size_t(r % slots) * bytes;
    };
    int loaded = band.begin; // the band's rows before this one are in the ring
    for (int i = band.begin; i < band.end; ++i) {
        for (const int upTo = std::min(band.end - 1, i + s); loaded <= upTo; ++loaded)
            pass.Run(bmp.Row(loaded), ring.data() + size_t(loaded % slots) * bytes);
        for (int j = 0; j < slots; ++j)
            taps[size_t(j)] = row(std::clamp(i - s + j, 0, h - 1));
        convolve(t, taps.data(), bmp.Row(i), int(bytes));
        if (report && (i - band.begin) % 64 == 63)
            ReportProgress(i - band.begin, band.end - band.begin);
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
    const int h = bmp.Height();
    const int64_t rowCost = int64_t(bmp.Width()) * channels * (t.s + 1);

    // One band per worker thread when the picture is worth splitting. The bands' edge rows of
    // the row pass come first, all from the unblurred picture; then every band runs on its own.
    constexpr int64_t kWorthSplitting = 4 << 20;
    const int bands = rowCost * h >= kWorthSplitting ? std::clamp(WorkerThreadCount(), 1, h) : 1;
    std::vector<Band> split(static_cast<size_t>(bands));
    for (int k = 0; k < bands; ++k) {
        split[size_t(k)].begin = int(int64_t(h) * k / bands);
        split[size_t(k)].end = int(int64_t(h) * (k + 1) / bands);
    }
    const int64_t bandCost = rowCost * (h / bands + 1);
    ParallelRows(bands, bandCost / std::max(1, t.s), [&](int begin, int end) {
        for (int k = begin; k < end; ++k)
            makeHalos(bmp, t, channels, split[size_t(k)]);
    });
    ParallelRows(bands, bandCost, [&](int begin, int end) {
        for (int k = begin; k < end; ++k)
            blurBand(bmp, t, channels, split[size_t(k)], begin == 0 && k == 0);
    });
    ReportProgress(1, 1);
}

void SetBlurSimd(int widestBits)
{
    g_widestVector.store(widestBits, std::memory_order_relaxed);
}

} // namespace borderlux
