#include "effects/edge_detect.h"

#include "document/parallel_rows.h"
#include "document/progress.h"
#include "effects/gray.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BL_EDGE_X86 1
#define BL_AVX2 __attribute__((target("avx2")))
#endif

namespace borderlux {

namespace {

constexpr int kMargin = 25;

std::atomic<bool> g_simdAllowed { true };
constexpr int kPad = kMargin + 2;

// A work plane of zero-filled samples straight from the kernel: no pass is spent clearing it,
// and 2 MiB pages make its first touch cheap.
template <typename T> class Plane {
public:
    Plane(int width, int height)
        : m_width(width)
        , m_bytes(size_t(width) * size_t(height) * sizeof(T))
    {
        void* p
            = ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(p, m_bytes, MADV_HUGEPAGE);
        m_data = static_cast<T*>(p);
    }
    ~Plane() { ::munmap(m_data, m_bytes); }
    Plane(const Plane&) = delete;
    Plane& operator=(const Plane&) = delete;

    T* Row(int i) { return m_data + size_t(i) * size_t(m_width); }
    const T* Row(int i) const { return m_data + size_t(i) * size_t(m_width); }
    T& At(int i, int j) { return Row(i)[j]; }
    T At(int i, int j) const { return Row(i)[j]; }

private:
    int m_width;
    size_t m_bytes;
    T* m_data = nullptr;
};

struct Work {
    int w2 = 0, h2 = 0; // W', H'
    double b = 0, c = 0, d = 0;
};

// Step 1: the grey picture with its periodic border.
void buildGrey(const TIEBitmap& bmp, const Work& k, Plane<uint8_t>& g)
{
    const int w = bmp.Width(), h = bmp.Height();
    std::vector<int> column(size_t(k.w2));
    for (int j = 0; j < k.w2; ++j)
        column[size_t(j)] = ((j - kPad) % w + w) % w;
    ParallelRows(k.h2, int64_t(k.w2) * 4, [&](int begin, int end) {
        std::vector<uint8_t> grey(static_cast<size_t>(w));
        for (int i = begin; i < end; ++i) {
            const uint8_t* rgb = bmp.Row(((i - kPad) % h + h) % h);
            for (int x = 0; x < w; ++x)
                grey[size_t(x)] = GreyOf(rgb[3 * x + 2], rgb[3 * x + 1], rgb[3 * x]);
            uint8_t* out = g.Row(i);
            for (int j = 0; j < k.w2; ++j)
                out[j] = grey[size_t(column[size_t(j)])];
        }
    });
}

// Step 2, down the columns: all columns of a range at once, row after row. S holds A on the
// way down; on the way up each row becomes A + B of the row below, B running in `back`.
void smoothColumns(const Work& k, const Plane<uint8_t>& g, Plane<float>& s, int from, int to)
{
    const int n = k.h2;
    const double b = k.b, c = k.c, d = k.d;
    {
        const uint8_t* x = g.Row(0) + from;
        float* a = s.Row(0) + from;
        for (int j = 0; j < to - from; ++j)
            a[j] = float(c * x[j]);
    }
    for (int i = 1; i < n; ++i) {
        const uint8_t* x = g.Row(i) + from;
        const float* prev = s.Row(i - 1) + from;
        float* a = s.Row(i) + from;
        for (int j = 0; j < to - from; ++j)
            a[j] = float(c * x[j] + b * prev[j]);
    }
    std::vector<float> back(size_t(to - from));
    {
        const uint8_t* x = g.Row(n - 1) + from;
        for (int j = 0; j < to - from; ++j)
            back[size_t(j)] = float(d * x[j]);
    }
    for (int i = n - 2; i >= 0; --i) {
        const uint8_t* x = g.Row(i) + from;
        float* y = s.Row(i) + from;
        float* bk = back.data();
        for (int j = 0; j < to - from; ++j) {
            y[j] = float(double(y[j]) + double(bk[j]));
            bk[j] = float(d * x[j] + b * bk[j]);
        }
    }
}

// Step 2, along the rows: R rows side by side, so that the filter's chains, each waiting on
// its previous sample, overlap. `forward` holds A of the R rows, interleaved.
template <int R> void smoothRowGroup(const Work& k, float* const* x, std::vector<float>& forward)
{
    const int n = k.w2;
    const double b = k.b, c = k.c, d = k.d;
    float a[R];
    for (int r = 0; r < R; ++r) {
        a[r] = float(c * x[r][0]);
        forward[size_t(r)] = a[r];
    }
    for (int t = 1; t < n; ++t)
        for (int r = 0; r < R; ++r) {
            a[r] = float(c * x[r][t] + b * a[r]);
            forward[size_t(t) * R + size_t(r)] = a[r];
        }
    float back[R];
    for (int r = 0; r < R; ++r) {
        back[r] = float(d * x[r][n - 1]);
        x[r][n - 1] = forward[size_t(n - 1) * R + size_t(r)];
    }
    for (int t = n - 2; t >= 0; --t)
        for (int r = 0; r < R; ++r) {
            const float y = float(double(forward[size_t(t) * R + size_t(r)]) + double(back[r]));
            back[r] = float(d * x[r][t] + b * back[r]);
            x[r][t] = y;
        }
}

void smoothRows(const Work& k, Plane<float>& s, int begin, int end)
{
    constexpr int kGroup = 4;
    std::vector<float> forward(size_t(k.w2) * kGroup);
    int i = begin;
    for (; i + kGroup <= end; i += kGroup) {
        float* x[kGroup];
        for (int r = 0; r < kGroup; ++r)
            x[r] = s.Row(i + r);
        smoothRowGroup<kGroup>(k, x, forward);
    }
    for (; i < end; ++i) {
        float* x[1] = { s.Row(i) };
        smoothRowGroup<1>(k, x, forward);
    }
}

// Progress of a phase that covers from .. to percent of the whole, `done` of `total` units.
void reportPhase(int from, int to, int64_t done, int64_t total)
{
    if (total > 0)
        ReportProgress(int64_t(from) * total + int64_t(to - from) * done, 100 * total);
}

// Step 3: the sign of the band-limited Laplacian, S - F > 0, at the interior pixels.
void laplacianSign(
    const Work& k, const Plane<uint8_t>& g, const Plane<float>& s, Plane<uint8_t>& l, int i)
{
    const uint8_t* f = g.Row(i);
    const float* sm = s.Row(i);
    uint8_t* out = l.Row(i);
    for (int j = kMargin; j < k.w2 - kMargin; ++j)
        out[j] = double(sm[j]) - double(f[j]) > 0;
}

// Step 4, the adaptive gradients at the crossings `cols` of one row; sr[r], lr[r] are the rows
// r - half of S and L around it. Each sum runs as its own chain of additions in the order of
// the window (row by row, left to right); a sample of the other sum adds 0.0 instead of being
// skipped, which leaves the sum exactly as it was (no sample or sum is negative, and a sum
// that starts at +0 never becomes -0).
inline float gradient(double s0, double s1, int n0, int n1)
{
    return float((s0 != 0 ? s0 / n0 : 0.0) - (s1 != 0 ? s1 / n1 : 0.0));
}

int gradientsPlain(const float* const* sr, const uint8_t* const* lr, int half, const int* cols,
    int from, int count, float* out)
{
    const int side = 2 * half + 1;
    for (int k = from; k < count; ++k) {
        const int j = cols[k];
        double s0 = 0, s1 = 0;
        int n1 = 0;
        for (int r = 0; r < side; ++r)
            for (int c = j - half; c <= j + half; ++c) {
                const double v = sr[r][c];
                const bool one = lr[r][c] != 0;
                s0 += one ? 0.0 : v;
                s1 += one ? v : 0.0;
                n1 += one;
            }
        out[j] = gradient(s0, s1, side * side - n1, n1);
    }
    return count;
}

#ifdef BL_EDGE_X86

// Eight crossings at a time, four in each of two vectors of doubles: every lane sums its own
// window in the same order as the plain loop, so the results are the same bits.
BL_AVX2 int gradientsAvx2(const float* const* sr, const uint8_t* const* lr, int half,
    const int* cols, int count, float* out)
{
    const int side = 2 * half + 1;
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi32(0xFF);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m128i ia = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + k));
        const __m128i ib = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + k + 4));
        __m256d a0 = _mm256_setzero_pd(), a1 = a0, b0 = a0, b1 = a0;
        __m128i na = zero, nb = zero; // samples with L = 0, negated
        for (int r = 0; r < side; ++r) {
            const float* srow = sr[r];
            const int* lrow = reinterpret_cast<const int*>(lr[r]);
            for (int c = -half; c <= half; ++c) {
                const __m128i d = _mm_set1_epi32(c);
                const __m128i xa = _mm_add_epi32(ia, d), xb = _mm_add_epi32(ib, d);
                const __m256d va = _mm256_cvtps_pd(_mm_i32gather_ps(srow, xa, 4));
                const __m256d vb = _mm256_cvtps_pd(_mm_i32gather_ps(srow, xb, 4));
                const __m128i za
                    = _mm_cmpeq_epi32(_mm_and_si128(_mm_i32gather_epi32(lrow, xa, 1), low), zero);
                const __m128i zb
                    = _mm_cmpeq_epi32(_mm_and_si128(_mm_i32gather_epi32(lrow, xb, 1), low), zero);
                const __m256d ma = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(za));
                const __m256d mb = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(zb));
                a0 = _mm256_add_pd(a0, _mm256_and_pd(ma, va));
                a1 = _mm256_add_pd(a1, _mm256_andnot_pd(ma, va));
                b0 = _mm256_add_pd(b0, _mm256_and_pd(mb, vb));
                b1 = _mm256_add_pd(b1, _mm256_andnot_pd(mb, vb));
                na = _mm_add_epi32(na, za);
                nb = _mm_add_epi32(nb, zb);
            }
        }
        alignas(32) double s0[8], s1[8];
        alignas(16) int n0[8];
        _mm256_store_pd(s0, a0);
        _mm256_store_pd(s0 + 4, b0);
        _mm256_store_pd(s1, a1);
        _mm256_store_pd(s1 + 4, b1);
        _mm_store_si128(reinterpret_cast<__m128i*>(n0), _mm_sub_epi32(zero, na));
        _mm_store_si128(reinterpret_cast<__m128i*>(n0 + 4), _mm_sub_epi32(zero, nb));
        for (int m = 0; m < 8; ++m)
            out[cols[k + m]] = gradient(s0[m], s1[m], n0[m], side * side - n0[m]);
    }
    return k;
}

bool haveAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

#endif

// Step 4 for one interior row: its zero crossings, then their gradients into `out` (a row of
// zeros). `cols` is scratch.
void zeroCrossingRow(const Work& k, const Plane<float>& s, const Plane<uint8_t>& l, int half, int i,
    float* out, std::vector<int>& cols)
{
    const uint8_t* lc = l.Row(i);
    const uint8_t* lb = l.Row(i + 1);
    const uint8_t* la = l.Row(i - 1);
    const float* sc = s.Row(i);
    const float* sb = s.Row(i + 1);
    const float* sa = s.Row(i - 1);
    cols.clear();
    for (int j = kMargin; j < k.w2 - kMargin; ++j) {
        if (!lc[j])
            continue; // every case asks for L = 1 here
        // The differences of two floats, taken in doubles, are exact: their signs are the
        // comparisons.
        bool crossing;
        if (!lb[j])
            crossing = sb[j] > sa[j];
        else if (!lc[j + 1])
            crossing = sc[j + 1] > sc[j - 1];
        else if (!la[j])
            crossing = sb[j] < sa[j];
        else if (!lc[j - 1])
            crossing = sc[j + 1] < sc[j - 1];
        else
            crossing = false;
        if (crossing)
            cols.push_back(j);
    }
    const float* sr[2 * kMargin + 1];
    const uint8_t* lr[2 * kMargin + 1];
    for (int r = -half; r <= half; ++r) {
        sr[r + half] = s.Row(i + r);
        lr[r + half] = l.Row(i + r);
    }
    const int count = int(cols.size());
    int done = 0;
#ifdef BL_EDGE_X86
    if (haveAvx2() && g_simdAllowed.load(std::memory_order_relaxed))
        done = gradientsAvx2(sr, lr, half, cols.data(), count, out);
#endif
    gradientsPlain(sr, lr, half, cols.data(), done, count, out);
}

// A row of gradients waiting to be written over S.
struct GradientRow {
    int row = 0;
    std::vector<float> values;
};

// Step 4 for the interior rows begin .. end - 1. F takes the place of S, row by row: the
// gradients of row i are written over S's row i once no window of this band reads S there any
// more, `reach` rows later. The first and last `reach` rows of the band are read by the
// windows of the neighbouring bands too, so they come back in `deferred`, to be written once
// every band is done.
void zeroCrossingBand(const Work& k, Plane<float>& s, const Plane<uint8_t>& l, int half, int begin,
    int end, std::vector<GradientRow>& deferred)
{
    const int reach = std::max(half, 1);
    std::vector<int> cols;
    std::vector<GradientRow> pending; // oldest first
    std::vector<std::vector<float>> spare;
    const auto rowBuffer = [&] {
        std::vector<float> v;
        if (!spare.empty()) {
            v = std::move(spare.back());
            spare.pop_back();
            std::fill(v.begin(), v.end(), 0.0f);
        } else {
            v.assign(size_t(k.w2), 0.0f);
        }
        return v;
    };
    size_t committed = 0;
    for (int i = begin; i < end; ++i) {
        GradientRow g { i, rowBuffer() };
        zeroCrossingRow(k, s, l, half, i, g.values.data(), cols);
        if (i < begin + reach || i >= end - reach)
            deferred.push_back(std::move(g));
        else
            pending.push_back(std::move(g));
        // Rows up to i - reach are read by no later window of this band.
        while (committed < pending.size() && pending[committed].row <= i - reach) {
            GradientRow& p = pending[committed++];
            std::copy(p.values.begin(), p.values.end(), s.Row(p.row));
            spare.push_back(std::move(p.values));
        }
        if (committed == pending.size()) {
            pending.clear();
            committed = 0;
        }
        if ((i - begin) % 64 == 63)
            reportPhase(55, 80, i - begin, end - begin);
    }
    for (size_t p = committed; p < pending.size(); ++p)
        std::copy(pending[p].values.begin(), pending[p].values.end(), s.Row(pending[p].row));
}

// Step 6: one chain from (i, j), followed with a loop.
void followChain(const Work& k, const Plane<float>& f, Plane<uint8_t>& e, int thinning, double low,
    int i, int j, std::vector<std::pair<int, int>>& chain)
{
    static constexpr int kStep[8][2]
        = { { 0, 1 }, { 0, -1 }, { 1, 1 }, { 1, 0 }, { 1, -1 }, { -1, -1 }, { -1, 0 }, { -1, 1 } };
    const auto eligible = [&](int y, int x) {
        return y >= 0 && y < k.h2 && x >= 0 && x < k.w2 && e.At(y, x) == 0 && f.At(y, x) != 0;
    };
    if (!eligible(i, j))
        return;
    chain.clear();
    for (;;) {
        e.At(i, j) = double(f.At(i, j)) > low ? 1 : 255;
        if (thinning > 0)
            chain.emplace_back(i, j);
        int next = 0;
        while (next < 8 && !eligible(i + kStep[next][0], j + kStep[next][1]))
            ++next;
        if (next == 8)
            break;
        i += kStep[next][0];
        j += kStep[next][1];
    }
    for (size_t p = 1; p + 1 < chain.size(); ++p)
        if (p % size_t(thinning) != 0)
            e.At(chain[p].first, chain[p].second) = 255;
}

} // namespace

void EdgeDetectBitmap(TIEBitmap& bmp, const EdgeDetectParams& params)
{
    if (bmp.IsEmpty() || bmp.PixelFormat() != ie24RGB)
        return;
    const int w = bmp.Width(), h = bmp.Height();
    if (w > (1 << 30) - 2 * kPad || h > (1 << 30) - 2 * kPad)
        throw std::bad_alloc();
    Work k;
    k.w2 = w + 2 * kPad;
    k.h2 = h + 2 * kPad;
    k.b = params.smoothing;
    k.c = (1 - k.b) / (1 + k.b);
    k.d = k.b * k.c;
    const int rowsIn = k.h2 - 2 * kMargin; // interior rows: kMargin .. k.h2 - kMargin - 1

    // The grey plane G serves as F until the gradients replace it, then its bytes as E.
    Plane<uint8_t> g(k.w2, k.h2);
    Plane<float> s(k.w2, k.h2);
    Plane<uint8_t> l(k.w2, k.h2);
    buildGrey(bmp, k, g);
    reportPhase(0, 5, 1, 1);

    // Columns in bands of 256 (each a run of whole cache lines), rows one by one.
    const int bands = (k.w2 + 255) / 256;
    ParallelRows(bands, int64_t(k.h2) * 256 * 16, [&](int begin, int end) {
        for (int band = begin; band < end; ++band) {
            smoothColumns(k, g, s, band * 256, std::min(k.w2, band * 256 + 256));
            reportPhase(5, 25, band - begin + 1, end - begin);
        }
    });
    ParallelRows(k.h2, int64_t(k.w2) * 16, [&](int begin, int end) {
        for (int i = begin; i < end; i += 64) {
            smoothRows(k, s, i, std::min(end, i + 64));
            reportPhase(25, 50, i - begin, end - begin);
        }
    });

    ParallelRows(rowsIn, int64_t(k.w2) * 5, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            laplacianSign(k, g, s, l, kMargin + i);
    });
    reportPhase(50, 55, 1, 1);

    // The gradients F take the place of S (see zeroCrossingBand): zero everywhere but at the
    // crossings, also in the rows around the interior that the chains look at.
    const int half = std::clamp(params.window / 2, 0, kMargin - 1);
    std::vector<GradientRow> deferred;
    std::mutex merge;
    ParallelRows(rowsIn, int64_t(k.w2) * 16, [&](int begin, int end) {
        std::vector<GradientRow> edges;
        zeroCrossingBand(k, s, l, half, kMargin + begin, kMargin + end, edges);
        const std::lock_guard<std::mutex> lock(merge);
        for (GradientRow& g : edges)
            deferred.push_back(std::move(g));
    });
    for (const GradientRow& g : deferred)
        std::copy(g.values.begin(), g.values.end(), s.Row(g.row));
    for (int i = 0; i < k.h2; ++i)
        if (i < kMargin || i >= k.h2 - kMargin)
            std::fill(s.Row(i), s.Row(i) + k.w2, 0.0f);
    Plane<float>& f = s;

    // Thresholds from the gradients of the interior; each band of rows finds its extremes and
    // counts its histogram, and the bands' results are merged (the same whatever the split).
    float lo = std::fabs(f.At(20, 20)), hi = lo;
    ParallelRows(rowsIn, int64_t(k.w2) * 4, [&](int begin, int end) {
        float bandLo = lo, bandHi = hi;
        for (int i = kMargin + begin; i < kMargin + end; ++i) {
            const float* row = f.Row(i);
            for (int j = kMargin; j < k.w2 - kMargin; ++j) {
                bandLo = std::min(bandLo, row[j]);
                bandHi = std::max(bandHi, row[j]);
            }
        }
        const std::lock_guard<std::mutex> lock(merge);
        lo = std::min(lo, bandLo);
        hi = std::max(hi, bandHi);
    });
    const double minimum = lo, scale = 256 / (double(hi) - double(lo) + 1);
    std::vector<int64_t> histogram(256);
    ParallelRows(rowsIn, int64_t(k.w2) * 4, [&](int begin, int end) {
        std::vector<int64_t> band(256);
        for (int i = kMargin + begin; i < kMargin + end; ++i) {
            const float* row = f.Row(i);
            for (int j = kMargin; j < k.w2 - kMargin; ++j)
                ++band[size_t(std::min(int((double(row[j]) - minimum) * scale), 255))];
        }
        const std::lock_guard<std::mutex> lock(merge);
        for (size_t b = 0; b < 256; ++b)
            histogram[b] += band[b];
    });
    const double target = std::trunc(double(k.h2) * params.ratio * double(k.w2));
    int bin = 255;
    double reached = double(histogram[255]);
    while (target > reached) {
        if (--bin < 0)
            break;
        reached += double(histogram[size_t(bin)]);
    }
    const double high = bin / scale + minimum;
    const double low = params.hysteresis ? high / 2 : high;
    reportPhase(80, 85, 1, 1);

    // Chains, over the grey plane's bytes, which are not needed any more.
    Plane<uint8_t>& e = g;
    for (int i = 0; i < k.h2; ++i)
        std::memset(e.Row(i), 0, size_t(k.w2));
    std::vector<std::pair<int, int>> chain;
    for (int i = kMargin; i < k.h2 - kMargin; ++i) {
        const float* row = f.Row(i);
        for (int j = kMargin; j < k.w2 - kMargin; ++j)
            if (double(row[j]) > high)
                followChain(k, f, e, params.thinning, low, i, j, chain);
        if ((i - kMargin) % 64 == 63)
            reportPhase(85, 95, i - kMargin, rowsIn);
    }

    // Black where E = 1; everything else (unvisited, visited but weak) white.
    TIEBitmap out;
    out.SetPreferFileStorage(bmp.PreferFileStorage());
    out.SetLargeRasterThreshold(bmp.LargeRasterThreshold());
    out.SetPlatformBitmapStorage(bmp.PlatformBitmapStorage());
    if (!out.Allocate(w, h, ie1g))
        throw std::bad_alloc();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = out.Row(y);
        std::memset(row, 0xFF, size_t(out.RowLength()));
        if (y == h - 1)
            continue;
        const uint8_t* edges = e.Row(y + kPad) + kPad;
        for (int x = 1; x < w; ++x)
            if (edges[x] == 1)
                row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80 >> (x & 7)));
    }
    bmp = std::move(out);
    ReportProgress(1, 1);
}

void SetEdgeDetectSimd(bool on)
{
    g_simdAllowed.store(on, std::memory_order_relaxed);
}

} // namespace borderlux
