#pragma once

// Cropping the picture to the view's selection.

#include "document/ie_layer.h"

namespace borderlux {

class TIELayerView;

/// Cuts `bitmap` down to `rect` (left, top, right, bottom inclusive, in its pixels, cut to the
/// raster and to the mask): the result is (right - left + 1) x (bottom - top + 1) of the same
/// pixel format, filled with `background` (0x00BBGGRR), and every pixel of the rectangle that
/// `mask` (ie8g, the raster's size at most; non-zero = selected) marks is copied to
/// (x - left, y - top). Alpha: an alpha plane is cropped the same way (255 where nothing was
/// copied); a plane that comes out all 255, or none, leaves the result without one. A
/// rectangle that misses the raster or the mask leaves the bitmap unchanged (false).
bool CropBitmap(TIEBitmap& bitmap, const TIEBitmap& mask, IERect rect, uint32_t background);

/// The view's CropSel: crops the view's current raster to the view's selection, the
/// background being the view's background colour; then the view is told of the change. Without
/// a selection, or with an empty mask, the raster stays as it is (the view is still told). The
/// new raster keeps the old one's storage settings. No undo snapshot is taken.
void CropSel(TIELayerView& view);

} // namespace borderlux
