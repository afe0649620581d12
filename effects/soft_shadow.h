#pragma once

// Soft shadow: the canvas grows by a border and receives a blurred, shifted silhouette of the
// picture in a shadow colour, held in the alpha plane.
//
// On a W x H raster, in order:
// 1. the alpha plane is made (all 255 when missing) and its FullyOpaque flag cleared;
// 2. with adaptSize, g = max(2 max(|offsetX|, |offsetY|) + Trunc(5 radius), 1) and the raster
//    becomes (W + g) x (H + g) with the old content at (g div 2, g div 2); new pixels are black,
//    new alpha 0;
// 3. the alpha plane as it is now is kept as the coverage c;
// 4. the plane is blurred with the Gaussian blur of effects/blur.h (radius <= 0: unblurred);
// 5. the blurred plane is moved so its top-left corner lands at (offsetX, offsetY); what
//    leaves the plane is lost, what is uncovered becomes 0;
// 6. h = 3 - 2 q / 100 with q = intensity limited to 0 .. 100;
// 7. each pixel, with a the moved alpha: c = 0 and a != 0: the shadow colour, alpha a (Trunc(a / h)
//    when h != 1); c = 255 or c = a = 0: alpha c, colour kept; 0 < c < 255: with A = c / 255,
//    S = a / 255, each byte p and shadow byte k: s = Trunc(k S + (1 - S) p),
//    p = Trunc(p A + (1 - A) s), alpha Trunc((A + (1 - A) S) 255).

#include "document/ie_bitmap.h"

namespace borderlux {

/// Adds the shadow to the whole raster (any format for steps 1 to 6; the colour pass of step 7
/// on ie24RGB only). colour is 0x00BBGGRR. Nothing happens on an empty raster. Storage for the
/// grown raster or the planes that cannot be had throws std::bad_alloc, the raster unchanged.
void AddSoftShadowBitmap(TIEBitmap& bmp, double radius, int offsetX, int offsetY, bool adaptSize,
    uint32_t colour, int intensity);

} // namespace borderlux
