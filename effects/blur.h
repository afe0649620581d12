#pragma once

// Gaussian blur: a separable convolution with an integer kernel in 16.16 fixed point, the
// edge samples repeated beyond the border. Used by the Blur effect and by the soft shadow,
// which blurs an alpha plane with it.
//
// Shared rules of this header:
// - The kernel has 201 weights k(-100) .. k(100), each Round(g(d) x 65536 / S) with
//   g(d) = exp(-(d / r)^2 / 2) and S the sum of all 201 g(d) added from d = -100 upwards
//   (halves to the even neighbour); only k(-s) .. k(s) are used, s being the half-width.
// - One output sample of a line p(0) .. p(n - 1) is
//   (32768 + sum over d = -s .. s of k(d) x p(clamp(i + d, 0, n - 1))) >> 16, per byte of the
//   pixel (blue, green, red apart), read from the unblurred line.
// - Results are bit-exact to these formulas; the fast passes (vectors, both passes in one
//   sweep, bands of rows on worker threads) never change a byte.

#include "document/ie_bitmap.h"

#include <array>
#include <cstdint>

namespace borderlux {

struct BlurKernel {
    /// k(d) at index d + 100.
    std::array<int32_t, 201> weights {};
    /// s: 1 .. 100; k(d) is 0 for s < |d| (apart from weights too small to matter at 100).
    int halfWidth = 1;

    int32_t At(int d) const { return weights[size_t(d + 100)]; }
};

/// The kernel of radius r > 0 (the Gaussian's standard deviation, in pixels). Half-width:
/// s starts at 100 and drops by one while s > 1 and k(s) = k(-s) = 0. For r = 1: s = 4 and
/// k(0) .. k(4) = 26145, 15858, 3538, 290, 9.
BlurKernel MakeBlurKernel(double radius);

/// The line convolution, straight from the formula: n samples of `channels` interleaved bytes
/// each (3 for blue, green, red; 1 for an 8-bit plane) from src into dst (separate buffers).
void ConvolveLine(const BlurKernel& kernel, const uint8_t* src, uint8_t* dst, int n, int channels);

/// Blurs an ie24RGB or ie8g raster (an alpha plane included) in place: every row, then every
/// column. Radius <= 0 and other formats: nothing changes. The alpha plane of a colour raster
/// is not blurred.
void BlurBitmap(TIEBitmap& bmp, double radius);

/// The widest vector loop allowed, in bits: 512 (default), 256, 128, or 0 for the plain loop
/// alone, so tests can compare them; results never differ. Loops the processor lacks are never
/// used.
void SetBlurSimd(int widestBits);

} // namespace borderlux
