/*
 * Equalizes colour channels. EqualizeBitmap limits every parameter to 0..255, then folds
 * thresholds and levels into one 256-entry table per channel and applies the three tables to the
 * rows in parallel. With `equalize` it then takes the grey-level ranges from the table result and
 * recomputes each pixel from a private copy of that result, so neighbours already written are
 * never read. The tables are stored blue, green, red to match the pixel bytes.
 */
#include "adjust/equalize.h"

#include "adjust/channel_tables.h"
#include "document/parallel_rows.h"
#include "document/progress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace borderlux {

namespace {

using Table = std::array<uint8_t, 256>;

constexpr int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

ChannelTriple limited(ChannelTriple t)
{
    return { clampByte(t.r), clampByte(t.g), clampByte(t.b) };
}

// Blue, green, red tables in pixel byte order.
struct Tables {
    // t[0] is blue, t[1] green and t[2] red.
    Table t[3];
};

void applyTables(TIEBitmap& bmp, const Tables& tables)
{
    const int w = bmp.Width();
    ParallelRows(bmp.Height(), int64_t(w) * 3, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            ApplyChannelTablesToRow(
                bmp.Row(y), w, tables.t[0].data(), tables.t[1].data(), tables.t[2].data());
        }
    });
}

Table identity()
{
    Table t;
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(i);
    return t;
}

// Thresholds and levels of one channel as one table (both are per-value maps).
Table channelTable(int t0, int t1, int e0, int e1, bool thresholds, bool levels)
{
    // Starts as the identity, so a table with neither part maps every value to itself.
    Table t = identity();
    if (thresholds)
        for (int v = 0; v < 256; ++v) {
            // With T0 = 10 and T1 = 200: 10 becomes 0, 11 stays 11, 201 becomes 255.
            int u = v <= t0 ? 0 : v;
            if (u > t1)
                u = 255;
            t[size_t(v)] = uint8_t(u);
        }
    if (levels) {
        const int d = 255 - e0 == 0 ? 1 : 255 - e0;
        Table a, b;
        for (int v = 0; v < 256; ++v) {
            a[size_t(v)] = uint8_t(clampByte(int(std::nearbyint(double(v - e0) / d * 255))));
            // E1 is at least 1 here, so the division is defined. With E0 = 50 and E1 = 200, 100
            // goes to A = Round(50 / 205 x 255) = 62, then B = Round(62 / 200 x 255) = 79.
            b[size_t(v)] = uint8_t(clampByte(int(std::nearbyint(double(v) / e1 * 255))));
        }
        for (int v = 0; v < 256; ++v)
            t[size_t(v)] = b[a[t[size_t(v)]]];
    }
    return t;
}

// Step 3: every pixel from the 3 x 3 neighbourhood of the picture as it was before.
void equalizeNeighbourhood(TIEBitmap& bmp, const EqualizeRanges& ranges)
{
    const int w = bmp.Width(), h = bmp.Height();
    TIEBitmap source;
    source.SetPreferFileStorage(false);
    // When the copy cannot be allocated the step is skipped and the tables' result stays.
    if (!source.Allocate(w, h, ie24RGB))
        return;
    for (int y = 0; y < h; ++y)
        std::memcpy(source.Row(y), bmp.Row(y), size_t(3 * w));
    const Table& low = ranges.low;
    const Table& high = ranges.high;
    ParallelRows(h, int64_t(w) * 9, [&](int begin, int end) {
        // Column sums of the three rows around y (indices limited to the picture, so an edge row
        // counts twice), per channel.
        std::vector<int> col(size_t(3 * w));
        for (int y = begin; y < end; ++y) {
            const uint8_t* up = source.Row(std::max(0, y - 1));
            const uint8_t* mid = source.Row(y);
            const uint8_t* down = source.Row(std::min(h - 1, y + 1));
            for (int i = 0; i < 3 * w; ++i)
                col[size_t(i)] = up[i] + mid[i] + down[i];
            uint8_t* out = bmp.Row(y);
            for (int x = 0; x < w; ++x) {
                const int xl = std::max(0, x - 1), xr = std::min(w - 1, x + 1);
                int m[3];
                for (int c = 0; c < 3; ++c)
                    m[c] = (col[size_t(3 * xl + c)] + col[size_t(3 * x + c)]
                               + col[size_t(3 * xr + c)])
                        / 9;
                const uint8_t* p = mid + 3 * x;
                const int gp = GreyOf(p[2], p[1], p[0]);
                const int gm = GreyOf(m[2], m[1], m[0]);
                uint8_t* o = out + 3 * x;
                // Low(gp) <= High(gp), so gm cannot be below Low and above High at once; testing
                // Low before High gives the header's result.
                if (low[size_t(gp)] == high[size_t(gp)] || gm < low[size_t(gp)]) {
                    o[0] = low[p[0]];
                    o[1] = low[p[1]];
                    o[2] = low[p[2]];
                } else if (gm > high[size_t(gp)]) {
                    o[0] = high[p[0]];
                    o[1] = high[p[1]];
                    o[2] = high[p[2]];
                } else {
                    o[0] = uint8_t(m[0]);
                    o[1] = uint8_t(m[1]);
                    o[2] = uint8_t(m[2]);
                }
            }
            // Progress is reported every 64 rows of the chunk, with the chunk's row count as the
            // total.
            if ((y - begin) % 64 == 63)
                ReportProgress(y - begin + 1, end - begin);
        }
    });
}

} // namespace

EqualizeRanges EqualizeRangesOf(const TIEBitmap& bitmap)
{
    EqualizeRanges ranges;
    if (bitmap.IsEmpty() || bitmap.PixelFormat() != ie24RGB)
        return ranges;
    const int w = bitmap.Width(), h = bitmap.Height();
    std::array<int64_t, 256> count {};
    // The last row and column are left out of the counts, while step below still uses the full W x
    // H.
    for (int y = 0; y < h - 1; ++y) {
        const uint8_t* p = bitmap.Row(y);
        for (int x = 0; x < w - 1; ++x, p += 3)
            ++count[size_t(GreyOf(p[2], p[1], p[0]))];
    }
    // For example 100 x 100 pixels give step = 10000 / 256 = 39.0625.
    const double step = double(w) * h / 256;
    double acc = 0;
    int j = 0;
    for (int v = 0; v < 256; ++v) {
        ranges.low[size_t(v)] = uint8_t(std::min(j, 255));
        acc += double(count[size_t(v)]);
        // A crowded level may advance j several times, giving it a wide range; the stores cap j at
        // 255.
        while (acc > step) {
            acc -= step;
            ++j;
        }
        ranges.high[size_t(v)] = uint8_t(std::min(j, 255));
    }
    return ranges;
}

void EqualizeBitmap(TIEBitmap& bitmap, const EqualizeParams& params)
{
    if (bitmap.IsEmpty() || bitmap.PixelFormat() != ie24RGB)
        return;
    const ChannelTriple t0 = limited(params.lowThreshold), t1 = limited(params.highThreshold);
    const ChannelTriple e0 = limited(params.lowLevel);
    ChannelTriple e1 = limited(params.highLevel);
    const bool thresholds
        = !(t0 == ChannelTriple { 0, 0, 0 } && t1 == ChannelTriple { 255, 255, 255 });
    e1 = { std::max(e1.r, 1), std::max(e1.g, 1), std::max(e1.b, 1) };
    // The first-use values (E0 = 0, E1 = 255) still build tables, but these come out as the
    // identity.
    const bool levels = !(e0 == e1);
    if (thresholds || levels) {
        Tables tables;
        tables.t[0] = channelTable(t0.b, t1.b, e0.b, e1.b, thresholds, levels);
        tables.t[1] = channelTable(t0.g, t1.g, e0.g, e1.g, thresholds, levels);
        tables.t[2] = channelTable(t0.r, t1.r, e0.r, e1.r, thresholds, levels);
        applyTables(bitmap, tables);
    }
    if (params.equalize)
        equalizeNeighbourhood(bitmap, EqualizeRangesOf(bitmap));
}

} // namespace borderlux
