#pragma once

// ci::Sampler: how a general kernel reads one input. Made by a filter from an
// image, a sampling mode and a wrap mode; while the kernel runs, the engine
// hands the kernel samplers bound to the input's pixels for the region of
// interest the kernel asked for (float RGBA, premultiplied, rows y up).
//
// In a filter:
//   ci::Sampler source(inputImage, ci::Sampling::Linear, ci::Wrap::Clamp);
//   kernel.apply(domain, {source}, roi);
// In the kernel's routine:
//   const float* p = inputs[0].pixel(x, y);     // whole pixel, inside region()
//   float s[4]; inputs[0].sample(x + 0.5, y + 0.25, s);  // any point
//
// Reads outside region() give transparent black (Wrap::Transparent) or the
// nearest pixel of the region (Wrap::Clamp): a kernel reading there has an
// ROI function that asks too little.

#include "ci/Image.h"

#include <cstddef>

namespace ci {

class Sampler {
public:
    Sampler() = default;
    // Clamp wraps the image's edge pixels outward (its extent becomes infinite).
    explicit Sampler(const Image& image, Sampling sampling = Sampling::Linear, Wrap wrap = Wrap::Transparent);

    const Image& image() const { return image_; }
    Sampling sampling() const { return sampling_; }
    Wrap wrap() const { return wrap_; }
    // The domain of the samples: the image's extent, infinite when clamping.
    Rect extent() const;
    bool isNull() const { return image_.isNull(); }

    // While a kernel runs: the whole pixels that were rendered.
    const PixelRect& region() const { return region_; }
    std::ptrdiff_t rowStride() const { return stride_; } // in floats
    // The first pixel (x = region().x) of row y; y must lie in the region.
    const float* row(int y) const { return pixels_ + std::ptrdiff_t(y - region_.y) * stride_; }
    // Pixel (x, y), which must lie in the region.
    const float* pixel(int x, int y) const { return row(y) + std::ptrdiff_t(x - region_.x) * 4; }
    // Pixel (x, y) anywhere, by the wrap mode.
    void read(int x, int y, float out[4]) const;
    // The sample at a point (pixel centres at +0.5), by the sampling and wrap modes.
    void sample(double x, double y, float out[4]) const;
    void sample(const Point& p, float out[4]) const { sample(p.x, p.y, out); }

    // The engine binds a sampler to rendered pixels.
    void bind(const float* pixels, std::ptrdiff_t rowStride, const PixelRect& region)
    {
        pixels_ = pixels;
        stride_ = rowStride;
        region_ = region;
    }

private:
    Image image_;
    Sampling sampling_ = Sampling::Linear;
    Wrap wrap_ = Wrap::Transparent;
    const float* pixels_ = nullptr;
    std::ptrdiff_t stride_ = 0;
    PixelRect region_;
};

} // namespace ci
