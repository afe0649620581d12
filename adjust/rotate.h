#pragma once

// Turning and mirroring a raster: quarter turns by exact transposition, any other angle by
// three blended shears onto an enlarged canvas, and mirroring.
//
// Shared rules of this header:
// - The raster is changed in place: its size, its pixels and its alpha plane (when it has one)
//   are replaced. A new raster is built with the raster's own storage settings and moved in,
//   so a failed allocation leaves the raster as it was.
// - Rotate works on ie24RGB, quarter turns and flips on ie24RGB and ie8g; any other format is
//   converted to ie24RGB first. The alpha plane is turned by the same steps as the colour, with
//   background 0.
// - Angles are degrees as doubles: positive turns counter-clockwise on screen.
// - Rounding to the nearest integer takes halves to the even neighbour.

#include "document/ie_bitmap.h"

namespace borderlux {

class TIELayerView;

enum class TFlipDirection {
    Horizontal, ///< every row mirrored left to right
    Vertical, ///< the order of the rows reversed
};

/// Mirrors the raster (and its alpha plane) in place. Nothing on an empty raster.
void Flip(TIEBitmap& bitmap, TFlipDirection direction);

/// One quarter turn, an exact copy of pixels: the W x H raster becomes H x W with
/// clockwise: new(x, y) = old(y, H - 1 - x); counter-clockwise: new(x, y) = old(W - 1 - y, x).
/// The alpha plane is turned alike and keeps its FullyOpaque flag. False, the raster unchanged,
/// when it is empty or no storage can be had.
bool TurnQuarter(TIEBitmap& bitmap, bool clockwise);

/// The pixels of TurnQuarter: `destination` must already be source's height x width in the
/// same format (ie24RGB or ie8g); it gets new(x, y) as above. Rows are tiled for the caches
/// and split over the worker threads; the bytes are the same either way.
void TransposeInto(const TIEBitmap& source, TIEBitmap& destination, bool clockwise);

/// Allows (default) or forbids the vector loop of TransposeInto, so tests can compare it with
/// the plain one; the bytes never differ.
void SetTransposeSimd(bool on);

/// Turns the raster by `angle` degrees; `background` (0x00BBGGRR) fills what the turned
/// picture does not cover, and 0 the alpha plane there.
/// 1. angle exactly 0: nothing.
/// 2. a = Trunc(angle x 1000) rem 360000 (sign of a), c = a / 1000.
/// 3. while c > 45: a counter-clockwise quarter turn, c -= 90; then while c < -45: a clockwise
///    one, c += 90. When c is now 0 that is all.
/// 4. Otherwise three shears by c onto a canvas W2 x H2 (q = c pi / 180, T = |tan(q / 2)|,
///    S = |sin q|): W1 = Round(H T + W + 1), off1 = Round((W1 - W) S), H1 = Round(W1 S + H + 1),
///    off2 = Round((H1 - H - off1) T), H2 = H1 - 2 off1, W2 = Round(H2 T + W1 + 1 - 2 off2).
///    Each shear moves a row (or column) by a whole part C and blends each pixel P with its
///    left (upper) neighbour L: clamp((L D + P (4096 - D) + 2048) div 4096), div rounding down,
///    D the fraction in 1/4096 (-2048..2048; cut toward zero in pass 1, rounded in passes 2
///    and 3). The first pixel of a row blends with the background, and one more pixel
///    (the last one blended with the background) follows when D > 0 and there is room.
///    Pass 1 shears rows into W1 x H by K = y T (c > 0) or (H - y) T; pass 2 shears columns
///    into W1 x H2 by K = (W1 - x) S (c > 0) or x S, less off1; pass 3 shears rows into
///    W2 x H2 by K = y T (c > 0) or (H2 - y) T, less off2. In passes 2 and 3 what falls
///    outside the canvas is skipped and does not become the next pixel's neighbour.
/// Examples: 100 x 100 by 30 gives 138 x 137, by 45 143 x 141; 640 x 480 by 10 715 x 586.
/// Nothing on an empty raster.
void Rotate(TIEBitmap& bitmap, double angle, uint32_t background);

/// What the Rotate page of the preview dialog applies, in this order: Flip horizontal when
/// flipHorizontal, Flip vertical when flipVertical, then Rotate when the angle is not 0.
void RotateAndFlip(
    TIEBitmap& bitmap, double angle, bool flipHorizontal, bool flipVertical, uint32_t background);

/// The Rotate command's operation on a view, as the preview dialog applies it on OK: the
/// current layer's raster gets an alpha plane (255 everywhere) when it has none, then, unless
/// it is smaller than 2 x 2 in both directions, RotateAndFlip with the view's background
/// colour runs in the processing frame ("Rotate", 24-bit), on the selection's rectangle when
/// there is a selection (a result of another size is then not written back).
void RotateCurrentLayer(TIELayerView& view, double angle, bool flipHorizontal, bool flipVertical);

/// The size Rotate gives a W x H raster after its quarter turns, for c in -45..45 (not 0).
void RotatedSize(int width, int height, double c, int& newWidth, int& newHeight);

} // namespace borderlux
