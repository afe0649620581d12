#pragma once

// The frequency filter: the picture is transformed with a two-dimensional fast Fourier
// transform, marked frequencies are removed, and it is transformed back.
//
// Shared rules of this header:
// - Pictures are ie24RGB (bytes blue, green, red); any other format, and an empty picture, is
//   left alone. The grey value of a pixel is (21 x red + 71 x green + 8 x blue) div 100.
// - The transform works on an N x N square, N the smallest power of two not below the
//   picture's larger side, the picture placed with its top-left corner at
//   ((N - W) div 2, (N - H) div 2) and black around it. A plane is N x N complex samples of
//   32-bit floats (real and imaginary part apart), 8 x N^2 bytes: 512 MiB for N = 8192, plus
//   as much again for the transform's scratch. Planes are made one at a time, so colour mode
//   needs no more memory than grey mode.
// - Grey mode transforms one plane of grey values and writes it to all three channels; colour
//   mode transforms the red, green and blue planes.
// - A plane's samples are its values divided by its largest value (by 1 when that is below 1);
//   the sample (row i, column j) is negated when i + j is odd, which moves the zero frequency
//   to the middle of the spectrum, (N / 2, N / 2).
// - Masks are ie8g pictures of any size; a non-zero byte marks a frequency. A mask is laid
//   over the N x N spectrum by nearest-pixel resampling: frequency (u, v) takes the mask's
//   pixel (Trunc(mw / N x u), Trunc(mh / N x v)).
// - The one-dimensional transform is unnormalised (an iterative radix-2 transform); only the
//   output's linear stretch reaches a picture, so any consistent scale gives the same bytes.

#include "document/ie_bitmap.h"

#include <cstdint>

namespace borderlux {

/// The square's side for a W x H picture: the smallest power of two >= max(W, H); 0 when
/// either is below 1.
int FftSize(int width, int height);

/// Two-dimensional transform of an n x n plane in place, n a power of two (up to 2^15): every
/// row, then every column, X(k) = sum over j of x(j) e^(sign 2 pi i j k / n), unnormalised.
/// `re` and `im` hold row i at offset i x n. Rows outside firstRow .. firstRow + rowCount - 1
/// must be zero (they are not transformed in the row pass: their transform is zero).
void Fft2D(float* re, float* im, int n, int sign, int firstRow, int rowCount);
inline void Fft2D(float* re, float* im, int n, int sign)
{
    Fft2D(re, im, n, sign, 0, n);
}

/// The spectrum view: for each frequency m = sqrt(re^2 + im^2) of the forward transform, shown
/// as ln(sqrt(m)) for m > 0 and 0 otherwise, scaled linearly so that the smallest value (taken
/// as 0 when it lies within +-0.00001) becomes 0 and the largest 255, truncated; each plane
/// fills its own channel (grey mode: all three). `spectrum` becomes ie24RGB of N x N, or, when
/// N exceeds maxSide, of maxSide x maxSide with each pixel the largest value of the block of
/// frequencies it covers (so that lone peaks stay visible). Empty for an empty picture.
void FftSpectrum(const TIEBitmap& picture, bool grey, TIEBitmap& spectrum, int maxSide = 1 << 15);

/// The filter in place: forward transform of each plane, every frequency the mask marks set to
/// 0 (no mask: none), inverse transform (exponent sign +1, no negation), then per plane the
/// absolute values of the real parts stretched linearly from their minimum and maximum over the
/// whole square onto 0..255 (truncated; 0 when they are all equal), and the picture's area of
/// the square written back. Without marks each channel is so stretched onto 0..255.
void FftFilterBitmap(TIEBitmap& picture, bool grey, const TIEBitmap* mask);

} // namespace borderlux
