#pragma once

// Bilinear samples along a line of points, as a turned image reads its
// source one output row at a time: what a linear, transparent-edged Sampler
// gives, many samples at once. 8-bit pixels are sampled straight from their
// bytes, converting only the taps read: a turned image reads each source
// pixel about once per output pixel, so converting them all first costs a
// pass over the source.
//
//   const ci::BytePixels source{bytes, rowStride, region, ci::PixelFormat::BGRA8};
//   ci::sampleBytesAlongLine(source, start, step, row, width);   // point i: start + i × step
//   ci::sampleBytesAlongLineToBytes(source, start, step, bytes, ci::PixelFormat::BGRA8, width);  // the same, stored
//
// The vectorised versions (Highway, chosen at run time) work the samples
// whose four taps lie inside the region in lanes, the few at the edges one
// by one, and write the rest transparent without looking; the reference
// versions are the plain loops tests compare them with. The two differ in
// the last bits of a float only.

#include "ci/Geometry.h"
#include "ci/Image.h"
#include "ci/PixelRows.h"
#include "ci/Sampler.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ci {

// Pixels of four bytes each: `pixels` is pixel (region.x, region.y); the
// stride (in bytes, may be negative) steps one row up.
struct BytePixels {
    const std::uint8_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    PixelRect region;
    PixelFormat format = PixelFormat::BGRA8;
};

// Float RGBA pixels, laid out as a Sampler binds them (stride in floats).
struct FloatPixels {
    const float* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    PixelRect region;
};

// `count` float RGBA samples into `out`: sample i at start + i × step (pixel
// centres at +0.5), transparent black beyond the region.
void sampleBytesAlongLine(const BytePixels& source, Point start, Point step, float* out, int count);
void sampleFloatsAlongLine(const FloatPixels& source, Point start, Point step, float* out, int count);
// The same samples of 8-bit pixels as 8-bit pixels in `format` (BGRA8,
// ARGB8 or RGBA8): the bytes convertRowFromFloat gives of
// sampleBytesAlongLine's floats, rounded in the lanes without the floats
// going through memory.
void sampleBytesAlongLineToBytes(const BytePixels& source, Point start, Point step, std::uint8_t* out,
                                 PixelFormat format, int count);

// One sample of 8-bit pixels at (x, y), for kernels whose points come one
// at a time: the very floats a linear, transparent-edged Sampler gives of
// their float conversion (each byte × 1/255). The taps are mixed in the
// bytes' own order, channel by channel, and put in RGBA order at the end.
inline void sampleBytesAt(const BytePixels& source, const ByteOrder& order, double x, double y, float out[4])
{
    using Pixel = float __attribute__((vector_size(16)));
    const double fx = x - 0.5, fy = y - 0.5;
    const PixelRect& r = source.region;
    // Far outside any region (or not a number): no tap lies inside.
    if (!(std::abs(fx) < double(1 << 30) && std::abs(fy) < double(1 << 30))) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const double x0 = floorForSampling(fx), y0 = floorForSampling(fy);
    const int ix = int(x0), iy = int(y0);
    const auto at = [&](int tx, int ty) {
        const std::uint8_t* p = source.pixels + std::ptrdiff_t(ty - r.y) * source.stride + std::ptrdiff_t(tx - r.x) * 4;
#if defined(__SSE2__)
        // Widened in the vector unit: the compiler's own conversion goes byte by byte.
        std::int32_t word;
        std::memcpy(&word, p, 4);
        const __m128i zero = _mm_setzero_si128();
        const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
        return Pixel(_mm_cvtepi32_ps(wide)) * (1.0f / 255.0f);
#else
        using PixelBytes = std::uint8_t __attribute__((vector_size(4)));
        PixelBytes bytes;
        std::memcpy(&bytes, p, 4);
        return __builtin_convertvector(bytes, Pixel) * (1.0f / 255.0f);
#endif
    };
    const auto tap = [&](int tx, int ty) {
        return tx >= r.x && ty >= r.y && tx < r.maxX() && ty < r.maxY() ? at(tx, ty) : Pixel{0, 0, 0, 0};
    };
    Pixel a0, a1, b0, b1;
    if (ix >= r.x && iy >= r.y && ix + 1 < r.maxX() && iy + 1 < r.maxY())
        a0 = at(ix, iy), a1 = at(ix + 1, iy), b0 = at(ix, iy + 1), b1 = at(ix + 1, iy + 1);
    else
        a0 = tap(ix, iy), a1 = tap(ix + 1, iy), b0 = tap(ix, iy + 1), b1 = tap(ix + 1, iy + 1);
    const float wx = float(fx - x0), wy = float(fy - y0);
    const Pixel bottom = a0 + (a1 - a0) * wx;
    const Pixel top = b0 + (b1 - b0) * wx;
    const Pixel result = bottom + (top - bottom) * wy;
    if (order.r == 0 && order.g == 1 && order.b == 2) {
        std::memcpy(out, &result, 16);
    } else if (order.r == 2 && order.g == 1 && order.b == 0) {
        const Pixel rgba = __builtin_shufflevector(result, result, 2, 1, 0, 3);
        std::memcpy(out, &rgba, 16);
    } else {
        out[0] = result[order.r];
        out[1] = result[order.g];
        out[2] = result[order.b];
        out[3] = result[order.a];
    }
}

namespace reference {
void sampleBytesAlongLine(const BytePixels& source, Point start, Point step, float* out, int count);
void sampleFloatsAlongLine(const FloatPixels& source, Point start, Point step, float* out, int count);
} // namespace reference

} // namespace ci
