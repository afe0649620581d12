#pragma once

// Edge detection by the Shen-Castan method: black lines on white, the picture becoming 1-bit.
//
// On a W x H picture, with the margin M = 25 and P = M + 2 = 27, the work planes are
// W' = W + 54 by H' = H + 54 samples, (row, column), row 0 at the top; the interior is rows
// M .. H' - M - 1 and columns M .. W' - M - 1. Samples of float planes are 32-bit floats;
// arithmetic on them is in doubles, each result rounded to a float when stored.
// 1. G(i, j) = grey((i - P) mod H, (j - P) mod W) (remainders taken non-negative: the picture
//    repeats periodically around itself), grey = (21 R + 71 G + 8 B) div 100; F = G.
// 2. Smoothing, down every column of F into S, then along every row of S back into S: with
//    b = smoothing, c = (1 - b) / (1 + b), d = b c, a line x(0 .. n - 1) becomes
//    y(k) = A(k) + B(k + 1) (y(n - 1) = A(n - 1)), A(0) = c x(0), A(k) = c x(k) + b A(k - 1),
//    B(n - 1) = d x(n - 1), B(k) = d x(k) + b B(k + 1).
// 3. L = 1 at interior pixels where S - F > 0, else 0.
// 4. F = 0; an interior pixel is a zero crossing by the first of these that applies:
//    L = 1 and L below = 0: S below > S above; L = 1 and L right = 0: S right > S left;
//    L = 1 and L above = 0: S below < S above; L = 1 and L left = 0: S right < S left.
//    There F = (s0 / n0) - (s1 / n1) over the window x window pixels around it (sums s0, s1
//    in doubles of S where L = 0 and L != 0; a term is 0 when its sum is 0).
// 5. Thresholds: min and max of F over the interior (starting at |F(20, 20)|), scale =
//    256 / (max - min + 1), a histogram of Trunc((F - min) scale) over the interior, target =
//    Trunc(H' ratio W'); from bin k = 255 down, summing, until the sum reaches the target
//    (k may end at -1); high = k / scale + min, low = high / 2 (= high without hysteresis).
// 6. E = 0; row by row, every interior pixel with F > high starts a chain: a pixel is
//    eligible when E = 0 and F != 0; a visited pixel gets E = 1 when F > low, else 255; the
//    chain goes on to the first eligible neighbour in the order right, left, below right,
//    below, below left, above left, above, above right, and ends where there is none. With
//    thinning > 0 the chain's pixels between its ends whose position is not a multiple of
//    thinning get E = 255.
// 7. The picture becomes W x H 1-bit: pixel (x, y) for rows 0 .. H - 2 and columns 1 .. W - 1
//    is black where E(y + 27, x + 27) = 1, white elsewhere; column 0 and the last row white.

#include "document/ie_bitmap.h"

namespace borderlux {

struct EdgeDetectParams {
    int window = 7;
    int thinning = 0;
    double ratio = 0.99;
    double smoothing = 0.9;
    bool hysteresis = true;
};

/// Replaces an ie24RGB raster by its 1-bit edge drawing (set bit white), keeping its storage
/// settings; the alpha plane goes. Other formats and empty rasters are left unchanged. Work
/// planes that cannot be had throw std::bad_alloc, the raster unchanged.
void EdgeDetectBitmap(TIEBitmap& bmp, const EdgeDetectParams& params = {});

/// Allows (default) or forbids the vector loop of the gradients, so tests can compare it with
/// the plain one; results never differ.
void SetEdgeDetectSimd(bool on);

} // namespace borderlux
