#include "adjust/colour_adjust.h"

#include "adjust/channel_tables.h"
#include "document/parallel_rows.h"
#include "document/progress.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BL_COLOUR_X86 1
#define BL_AVX2 __attribute__((target("avx2")))
#define BL_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#endif

namespace borderlux {

namespace {

using Table = std::array<uint8_t, 256>;

constexpr int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

bool usable(const TIEBitmap& bmp)
{
    return !bmp.IsEmpty() && bmp.PixelFormat() == ie24RGB;
}

// Rows per progress report.
constexpr int kBand = 64;

// Every pixel's blue, green and red bytes through their own tables.
void applyTables(TIEBitmap& bmp, const Table& blue, const Table& green, const Table& red)
{
    const int w = bmp.Width();
    ParallelRows(bmp.Height(), int64_t(w) * 3, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            ApplyChannelTablesToRow(bmp.Row(y), w, blue.data(), green.data(), red.data());
            if ((y - begin) % kBand == kBand - 1)
                ReportProgress(y - begin + 1, end - begin);
        }
    });
}

// Round to nearest, halves to even, for |v| < 2^51: adding 1.5 x 2^52 leaves no fraction bits,
// so the addition rounds in the default mode (nearest, ties to even) as nearbyint does, without
// the call.
inline int roundEven(double v)
{
    constexpr double kShift = 6755399441055744.0; // 1.5 x 2^52
    return int((v + kShift) - kShift);
}

// --- HSV ----------------------------------------------------------------------------------------

// The conversion of one triple on the 0..99 scale, as the header states it; bytes 0..99.
void hsvShiftTriple(int r, int g, int b, int dh, int ds, int dv, int out[3])
{
    const int mx = std::max({ r, g, b });
    const int mn = std::min({ r, g, b });
    const int delta = mx - mn;
    const int sat = mx > 0 ? delta * 99 / mx : 0;
    int hue = 0;
    if (sat != 0) {
        if (r == mx)
            hue = (g - b) * 60 / delta;
        else if (g == mx)
            hue = (b - r) * 60 / delta + 120;
        else
            hue = (r - g) * 60 / delta + 240;
        if (hue < 0)
            hue += 360;
    }
    int h = hue + dh;
    if (h < 0)
        h += 360;
    else if (h > 359)
        h -= 360;
    const int s = std::clamp(sat + ds, 0, 99);
    const int v = std::clamp(mx + dv, 0, 99);
    if (s == 0) {
        out[0] = out[1] = out[2] = v;
        return;
    }
    const int f = h % 60;
    const int p = v - s * v / 99;
    const int q = v - s * v * f / 5940;
    const int t = v - s * v * (60 - f) / 5940;
    int rr, gg, bb;
    switch (h / 60) {
    case 0:
        rr = v, gg = t, bb = p;
        break;
    case 1:
        rr = q, gg = v, bb = p;
        break;
    case 2:
        rr = p, gg = v, bb = t;
        break;
    case 3:
        rr = p, gg = q, bb = v;
        break;
    case 4:
        rr = t, gg = p, bb = v;
        break;
    default:
        rr = v, gg = p, bb = q;
        break;
    }
    out[0] = rr;
    out[1] = gg;
    out[2] = bb;
}

// --- HSL ----------------------------------------------------------------------------------------

// The values of one conversion that depend on the largest and smallest channel only.
struct HslLevels {
    double p, d, q; // d = q - p
};

constexpr double kTakeQ = -1.0;

// F's branch for t (already wrapped) as a weight: p + d x k, p (k = 0) or q (kTakeQ).
double hslWeight(double t)
{
    if (t < 0)
        t += 1;
    else if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return 6 * t;
    if (2 * t < 1)
        return kTakeQ;
    if (3 * t < 2)
        return (2.0 / 3.0 - t) * 6;
    return 0;
}

HslLevels hslLevels(int mx, int mn, double ds, double dl)
{
    const double lum = (mx + mn) / 510.0;
    double sat = 0;
    if (mx != mn)
        sat = lum >= 0.5 ? double(mx - mn) / (510 - mx - mn) : double(mx - mn) / (mx + mn);
    const double s = std::clamp(sat + ds, 0.0, 1.0);
    const double l = std::clamp(lum + dl, 0.0, 1.0);
    if (s == 0)
        return { l, 0.0, l };
    const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    return { p, q - p, q };
}

// Hue of a pixel whose largest channel is the case's (0 red, 1 green, 2 blue) from the
// difference of the other two and the spread; shifted and wrapped.
double hslHue(int which, int num, int delta, double dh)
{
    double hue = 0;
    if (delta != 0) {
        const double h6 = double(num) / delta + (which == 0 ? 0.0 : which == 1 ? 2.0 : 4.0);
        hue = h6 / 6;
        if (hue < 0)
            hue += 1;
    }
    double h = hue + dh;
    if (h < 0)
        h += 1;
    else if (h > 1)
        h -= 1;
    return h;
}

inline uint8_t hslByte(const HslLevels& lv, double k)
{
    const double x = k == kTakeQ ? lv.q : lv.p + lv.d * k;
    return uint8_t(clampByte(roundEven(x * 255)));
}

// Index of a (case, difference, spread) entry: spreads d use 2d + 1 entries from d^2 on.
inline int hueIndex(int which, int num, int delta)
{
    return which * 65536 + delta * delta + num + delta;
}

// Index of a (largest, smallest) pair, smallest <= largest.
inline int levelIndex(int mx, int mn)
{
    return mx * (mx + 1) / 2 + mn;
}

constexpr int kLevelCount = 256 * 257 / 2;

// Where a pixel's bytes come from, one byte per hue: bits 2 i, 2 i + 1 say where channel i
// (blue, green, red) takes its byte: p, q or the ramp p + d x k. Spread to a word (pick x 4161
// & 0x030303, the three fields moved 6 bits apart) they are byte shuffle indices into a word
// (byte of p, byte of q, byte of the ramp). kMixed marks hues (at a branch's edge, if rounding
// ever put one there) whose channels take more than one ramp: such pixels take the conversion
// entry by entry.
constexpr uint8_t kFromP = 0, kFromQ = 1, kFromRamp = 2;
constexpr uint8_t kMixed = 0x40;

// The per-call tables. By (largest, smallest): p and q (d = q - p is recomputed, the same
// subtraction). By hue (case, difference, spread): the one ramp channel's weight k and the pick
// byte.
struct HslTables {
    double dh = 0, ds = 0, dl = 0;
    std::vector<double> p, q, k;
    std::vector<uint16_t> levelBytes; // byte of p | byte of q << 8, for the plain loop
    std::vector<uint8_t> pick; // 3 more bytes, so that a 32-bit gather may read any entry
    // What the vector loop, which neither limits nor looks for kMixed, needs: no hue is mixed,
    // and every byte lies in 0..255 before it is limited: 255 p, 255 q and 255 (p + d) round
    // into 0..255 and every ramp weight k is in 0..1, so that no ramp (monotonic in k, rising
    // or, when q - p rounds below 0, falling) leaves the range. (It holds for every setting.)
    bool vectorSafe = true;
};

HslTables hslTables(double dh, double ds, double dl)
{
    HslTables t;
    t.dh = dh, t.ds = ds, t.dl = dl;
    t.p.resize(kLevelCount);
    t.q.resize(kLevelCount);
    t.levelBytes.resize(kLevelCount);
    for (int mx = 0; mx < 256; ++mx)
        for (int mn = 0; mn <= mx; ++mn) {
            const HslLevels lv = hslLevels(mx, mn, ds, dl);
            const size_t i = size_t(levelIndex(mx, mn));
            t.p[i] = lv.p;
            t.q[i] = lv.q;
            t.levelBytes[i] = uint16_t(hslByte(lv, 0) | hslByte(lv, kTakeQ) << 8);
            for (const double end : { lv.p, lv.q, lv.p + lv.d })
                if (!(end * 255 > -0.5 && end * 255 < 255.5))
                    t.vectorSafe = false;
        }
    std::atomic<bool> weightsSafe { true };
    t.k.assign(3 * 65536, 0.0);
    t.pick.assign(3 * 65536 + 3, 0);
    ParallelRows(3 * 256, 3 * 256 * 40, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            const int which = row / 256, delta = row % 256;
            for (int num = -delta; num <= delta; ++num) {
                const double h = hslHue(which, num, delta, dh);
                // Red, green and blue: fields 2, 1 and 0 of the pick.
                const double k[3]
                    = { hslWeight(h + 1.0 / 3.0), hslWeight(h), hslWeight(h - 1.0 / 3.0) };
                const size_t i = size_t(hueIndex(which, num, delta));
                uint8_t pick = 0;
                int ramps = 0;
                for (int c = 0; c < 3; ++c) {
                    uint8_t from = kFromRamp;
                    if (k[c] == kTakeQ)
                        from = kFromQ;
                    else if (k[c] == 0) // p + d x 0 is p
                        from = kFromP;
                    else
                        t.k[i] = k[c], ++ramps;
                    if (from == kFromRamp && !(k[c] >= 0 && k[c] <= 1))
                        weightsSafe.store(false, std::memory_order_relaxed);
                    pick = uint8_t(pick | from << (2 * (2 - c)));
                }
                t.pick[i] = pick;
                if (ramps > 1) {
                    t.pick[i] = uint8_t(pick | kMixed);
                    weightsSafe.store(false, std::memory_order_relaxed);
                }
            }
        }
    });
    t.vectorSafe = t.vectorSafe && weightsSafe.load();
    return t;
}

// One pixel (blue, green, red at px) through the tables.
inline void hslPixel(const HslTables& t, uint8_t* px)
{
    const int b = px[0], g = px[1], r = px[2];
    const int mx = std::max({ r, g, b }), mn = std::min({ r, g, b });
    int which, num;
    if (r == mx)
        which = 0, num = g - b;
    else if (g == mx)
        which = 1, num = b - r;
    else
        which = 2, num = r - g;
    const size_t li = size_t(levelIndex(mx, mn)), hi = size_t(hueIndex(which, num, mx - mn));
    const uint8_t pick = t.pick[hi];
    if (pick & kMixed) {
        const HslLevels lv = hslLevels(mx, mn, t.ds, t.dl);
        const double h = hslHue(which, num, mx - mn, t.dh);
        px[2] = hslByte(lv, hslWeight(h + 1.0 / 3.0));
        px[1] = hslByte(lv, hslWeight(h));
        px[0] = hslByte(lv, hslWeight(h - 1.0 / 3.0));
        return;
    }
    const double lp = t.p[li], lq = t.q[li];
    const uint16_t lb = t.levelBytes[li];
    const uint8_t from[3] = { uint8_t(lb), uint8_t(lb >> 8),
        uint8_t(clampByte(roundEven((lp + (lq - lp) * t.k[hi]) * 255))) };
    px[0] = from[pick & 3];
    px[1] = from[(pick >> 2) & 3];
    px[2] = from[(pick >> 4) & 3];
}

#ifdef BL_COLOUR_X86
// (GCC 12 warns about the "undefined" vectors inside its own AVX-512 intrinsics.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Eight pixels a step: the same indices in 32-bit lanes, the tables gathered, the ramp in eight
// double lanes with the same operations in the same order (rounded to nearest, halves to even),
// and the bytes picked by a byte shuffle. Returns the pixels done.
BL_AVX512 int hslRowAvx512(const HslTables& t, uint8_t* row, int w)
{
    // Pixels 0..3 from bytes 0..15, pixels 4..7 from bytes 8..23, each to a word b, g, r, 0.
    const __m256i unpack = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4,
        5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
        1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // Byte i of word j within its 128-bit half reads byte pick + 4 j (byte 3 is dropped).
    const __m256i wordBase
        = _mm256_setr_epi32(0, 0x040404, 0x080808, 0x0C0C0C, 0, 0x040404, 0x080808, 0x0C0C0C);
    const __m256i ff = _mm256_set1_epi32(0xFF);
    const __m512d scale = _mm512_set1_pd(255.0);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        uint8_t* p = row + 3 * x;
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        const __m256i v = _mm256_shuffle_epi8(
            _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), unpack);
        const __m256i b = _mm256_and_si256(v, ff);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(v, 8), ff);
        const __m256i r = _mm256_srli_epi32(v, 16);
        const __m256i mx = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
        const __m256i mn = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
        const __m256i delta = _mm256_sub_epi32(mx, mn);
        const __mmask8 isR = _mm256_cmpeq_epi32_mask(r, mx);
        const __mmask8 isG = __mmask8(_mm256_cmpeq_epi32_mask(g, mx) & ~isR);
        __m256i num = _mm256_sub_epi32(r, g);
        __m256i base = _mm256_set1_epi32(2 * 65536);
        num = _mm256_mask_sub_epi32(num, isG, b, r);
        base = _mm256_mask_mov_epi32(base, isG, _mm256_set1_epi32(65536));
        num = _mm256_mask_sub_epi32(num, isR, g, b);
        base = _mm256_mask_mov_epi32(base, isR, _mm256_setzero_si256());
        // Products of values below 256 (the high halves of the lanes are 0) by the 16-bit
        // multiply-add, one step.
        const __m256i hidx = _mm256_add_epi32(
            _mm256_add_epi32(base, _mm256_madd_epi16(delta, delta)), _mm256_add_epi32(num, delta));
        const __m256i lidx = _mm256_add_epi32(
            _mm256_srli_epi32(_mm256_madd_epi16(mx, _mm256_add_epi32(mx, _mm256_set1_epi32(1))), 1),
            mn);
        const __m256i code = _mm256_and_si256(
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(t.pick.data()), hidx, 1), ff);
        const __m256i pick = _mm256_and_si256(
            _mm256_madd_epi16(code, _mm256_set1_epi32(4161)), _mm256_set1_epi32(0x030303));
        const __m512d k = _mm512_i32gather_pd(hidx, t.k.data(), 8);
        const __m512d pp = _mm512_i32gather_pd(lidx, t.p.data(), 8);
        const __m512d qq = _mm512_i32gather_pd(lidx, t.q.data(), 8);
        const __m512d ramp = _mm512_add_pd(pp, _mm512_mul_pd(_mm512_sub_pd(qq, pp), k));
        constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
        // p and q in one vector, the ramp in another, each rounded (the tables keep them in
        // 0..255).
        const __m512i levels = _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm512_cvt_roundpd_epi32(_mm512_mul_pd(pp, scale), kNearest)),
            _mm512_cvt_roundpd_epi32(_mm512_mul_pd(qq, scale), kNearest), 1);
        const __m256i rb = _mm512_cvt_roundpd_epi32(_mm512_mul_pd(ramp, scale), kNearest);
        const __m256i from
            = _mm256_or_si256(_mm256_or_si256(_mm512_castsi512_si256(levels),
                                  _mm256_slli_epi32(_mm512_extracti64x4_epi64(levels, 1), 8)),
                _mm256_slli_epi32(rb, 16));
        const __m256i out = _mm256_shuffle_epi8(
            _mm256_shuffle_epi8(from, _mm256_add_epi32(pick, wordBase)), pack);
        // The 24 bytes to the low end (no store reaches past them: the next pixels are still
        // to be read).
        const __m256i packed
            = _mm256_permutevar8x32_epi32(out, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(packed, 1));
    }
    return x;
}

// The same eight pixels with 256-bit vectors: the masks as lanes of ones, the doubles four at
// a time (rounded by the processor's mode, nearest with halves to even, as roundEven is).
BL_AVX2 int hslRowAvx2(const HslTables& t, uint8_t* row, int w)
{
    const __m256i unpack = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4,
        5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
        1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i wordBase
        = _mm256_setr_epi32(0, 0x040404, 0x080808, 0x0C0C0C, 0, 0x040404, 0x080808, 0x0C0C0C);
    const __m256i ff = _mm256_set1_epi32(0xFF);
    const __m256d scale = _mm256_set1_pd(255.0);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        uint8_t* p = row + 3 * x;
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        const __m256i v = _mm256_shuffle_epi8(
            _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), unpack);
        const __m256i b = _mm256_and_si256(v, ff);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(v, 8), ff);
        const __m256i r = _mm256_srli_epi32(v, 16);
        const __m256i mx = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
        const __m256i mn = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
        const __m256i delta = _mm256_sub_epi32(mx, mn);
        const __m256i isR = _mm256_cmpeq_epi32(r, mx);
        const __m256i isG = _mm256_andnot_si256(isR, _mm256_cmpeq_epi32(g, mx));
        __m256i num = _mm256_sub_epi32(r, g);
        __m256i base = _mm256_set1_epi32(2 * 65536);
        num = _mm256_blendv_epi8(num, _mm256_sub_epi32(b, r), isG);
        base = _mm256_blendv_epi8(base, _mm256_set1_epi32(65536), isG);
        num = _mm256_blendv_epi8(num, _mm256_sub_epi32(g, b), isR);
        base = _mm256_andnot_si256(isR, base);
        const __m256i hidx = _mm256_add_epi32(
            _mm256_add_epi32(base, _mm256_madd_epi16(delta, delta)), _mm256_add_epi32(num, delta));
        const __m256i lidx = _mm256_add_epi32(
            _mm256_srli_epi32(_mm256_madd_epi16(mx, _mm256_add_epi32(mx, _mm256_set1_epi32(1))), 1),
            mn);
        const __m256i code = _mm256_and_si256(
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(t.pick.data()), hidx, 1), ff);
        const __m256i pick = _mm256_and_si256(
            _mm256_madd_epi16(code, _mm256_set1_epi32(4161)), _mm256_set1_epi32(0x030303));
        __m128i from[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i hq
                = half ? _mm256_extracti128_si256(hidx, 1) : _mm256_castsi256_si128(hidx);
            const __m128i lq
                = half ? _mm256_extracti128_si256(lidx, 1) : _mm256_castsi256_si128(lidx);
            const __m256d k = _mm256_i32gather_pd(t.k.data(), hq, 8);
            const __m256d pp = _mm256_i32gather_pd(t.p.data(), lq, 8);
            const __m256d qq = _mm256_i32gather_pd(t.q.data(), lq, 8);
            const __m256d ramp = _mm256_add_pd(pp, _mm256_mul_pd(_mm256_sub_pd(qq, pp), k));
            from[half]
                = _mm_or_si128(_mm_or_si128(_mm256_cvtpd_epi32(_mm256_mul_pd(pp, scale)),
                                   _mm_slli_epi32(_mm256_cvtpd_epi32(_mm256_mul_pd(qq, scale)), 8)),
                    _mm_slli_epi32(_mm256_cvtpd_epi32(_mm256_mul_pd(ramp, scale)), 16));
        }
        const __m256i out
            = _mm256_shuffle_epi8(_mm256_shuffle_epi8(_mm256_set_m128i(from[1], from[0]),
                                      _mm256_add_epi32(pick, wordBase)),
                pack);
        const __m256i packed
            = _mm256_permutevar8x32_epi32(out, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(packed, 1));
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
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    return yes;
}
#endif

std::atomic<int> g_widestVector { 512 };

} // namespace

// --- Channel means and contrast -----------------------------------------------------------------

ChannelMeans ChannelMeansOf(const TIEBitmap& bitmap)
{
    ChannelMeans m;
    if (!usable(bitmap))
        return m;
    const int w = bitmap.Width(), h = bitmap.Height();
    // Each row's sums eight pixels (24 bytes, three 64-bit words) at a time: the even and the
    // odd bytes of each word are added into 16-bit lanes, which hold 256 blocks before they are
    // emptied into the channels (byte j of a block is channel j mod 3).
    std::vector<int64_t> rowMeans(size_t(3) * size_t(h));
    ParallelRows(h, int64_t(w) * 3, [&](int begin, int end) {
        constexpr uint64_t kEven = 0x00FF00FF00FF00FFull;
        for (int y = begin; y < end; ++y) {
            const uint8_t* p = bitmap.Row(y);
            int64_t sum[3] = { 0, 0, 0 };
            int blocks = w / 8;
            while (blocks > 0) {
                const int n = std::min(blocks, 256);
                uint64_t even[3] = { 0, 0, 0 }, odd[3] = { 0, 0, 0 };
                for (int k = 0; k < n; ++k, p += 24)
                    for (int i = 0; i < 3; ++i) {
                        uint64_t word;
                        std::memcpy(&word, p + 8 * i, 8);
                        even[i] += word & kEven;
                        odd[i] += (word >> 8) & kEven;
                    }
                for (int i = 0; i < 3; ++i)
                    for (int lane = 0; lane < 4; ++lane) {
                        // Lane `lane` of word i holds byte 8i + 2 lane (even) or the one after.
                        const int j = 8 * i + 2 * lane;
                        if constexpr (std::endian::native == std::endian::little) {
                            sum[j % 3] += int64_t((even[i] >> (16 * lane)) & 0xFFFF);
                            sum[(j + 1) % 3] += int64_t((odd[i] >> (16 * lane)) & 0xFFFF);
                        } else {
                            sum[(j + 1) % 3] += int64_t((even[i] >> (16 * (3 - lane))) & 0xFFFF);
                            sum[j % 3] += int64_t((odd[i] >> (16 * (3 - lane))) & 0xFFFF);
                        }
                    }
                blocks -= n;
            }
            for (int x = (w / 8) * 8; x < w; ++x, p += 3)
                for (int c = 0; c < 3; ++c)
                    sum[c] += p[c];
            for (int c = 0; c < 3; ++c)
                rowMeans[size_t(3 * y + c)] = sum[c] / w;
        }
    });
    int64_t tr = 0, tg = 0, tb = 0;
    for (int y = 0; y < h; ++y) {
        tb += rowMeans[size_t(3 * y)];
        tg += rowMeans[size_t(3 * y + 1)];
        tr += rowMeans[size_t(3 * y + 2)];
    }
    m.r = int(tr / h);
    m.g = int(tg / h);
    m.b = int(tb / h);
    return m;
}

int ContrastFactor(int contrast)
{
    contrast = std::clamp(contrast, -100, 100);
    if (contrast >= 0)
        return int(std::trunc((contrast / 10.0 + 1) * 65536));
    return int(std::trunc((1 - std::sqrt(double(-contrast)) / 10) * 65536));
}

void ContrastBitmap(TIEBitmap& bitmap, int contrast, int brightness, ChannelMeans means)
{
    if (!usable(bitmap))
        return;
    const int k = ContrastFactor(contrast);
    brightness = std::clamp(brightness, -100, 100);
    // Contrast and brightness in one table per channel: the brightness step reads only the
    // contrast step's byte.
    auto table = [&](int m) {
        Table t;
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = uint8_t(clampByte(clampByte((i - m) * k / 65536 + m) + brightness));
        return t;
    };
    applyTables(bitmap, table(means.b), table(means.g), table(means.r));
}

void RgbOffsetBitmap(TIEBitmap& bitmap, int red, int green, int blue)
{
    if (!usable(bitmap))
        return;
    auto table = [](int d) {
        d = std::clamp(d, -255, 255);
        Table t;
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = uint8_t(clampByte(i + d));
        return t;
    };
    applyTables(bitmap, table(blue), table(green), table(red));
}

// --- HSV ----------------------------------------------------------------------------------------

void HsvShiftBitmap(TIEBitmap& bitmap, int hue, int saturation, int value)
{
    if (!usable(bitmap))
        return;
    hue = std::clamp(hue, -180, 180);
    saturation = std::clamp(saturation, -100, 100);
    value = std::clamp(value, -100, 100);
    // Bytes to the 0..99 scale, as offsets into the table of triples (red x 10000 + green x 100
    // + blue), and the scale back to bytes.
    std::array<int, 256> toR, toG, toB;
    for (int i = 0; i < 256; ++i) {
        const int s = roundEven(i / 255.0 * 99);
        toR[size_t(i)] = s * 10000;
        toG[size_t(i)] = s * 100;
        toB[size_t(i)] = s;
    }
    std::array<uint8_t, 100> toByte;
    for (int i = 0; i < 100; ++i)
        toByte[size_t(i)] = uint8_t(roundEven(i / 99.0 * 255));
    // Every triple once, packed blue | green << 8 | red << 16: a photo has more pixels than the
    // table has entries, and each lookup replaces a conversion with four divisions.
    std::vector<uint32_t> table(1000000);
    ParallelRows(100, 100 * 100 * 4, [&](int begin, int end) {
        int out[3];
        for (int r = begin; r < end; ++r)
            for (int g = 0; g < 100; ++g)
                for (int b = 0; b < 100; ++b) {
                    hsvShiftTriple(r, g, b, hue, saturation, value, out);
                    table[size_t(r * 10000 + g * 100 + b)] = uint32_t(toByte[size_t(out[2])])
                        | uint32_t(toByte[size_t(out[1])]) << 8
                        | uint32_t(toByte[size_t(out[0])]) << 16;
                }
    });
    const int w = bitmap.Width();
    ParallelRows(bitmap.Height(), int64_t(w) * 3, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uint8_t* p = bitmap.Row(y);
            for (int x = 0; x < w; ++x, p += 3) {
                const uint32_t c = table[size_t(toR[p[2]] + toG[p[1]] + toB[p[0]])];
                p[0] = uint8_t(c);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c >> 16);
            }
            if ((y - begin) % kBand == kBand - 1)
                ReportProgress(y - begin + 1, end - begin);
        }
    });
}

// --- HSL ----------------------------------------------------------------------------------------

void HslShiftBitmap(TIEBitmap& bitmap, int hue, int saturation, int luminosity)
{
    if (!usable(bitmap))
        return;
    // The conversion splits into what depends on the largest and smallest channel (lightness,
    // saturation: p and q) and what depends on which channel is largest, the difference of the
    // other two and the spread (the hue: which channel takes p, q or the ramp p + d x k). Both
    // tables are built once; a pixel then costs a few lookups and one ramp, the same doubles as
    // the conversion.
    const HslTables t = hslTables(std::clamp(hue, -180, 180) / 360.0,
        std::clamp(saturation, -100, 100) / 100.0, std::clamp(luminosity, -100, 100) / 100.0);
    const int w = bitmap.Width();
#ifdef BL_COLOUR_X86
    const int widest = t.vectorSafe ? g_widestVector.load(std::memory_order_relaxed) : 0;
    const int loop = widest >= 512 && haveAvx512() ? 512 : widest >= 256 && haveAvx2() ? 256 : 0;
#endif
    ParallelRows(bitmap.Height(), int64_t(w) * 3, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uint8_t* p = bitmap.Row(y);
            int x = 0;
#ifdef BL_COLOUR_X86
            if (loop == 512)
                x = hslRowAvx512(t, p, w);
            else if (loop == 256)
                x = hslRowAvx2(t, p, w);
#endif
            for (; x < w; ++x)
                hslPixel(t, p + 3 * x);
            if ((y - begin) % kBand == kBand - 1)
                ReportProgress(y - begin + 1, end - begin);
        }
    });
}

void SetColourSimd(int widestBits)
{
    g_widestVector.store(widestBits, std::memory_order_relaxed);
}

// --- Gamma --------------------------------------------------------------------------------------

void GammaTable(double gamma, uint8_t table[256])
{
    const double e = 1 / gamma;
    for (int i = 0; i < 256; ++i) {
        // pow(0, x) is 0 for x > 0 and pow(x, 0) is 1, as the table wants.
        table[i] = uint8_t(clampByte(roundEven(255 * std::pow(i / 255.0, e))));
    }
}

void GammaCorrectBitmap(TIEBitmap& bitmap, double gamma, unsigned channels)
{
    if (!usable(bitmap) || !(gamma > 0) || (channels & gcAll) == 0)
        return;
    Table curve, same;
    GammaTable(gamma, curve.data());
    for (int i = 0; i < 256; ++i)
        same[size_t(i)] = uint8_t(i);
    applyTables(bitmap, (channels & gcBlue) ? curve : same, (channels & gcGreen) ? curve : same,
        (channels & gcRed) ? curve : same);
}

// --- Sharpen ------------------------------------------------------------------------------------

void SharpenBitmap(TIEBitmap& bitmap, int amplitude, int windowSize)
{
    if (!usable(bitmap))
        return;
    amplitude = std::clamp(amplitude, 1, 50);
    windowSize = std::clamp(windowSize, 1, 64);
    const int w = bitmap.Width(), hgt = bitmap.Height();
    const int half = windowSize / 2;
    const double s = amplitude / 10.0;
    // The neighbourhood is read from the unchanged picture.
    TIEBitmap source;
    source.SetPreferFileStorage(false);
    if (!source.Allocate(w, hgt, ie24RGB))
        return;
    for (int y = 0; y < hgt; ++y)
        std::memcpy(source.Row(y), bitmap.Row(y), size_t(3 * w));

    ParallelRows(hgt, int64_t(w) * 3 * (2 * half + 1), [&](int begin, int end) {
        // Per channel: the column sums over the window's rows, their prefix along the row, and
        // the prefix of the pixel's own row. All below 2^31: 65 x 6000 x 255 at most per sum
        // of a row of column sums.
        const size_t n = size_t(3 * (w + 1));
        std::vector<int32_t> col(size_t(3 * w), 0), colPrefix(n, 0), rowPrefix(n, 0);
        int y0 = std::max(0, begin - half), y1 = std::min(hgt - 1, begin + half);
        for (int j = y0; j <= y1; ++j) {
            const uint8_t* r = source.Row(j);
            for (int i = 0; i < 3 * w; ++i)
                col[size_t(i)] += r[i];
        }
        for (int y = begin; y < end; ++y) {
            const int n0 = std::max(0, y - half), n1 = std::min(hgt - 1, y + half);
            // Slide the window down: rows leave at the top and come in at the bottom.
            for (; y0 < n0; ++y0) {
                const uint8_t* r = source.Row(y0);
                for (int i = 0; i < 3 * w; ++i)
                    col[size_t(i)] -= r[i];
            }
            while (y1 < n1) {
                const uint8_t* r = source.Row(++y1);
                for (int i = 0; i < 3 * w; ++i)
                    col[size_t(i)] += r[i];
            }
            const uint8_t* src = source.Row(y);
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = size_t(3 * x + c);
                    colPrefix[i + 3] = colPrefix[i] + col[i];
                    rowPrefix[i + 3] = rowPrefix[i] + src[i];
                }
            const int rows = y1 - y0;
            uint8_t* out = bitmap.Row(y);
            for (int x = 0; x < w; ++x) {
                const int x0 = std::max(0, x - half), x1 = std::min(w - 1, x + half);
                const int count = (x1 - x0) * rows;
                for (int c = 0; c < 3; ++c) {
                    const size_t i = size_t(3 * x + c);
                    const int v = src[i];
                    int mean = 0;
                    if (count > 0) {
                        // The window less the pixel's row and column, the pixel itself counted
                        // back once (it lies in both).
                        const int sum = colPrefix[size_t(3 * (x1 + 1) + c)]
                            - colPrefix[size_t(3 * x0 + c)] - rowPrefix[size_t(3 * (x1 + 1) + c)]
                            + rowPrefix[size_t(3 * x0 + c)] - col[i] + v;
                        mean = sum / count;
                    }
                    out[i] = uint8_t(clampByte(int((v - mean) * s + v))); // int() truncates
                }
            }
            if ((y - begin) % kBand == kBand - 1)
                ReportProgress(y - begin + 1, end - begin);
        }
    });
}

} // namespace borderlux
