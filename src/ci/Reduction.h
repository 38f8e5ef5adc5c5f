#pragma once

// Reductions: a small image made from a statistic of every pixel of another
// (a histogram). A render evaluates the input region tile by tile on all
// cores, each thread adding its tiles into its own totals, never holding the
// input as one image; the totals are combined and turned into the output's
// pixels once per context, however often the output is rendered.
//
//   ci::Reduction counts{.name = "Counts", .totalCount = n,
//       .accumulate = [](const float* tile, std::ptrdiff_t stride, int width, int height, double* totals) { ... },
//       .finish = [](const double* totals, float* pixels) { ... }};
//   ci::Image out = ci::applyReduction(counts, input, input.extent(), ci::Rect(0, 0, n, 1));

#include "ci/Image.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ci {

struct Reduction {
    QString name;
    // Doubles in one set of totals, all starting at 0.
    int totalCount = 0;
    // Adds one tile of pixels (premultiplied float RGBA, `height` rows of
    // `width`, each `stride` floats after the one before) into `totals`.
    // Runs on many threads at once, each with its own totals.
    std::function<void(const float* pixels, std::ptrdiff_t stride, int width, int height, double* totals)> accumulate;
    // Optional: adds rows of stored bytes (four a pixel, premultiplied, in
    // `format`) into `totals`, exactly as `accumulate` would add the same
    // pixels converted to float. Used when the input is a bitmap of such
    // bytes, so they are read once and never converted.
    std::function<void(const std::uint8_t* pixels, std::ptrdiff_t stride, int width, int height, PixelFormat format,
                       double* totals)>
        accumulateBytes;
    // The combined totals to the output's pixels: its whole-pixel extent,
    // rows y up, premultiplied float RGBA.
    std::function<void(const double* totals, float* pixels)> finish;
};

// The output over `outputExtent` (whole pixels), from the pixels of `input`
// inside `area` (whole pixels; an infinite area is refused and logged, and
// an empty one reduces nothing). A null input gives a null image.
Image applyReduction(const Reduction& reduction, const Image& input, const Rect& area, const Rect& outputExtent);

} // namespace ci
