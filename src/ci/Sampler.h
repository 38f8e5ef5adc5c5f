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

#include <cmath>
#include <cstddef>
#include <cstring>

namespace ci {

// std::floor without a library call where the value fits an int (the
// processors built for round by truncating only); the same value.
inline double floorForSampling(double v)
{
    if (!(std::abs(v) < double(1 << 30)))
        return std::floor(v);
    const double truncated = double(int(v));
    return truncated > v ? truncated - 1 : truncated;
}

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
    // Inline for the common case, four neighbours inside the region: warps
    // call it once per output pixel.
    void sample(double x, double y, float out[4]) const
    {
        if (sampling_ == Sampling::Linear) {
            const double fx = x - 0.5;
            const double fy = y - 0.5;
            const double x0 = floorForSampling(fx);
            const double y0 = floorForSampling(fy);
            const int ix = int(x0);
            const int iy = int(y0);
            if (ix >= region_.x && iy >= region_.y && ix + 1 < region_.maxX() && iy + 1 < region_.maxY()) {
                const float wx = float(fx - x0);
                const float wy = float(fy - y0);
                // The four channels at once, each worked as one channel alone.
                using Pixel = float __attribute__((vector_size(16)));
                const float* a = pixel(ix, iy);
                const float* b = a + stride_;
                Pixel a0, a1, b0, b1;
                std::memcpy(&a0, a, 16);
                std::memcpy(&a1, a + 4, 16);
                std::memcpy(&b0, b, 16);
                std::memcpy(&b1, b + 4, 16);
                const Pixel bottom = a0 + (a1 - a0) * wx;
                const Pixel top = b0 + (b1 - b0) * wx;
                const Pixel result = bottom + (top - bottom) * wy;
                std::memcpy(out, &result, 16);
                return;
            }
        }
        sampleSlowly(x, y, out);
    }
    void sample(const Point& p, float out[4]) const { sample(p.x, p.y, out); }

    // The engine binds a sampler to rendered pixels.
    void bind(const float* pixels, std::ptrdiff_t rowStride, const PixelRect& region)
    {
        pixels_ = pixels;
        stride_ = rowStride;
        region_ = region;
    }

private:
    void sampleSlowly(double x, double y, float out[4]) const;

    Image image_;
    Sampling sampling_ = Sampling::Linear;
    Wrap wrap_ = Wrap::Transparent;
    const float* pixels_ = nullptr;
    std::ptrdiff_t stride_ = 0;
    PixelRect region_;
};

} // namespace ci
