/*
 * Turns an ie24RGB raster grey in place, handing its rows to ParallelRows in ranges. Each row
 * first goes through the SSSE3 loop for whole groups of 16 pixels, when the CPU has SSSE3 and the
 * global switch allows it. grayPlain then finishes the row from the column the vector loop
 * returned. Both paths compute GreyOf's integer formula, and the static_assert shows that the
 * vector path's multiply-and-shift division equals div 100 over every possible sum.
 */
#include "effects/gray.h"

#include "document/parallel_rows.h"

#include <atomic>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BL_GRAY_X86 1
#define BL_SSSE3 __attribute__((target("ssse3")))
#endif

namespace borderlux {

namespace {

// Relaxed ordering is enough because the flag only chooses between two paths that write the same
// bytes.
std::atomic<bool> g_simdAllowed { true };

// The weighted sum is at most 25500; for every value up to that, (v x 5243) >> 19 is v div 100.
constexpr bool divisionHolds()
{
    // Example: v = 25500 gives 133696500 >> 19 = 255. The largest product still fits in an int.
    for (int v = 0; v <= 25500; ++v)
        if (((v * 5243) >> 19) != v / 100)
            return false;
    return true;
}
static_assert(divisionHolds());

void grayPlain(uint8_t* p, int from, int width)
{
    for (int x = from; x < width; ++x, p += 3) {
        const uint8_t g = GreyOf(p[2], p[1], p[0]);
        p[0] = p[1] = p[2] = g;
    }
}

#ifdef BL_GRAY_X86

// Grey of 8 pixels from (red, green) byte pairs and blue words.
BL_SSSE3 inline __m128i greyWords(__m128i rg, __m128i b, __m128i redGreen, __m128i divisor)
{
    // maddubs adds 21 red + 71 green, at most 23460, and the shifted blue adds at most 2040. The
    // sum stays at or below 25500, so no 16-bit lane saturates or wraps.
    const __m128i sum = _mm_add_epi16(_mm_maddubs_epi16(rg, redGreen), _mm_slli_epi16(b, 3));
    // mulhi keeps (sum x 5243) >> 16 and the shift by 3 makes >> 19, giving at most 255, so packus
    // never clips.
    return _mm_srli_epi16(_mm_mulhi_epu16(sum, divisor), 3);
}

// 16 pixels (48 bytes) per step: the bytes are sorted into blue, green and red vectors, summed
// with 16-bit multiply-adds (21 red + 71 green in one, 8 blue as a shift), divided by 100 as a
// multiply-high, and the grey bytes spread back to three per pixel.
BL_SSSE3 int graySsse3(uint8_t* row, int width)
{
    const auto mask = [](int first, int part) {
        alignas(16) int8_t m[16];
        for (int i = 0; i < 16; ++i) {
            // Example: blue of pixel 5 is byte 15 of part 0, and blue of pixel 6 is byte 2 of part
            // 1. A -1 makes the shuffle write 0, so OR-ing the three parts gathers each channel.
            const int index = 3 * i + first - 16 * part; // byte of this part for pixel i
            m[i] = index >= 0 && index < 16 ? int8_t(index) : int8_t(-1);
        }
        return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
    };
    const __m128i b0 = mask(0, 0), b1 = mask(0, 1), b2 = mask(0, 2);
    const __m128i g0 = mask(1, 0), g1 = mask(1, 1), g2 = mask(1, 2);
    const __m128i r0 = mask(2, 0), r1 = mask(2, 1), r2 = mask(2, 2);
    const auto spread = [](int part) {
        alignas(16) int8_t m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = int8_t((16 * part + i) / 3);
        return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
    };
    const __m128i s0 = spread(0), s1 = spread(1), s2 = spread(2);
    // The low byte 21 meets red and the high byte 71 meets green, matching the unpack order (red,
    // green).
    const __m128i redGreen = _mm_set1_epi16(int16_t(21 | (71 << 8)));
    const __m128i divisor = _mm_set1_epi16(5243);
    const __m128i zero = _mm_setzero_si128();

    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i* p = reinterpret_cast<__m128i*>(row + 3 * x);
        const __m128i v0 = _mm_loadu_si128(p), v1 = _mm_loadu_si128(p + 1),
                      v2 = _mm_loadu_si128(p + 2);
        const __m128i blue
            = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v0, b0), _mm_shuffle_epi8(v1, b1)),
                _mm_shuffle_epi8(v2, b2));
        const __m128i green
            = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v0, g0), _mm_shuffle_epi8(v1, g1)),
                _mm_shuffle_epi8(v2, g2));
        const __m128i red
            = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v0, r0), _mm_shuffle_epi8(v1, r1)),
                _mm_shuffle_epi8(v2, r2));
        const __m128i lo = greyWords(
            _mm_unpacklo_epi8(red, green), _mm_unpacklo_epi8(blue, zero), redGreen, divisor);
        const __m128i hi = greyWords(
            _mm_unpackhi_epi8(red, green), _mm_unpackhi_epi8(blue, zero), redGreen, divisor);
        const __m128i grey = _mm_packus_epi16(lo, hi);
        _mm_storeu_si128(p, _mm_shuffle_epi8(grey, s0));
        _mm_storeu_si128(p + 1, _mm_shuffle_epi8(grey, s1));
        _mm_storeu_si128(p + 2, _mm_shuffle_epi8(grey, s2));
    }
    // A multiple of 16, and 0 when width < 16.
    return x;
}

bool haveSsse3()
{
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}

#endif

} // namespace

void ConvertToGrayBitmap(TIEBitmap& bmp)
{
    if (bmp.IsEmpty() || bmp.PixelFormat() != ie24RGB)
        return;
    const int width = bmp.Width();
    ParallelRows(bmp.Height(), int64_t(width) * 3, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uint8_t* row = bmp.Row(y);
            int x = 0;
#ifdef BL_GRAY_X86
            if (haveSsse3() && g_simdAllowed.load(std::memory_order_relaxed))
                x = graySsse3(row, width);
#endif
            // The pointer already starts at pixel x, so from and width only count the remaining
            // pixels.
            grayPlain(row + 3 * x, x, width);
        }
    });
}

void SetGraySimd(bool on)
{
    g_simdAllowed.store(on, std::memory_order_relaxed);
}

} // namespace borderlux
