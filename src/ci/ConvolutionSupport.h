#pragma once

// What the blur and resampling passes of Convolution.cpp and
// ConvolutionLanczos.cpp share: scratch images, transposition and the rule
// for when a pass splits over threads.

// oneTBB first: Qt's keyword macros (emit), which the engine's headers
// bring in, clash with its headers.
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "ci/Convolution.h"
#include "ci/ImageNode.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ci::convolution {

// Rows handed to one task, and floats of columns for the column-wise passes.
// Regions smaller than kParallelPixels (an engine tile) run on the calling
// thread: the engine already runs its tiles in parallel.
inline constexpr int kRowGrain = 8;
inline constexpr std::size_t kColumnGrain = 256;
inline constexpr std::size_t kParallelPixels = 256 * 256;

// Row stride in floats: whole cache lines, an odd number of them, so that
// walking down a column (as transposing does) spreads over every cache set.
inline std::ptrdiff_t scratchStride(int width)
{
    const std::ptrdiff_t lines = (std::ptrdiff_t(std::max(width, 0)) * 4 + 15) / 16;
    return (lines | 1) * 16;
}

// A scratch image of float RGBA from the engine's per-thread pool. Not
// cleared: every pass writes all it reads.
struct Scratch {
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    ScratchBuffer storage;

    Scratch(int w, int h)
        : stride(scratchStride(w)), width(w), height(h),
          storage(std::size_t(stride) * std::size_t(std::max(h, 1)))
    {
    }
    float* row(int r) const { return storage.data() + std::ptrdiff_t(r) * stride; }
    void clear() const { std::memset(storage.data(), 0, std::size_t(stride) * std::size_t(std::max(height, 0)) * 4); }
};

inline bool isEmpty(const ConstFloatPixelRegion& r) { return r.width <= 0 || r.height <= 0 || !r.pixels; }
inline bool isEmpty(const FloatPixelRegion& r) { return r.width <= 0 || r.height <= 0 || !r.pixels; }

inline void clearRegion(const FloatPixelRegion& d)
{
    for (int r = 0; r < d.height; ++r)
        std::memset(d.pixels + std::ptrdiff_t(r) * d.rowStride, 0, std::size_t(d.width) * 16);
}

inline void copyRegion(const ConstFloatPixelRegion& s, const FloatPixelRegion& d)
{
    clearRegion(d);
    const int x0 = std::max(s.x, d.x), x1 = std::min(s.x + s.width, d.x + d.width);
    const int y0 = std::max(s.y, d.y), y1 = std::min(s.y + s.height, d.y + d.height);
    if (isEmpty(s) || x0 >= x1)
        return;
    for (int y = y0; y < y1; ++y)
        std::memcpy(d.pixelAt(x0, y), s.pixelAt(x0, y), std::size_t(x1 - x0) * 16);
}

// The common start of a pass: true when it is done already, for nothing to
// write, a size of zero (`copies`: the source is copied) or nothing to read.
inline bool finishesTrivially(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, bool copies = false)
{
    if (isEmpty(d))
        return true;
    if (copies) {
        copyRegion(s, d);
        return true;
    }
    if (isEmpty(s)) {
        clearRegion(d);
        return true;
    }
    return false;
}

// dst row c, pixel r = src row r, pixel c, for a width x height source.
// Written a destination row at a time; the source is always a scratch image,
// whose odd stride lets the column walk stay in cache.
inline void transposePixels(const Scratch& src, int width, int height, float* dst, std::ptrdiff_t dstStride)
{
    auto band = [&](int c0, int c1) {
        for (int c = c0; c < c1; ++c) {
            const float* in = src.row(0) + std::ptrdiff_t(c) * 4;
            float* out = dst + std::ptrdiff_t(c) * dstStride;
            for (int r = 0; r < height; ++r, in += src.stride, out += 4)
                std::memcpy(out, in, 16);
        }
    };
    if (std::size_t(width) * std::size_t(height) < kParallelPixels) {
        band(0, width);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int>(0, width, 16), [&](const tbb::blocked_range<int>& range) {
        band(range.begin(), range.end());
    });
}

// Rows [0, count) of a pass of `pixels` pixels: body(first row, end row).
template <class Body>
void forRows(int count, std::size_t pixels, Body body)
{
    if (pixels < kParallelPixels) {
        body(0, count);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int>(0, count, kRowGrain),
        [&](const tbb::blocked_range<int>& range) { body(range.begin(), range.end()); });
}

// Columns of a pass over `rows` rows, as tasks of whole vectors' worth of
// floats: body(first float, count).
template <class Body>
void forColumnChunks(std::size_t floats, int rows, Body body)
{
    if (floats / 4 * std::size_t(std::max(rows, 0)) < kParallelPixels) {
        body(std::size_t(0), floats);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, (floats + kColumnGrain - 1) / kColumnGrain),
        [&](const tbb::blocked_range<std::size_t>& range) {
            const std::size_t first = range.begin() * kColumnGrain;
            const std::size_t end = std::min(floats, range.end() * kColumnGrain);
            body(first, end - first);
        });
}

} // namespace ci::convolution
