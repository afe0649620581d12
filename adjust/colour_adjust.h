#pragma once

// Colour adjustment: contrast and brightness, red/green/blue offsets, hue/saturation/value and
// hue/saturation/luminosity shifts, gamma correction and sharpening.
//
// Shared rules of this header:
// - Bitmaps are ie24RGB (bytes blue, green, red); any other format is left unchanged. They are
//   changed in place, their size never changes, row padding and the alpha plane are left alone.
//   An empty bitmap is left unchanged.
// - clamp limits to 0..255; Round takes halves to the even neighbour; div truncates toward zero.
// - Parameters are the dialog's values (slider positions); their ranges are given with each
//   function. Values outside them are limited to them.
// - Every pixel is computed on its own (except Sharpen, which reads its neighbourhood from the
//   unchanged source), so rows may be split over worker threads; the bytes are the same.

#include "document/ie_bitmap.h"

#include <cstdint>

namespace borderlux {

/// The integer channel means of a picture: for each row the channel's sum divided by the width
/// (div), these results added up and the total divided by the height (div). (0, 0, 0) for an
/// empty or non-24-bit bitmap.
struct ChannelMeans {
    int r = 0;
    int g = 0;
    int b = 0;
};
ChannelMeans ChannelMeansOf(const TIEBitmap& bitmap);

/// The contrast factor k in 16.16 fixed point for contrast -100..100:
/// c >= 0: Trunc((c / 10 + 1) x 65536); c < 0: Trunc((1 - sqrt(-c) / 10) x 65536).
/// 0 gives 65536, 100 gives 11 x 65536, -100 gives 0.
int ContrastFactor(int contrast);

/// Contrast around the channel means, then brightness: each channel value i with mean m
/// becomes clamp(((i - m) x k) / 65536 + m) (the division truncating toward zero, also for
/// negative products), k = ContrastFactor(contrast); then clamp(v + brightness).
/// contrast and brightness -100..100. The means are given, so that a preview of a reduced copy
/// uses those of the whole picture.
void ContrastBitmap(TIEBitmap& bitmap, int contrast, int brightness, ChannelMeans means);

/// Red becomes clamp(R + red), green clamp(G + green), blue clamp(B + blue); each -255..255.
void RgbOffsetBitmap(TIEBitmap& bitmap, int red, int green, int blue);

/// Hue, saturation and value shifts in integer arithmetic on a 0..99 scale: hue -180..180
/// degrees, saturation and value -100..100.
/// 1. R' = Round(R / 255 x 99), likewise G', B';
/// 2. V = max, D = max - min, S = D x 99 div max (0 when max = 0);
/// 3. H = 0 when S = 0, else (G' - B') x 60 div D when R' is max, (B' - R') x 60 div D + 120
///    when G' is max, (R' - G') x 60 div D + 240 otherwise; + 360 when negative;
/// 4. h = H + hue (+ 360 once when below 0, - 360 once when above 359), s = S + saturation and
///    v = V + value, both limited to 0..99;
/// 5. s = 0: all three v; else f = h mod 60, p = v - s x v div 99,
///    q = v - s x v x f div 5940, t = v - s x v x (60 - f) div 5940, and (R'', G'', B'') is
///    (v,t,p), (q,v,p), (p,v,t), (p,q,v), (t,p,v), (v,p,q) for the sectors h div 60 = 0..5;
/// 6. each byte becomes Round(x / 99 x 255).
/// The result depends on (R', G', B') alone: it is looked up in a table of the 10^6 triples.
void HsvShiftBitmap(TIEBitmap& bitmap, int hue, int saturation, int value);

/// Hue, saturation and luminosity shifts in double arithmetic: hue -180..180 degrees,
/// saturation and luminosity -100..100.
/// 1. r = R / 255, g = G / 255, b = B / 255; L = (max + min) / 2;
/// 2. max = min: S = 0, H = 0; otherwise S = (max - min) / (2 - max - min) when L >= 0.5, else
///    (max - min) / (max + min); h6 = (g - b) / (max - min) when max = r, else
///    (b - r) / (max - min) + 2 when max = g, else (r - g) / (max - min) + 4; H = h6 / 6, + 1
///    when negative;
/// 3. h = H + hue / 360 (+ 1 once when negative, - 1 once when above 1); s = S + saturation /
///    100 and l = L + luminosity / 100, both limited to 0..1;
/// 4. s = 0: every channel is l; otherwise q = l x (1 + s) when l <= 0.5, else l + s - l x s;
///    p = 2 l - q; red = F(h + 1/3), green = F(h), blue = F(h - 1/3), where t gets + 1 when
///    negative or - 1 when above 1, and F is p + (q - p) x (6 t) when 6 t < 1, q when 2 t < 1,
///    p + (q - p) x ((2/3 - t) x 6) when 3 t < 2, p otherwise;
/// 5. each byte becomes clamp(Round(x x 255)).
void HslShiftBitmap(TIEBitmap& bitmap, int hue, int saturation, int luminosity);

/// The widest vector loop HslShiftBitmap may use, in bits: 512 (default), 256, or 0 for the plain
/// loop alone, so tests can compare them; results never differ. Loops the processor lacks are never
/// used.
void SetColourSimd(int widestBits);

/// Channels of GammaCorrectBitmap: any combination.
enum TGammaChannel : unsigned {
    gcRed = 1,
    gcGreen = 2,
    gcBlue = 4,
    gcAll = gcRed | gcGreen | gcBlue,
};

/// The table T(i) = clamp(Round(255 x (i / 255)^(1 / gamma))) for i = 0..255 (0^x = 0 for
/// x > 0; x^0 = 1). gamma > 0; the dialog's gamma is its slider position (1..100) / 10.
void GammaTable(double gamma, uint8_t table[256]);

/// The channels in `channels` (TGammaChannel bits) go through GammaTable(gamma); the others
/// stay.
void GammaCorrectBitmap(TIEBitmap& bitmap, double gamma, unsigned channels);

/// Unsharp sharpening, amplitude 1..50 and window size 1..64, from an unchanged copy of the
/// source: h = window div 2, s = amplitude / 10. For pixel (x, y) with x0 = max(0, x - h),
/// x1 = min(W - 1, x + h), y0, y1 likewise: the mean of each channel over the rows y0..y1
/// except row y and the columns x0..x1 except column x is the sum div (x1 - x0) x (y1 - y0),
/// or 0 when that count is 0; the channel v becomes clamp(Trunc((v - mean) x s + v)).
/// The sums come from running column and row sums, never from the window's pixels one by one:
/// the cost does not grow with the window.
void SharpenBitmap(TIEBitmap& bitmap, int amplitude, int windowSize);

} // namespace borderlux
