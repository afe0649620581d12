#include "adjust/colour_adjust.h"

#include "adjust/channel_tables.h"
#include "document/parallel_rows.h"
#include "document/progress.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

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

// The three channels' weights for one hue: x = base + d x k, base p, or q where k holds kTakeQ.
struct HslWeights {
    double k[3]; // red, green, blue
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
    const double dh = std::clamp(hue, -180, 180) / 360.0;
    const double ds = std::clamp(saturation, -100, 100) / 100.0;
    const double dl = std::clamp(luminosity, -100, 100) / 100.0;
    // The conversion splits into what depends on the largest and smallest channel (lightness,
    // saturation: p and q) and what depends on which channel is largest, the difference of the
    // other two and the spread (the hue: each channel's weight). Both tables are built once;
    // a pixel then costs two lookups and three products, the same doubles as the conversion.
    std::vector<HslLevels> levels(65536);
    for (int mx = 0; mx < 256; ++mx)
        for (int mn = 0; mn <= mx; ++mn)
            levels[size_t(mx * 256 + mn)] = hslLevels(mx, mn, ds, dl);
    std::vector<HslWeights> weights(3 * 65536);
    for (int which = 0; which < 3; ++which)
        for (int delta = 0; delta < 256; ++delta)
            for (int num = -delta; num <= delta; ++num) {
                const double h = hslHue(which, num, delta, dh);
                weights[size_t(hueIndex(which, num, delta))]
                    = { { hslWeight(h + 1.0 / 3.0), hslWeight(h), hslWeight(h - 1.0 / 3.0) } };
            }
    const int w = bitmap.Width();
    ParallelRows(bitmap.Height(), int64_t(w) * 3, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uint8_t* p = bitmap.Row(y);
            for (int x = 0; x < w; ++x, p += 3) {
                const int b = p[0], g = p[1], r = p[2];
                const int mx = std::max({ r, g, b }), mn = std::min({ r, g, b });
                int which, num;
                if (r == mx)
                    which = 0, num = g - b;
                else if (g == mx)
                    which = 1, num = b - r;
                else
                    which = 2, num = r - g;
                const HslLevels& lv = levels[size_t(mx * 256 + mn)];
                const HslWeights& wt = weights[size_t(hueIndex(which, num, mx - mn))];
                p[2] = hslByte(lv, wt.k[0]);
                p[1] = hslByte(lv, wt.k[1]);
                p[0] = hslByte(lv, wt.k[2]);
            }
            if ((y - begin) % kBand == kBand - 1)
                ReportProgress(y - begin + 1, end - begin);
        }
    });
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
