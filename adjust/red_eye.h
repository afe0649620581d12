#pragma once

// Red-eye removal: darkening, pixel by pixel, whatever is clearly redder than it is green and
// blue.

#include "document/ie_bitmap.h"

namespace borderlux {

class TImgProc;

/// The red-eye rule on every pixel of an ie24RGB raster, in place (other formats are left
/// alone). With R, G, B a pixel's bytes, in double precision:
/// 1. s = max(G + B, 1); q = B / G when G > 1, else B; q = clamp(sqrt(q), 0.5, 1.5);
/// 2. r = R / s x q (the redness); r <= 0.7 leaves the pixel unchanged;
/// 3. otherwise m = max(0, 1.775 - (0.75 r + 0.25)), m2 = m x m, and
///    red = Round(R m2), blue = Round(B (1 - (1 - m2) / 2)), green = Round(G (1 - (1 - m2) / 4))
///    (Round: halves to even).
/// Examples: (255, 0, 0) -> (0, 0, 0); (200, 50, 50) -> (0, 38, 25); (150, 100, 100) ->
/// (139, 98, 96); (180, 60, 40) -> (32, 48, 24); grey, white and black stay.
void RemoveRedEyesBitmap(TIEBitmap& bitmap);

/// RemoveRedEyes of the processor: the rule inside the processing frame under the name
/// "RemoveRedEyes", 24-bit only, restricted to the view's selection when there is one.
void RemoveRedEyes(TImgProc& proc);

} // namespace borderlux
