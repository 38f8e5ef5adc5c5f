#pragma once

// Bilinear samples of an 8-bit bitmap taken straight from its bytes, along a
// line of points: what a linear, transparent-edged Sampler gives over the
// same pixels converted to float, without converting the pixels first. A
// turned image reads each source pixel about once per output pixel, so
// converting only the taps read saves a pass over the source.
//
//   const ci::BytePixels source{bytes, rowStride, region, ci::PixelFormat::BGRA8};
//   ci::sampleBytesAlongLine(source, start, step, row, width);   // point i: start + i × step
//
// The vectorised version (Highway, chosen at run time) works the pixels
// whose four taps lie inside the region in lanes and the rest one by one;
// reference::sampleBytesAlongLine is the plain one tests compare it with.
// The two differ in the last bits of a float only.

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

// `count` float RGBA samples into `out`: sample i at start + i × step (pixel
// centres at +0.5), transparent black beyond the region.
void sampleBytesAlongLine(const BytePixels& source, Point start, Point step, float* out, int count);

namespace reference {
void sampleBytesAlongLine(const BytePixels& source, Point start, Point step, float* out, int count);
} // namespace reference

} // namespace ci
