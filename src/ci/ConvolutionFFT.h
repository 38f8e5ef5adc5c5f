#pragma once

// Large dense kernels through tiled fast Fourier transforms: the cost of a
// pixel grows with the logarithm of the tile, not with the kernel's area.

#include "ci/Convolution.h"

#include <vector>

namespace ci::convolution {

// destination(x, y) = sum over i, j in [-reach, reach] of
// kernel[(j + reach) * (2 reach + 1) + i + reach] * source(x + i, y + j),
// the source transparent outside its region. The kernel must be symmetric
// about its centre (k(i, j) = k(-i, -j)), so that its spectrum is real.
// Splits over threads itself.
void correlateByFFT(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    const std::vector<float>& kernel, int reach);

// Whether correlateByFFT beats a sparse sum of `taps` taps a pixel over a
// destination of this size.
bool fftIsCheaper(int width, int height, int reach, std::size_t taps);

// The sides of the tiles correlateByFFT transforms for a destination of
// this size (both 0 where none fits).
struct FFTTile {
    int width = 0;
    int height = 0;
};
FFTTile fftTileFor(int width, int height, int reach);

} // namespace ci::convolution
