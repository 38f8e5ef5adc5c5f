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

#include <cstddef>
#include <cstdint>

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

namespace reference {
void sampleBytesAlongLine(const BytePixels& source, Point start, Point step, float* out, int count);
void sampleFloatsAlongLine(const FloatPixels& source, Point start, Point step, float* out, int count);
} // namespace reference

} // namespace ci
