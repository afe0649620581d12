#pragma once

// Mosaic: square blocks of one colour each.

#include "document/ie_bitmap.h"

namespace borderlux {

/// In place on an ie24RGB bitmap (others, and empty ones, are left alone): the bitmap is cut
/// into blocks of B x B pixels from the top-left corner, B = max(blockSize, 1), the blocks of
/// the last column and row narrower or lower where the size is no multiple of B, and every
/// pixel of a block takes the colour its top-left pixel had before. No averaging; B = 1 (and
/// so 0) changes nothing, a block larger than the bitmap fills it with pixel (0, 0).
void MosaicBitmap(TIEBitmap& bitmap, int blockSize);

} // namespace borderlux
