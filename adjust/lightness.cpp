#include "adjust/lightness.h"

#include "document/row_loop.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace borderlux {

namespace {

// The formulas for one amount as a table of all 256 channel values.
std::array<uint8_t, 256> lightnessTable(int amount, bool lighten)
{
    std::array<uint8_t, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = uint8_t(lighten ? ClampByte(c + (amount * (255 - c)) / 255)
                                           : ClampByte(c - (c * amount) / 255));
    return table;
}

// For amounts 0..254 the products stay below 65536, so the formulas run on 16-bit lanes (the
// division by 255 becomes a multiplication) and the loop is vectorised; the table's lookups
// would not be.
BL_ROW_LOOP void lightenRow(uint8_t* p, int64_t n, uint16_t amount)
{
    for (int64_t i = 0; i < n; ++i) {
        const uint16_t c = p[i];
        p[i] = uint8_t(c + uint16_t(amount * uint16_t(255 - c)) / 255);
    }
}

BL_ROW_LOOP void darkenRow(uint8_t* p, int64_t n, uint16_t amount)
{
    for (int64_t i = 0; i < n; ++i) {
        const uint16_t c = p[i];
        p[i] = uint8_t(c - uint16_t(c * amount) / 255);
    }
}

void tableRow(uint8_t* p, int64_t n, const std::array<uint8_t, 256>& table)
{
    for (int64_t i = 0; i < n; ++i)
        p[i] = table[p[i]];
}

void adjust(TIEBitmap& bmp, int amount, bool lighten)
{
    if (bmp.IsEmpty() || bmp.PixelFormat() != ie24RGB || amount == 0)
        return;
    const int64_t used = int64_t(bmp.Width()) * 3;
    if (amount >= 255) {
        // Every channel reaches the end.
        for (int y = 0; y < bmp.Height(); ++y)
            std::memset(bmp.Row(y), lighten ? 255 : 0, size_t(used));
        return;
    }
    if (amount > 0) {
        for (int y = 0; y < bmp.Height(); ++y) {
            if (lighten)
                lightenRow(bmp.Row(y), used, uint16_t(amount));
            else
                darkenRow(bmp.Row(y), used, uint16_t(amount));
        }
        return;
    }
    // Negative amounts (not reachable from the window) go through the formulas as they stand;
    // from -65536 down every result is already at its end, and the products stay in range.
    const std::array<uint8_t, 256> table = lightnessTable(std::max(amount, -65536), lighten);
    for (int y = 0; y < bmp.Height(); ++y)
        tableRow(bmp.Row(y), used, table);
}

} // namespace

void LightenBitmap(TIEBitmap& bitmap, int amount)
{
    adjust(bitmap, amount, true);
}

void DarkenBitmap(TIEBitmap& bitmap, int amount)
{
    if (bitmap.IsEmpty())
        return;
    if (bitmap.PixelFormat() != ie24RGB && !bitmap.ConvertTo24Bit())
        return;
    adjust(bitmap, amount, false);
}

} // namespace borderlux
