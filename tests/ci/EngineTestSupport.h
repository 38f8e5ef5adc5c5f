#pragma once

// Small helpers for the engine's tests: float images from hand-written
// pixels, and renders back to floats, rows top first (as bitmaps hold them).

#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace citest {

using Pixel = std::array<float, 4>;

struct FloatBitmap {
    int width = 0;
    int height = 0;
    std::vector<float> pixels; // RGBA, premultiplied, top row first

    // Column x, row counted from the top.
    Pixel at(int x, int rowFromTop) const
    {
        const float* p = pixels.data() + (std::size_t(rowFromTop) * std::size_t(width) + std::size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixel (x, y) of Core Image space, for a render whose bounds start at (0, 0).
    Pixel atCI(int x, int y) const { return at(x, height - 1 - y); }
};

// An image of width × height whose pixel (x, y) in Core Image space is f(x, y).
template <class F>
ci::Image makeImage(int width, int height, F f)
{
    std::vector<float> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel p = f(x, y);
            float* q = pixels.data() + (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4;
            for (int c = 0; c < 4; ++c)
                q[c] = p[std::size_t(c)];
        }
    }
    return ci::Image::imageWithBitmapCopy(pixels.data(), std::ptrdiff_t(width) * 16, width, height,
                                          ci::PixelFormat::RGBAf);
}

// The filter of that name on `input`, with the values given.
inline ci::Image filtered(const QString& name, const ci::Image& input, const ci::ValueMap& values = {})
{
    auto filter = ci::Filter::filterWithName(name, values);
    filter->setValue(input, "inputImage");
    return filter->outputImage();
}

// A picture given pixel by pixel, and the double-precision bilinear sample
// of it (pixel centres at +0.5, transparent outside width × height) that the
// warps are compared with.
using PixelFunction = std::function<Pixel(int x, int y)>;

inline double valueAt(const PixelFunction& f, int width, int height, int x, int y, int c)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return f(x, y)[std::size_t(c)];
}

inline double bilinear(const PixelFunction& f, int width, int height, double px, double py, int c)
{
    const double u = px - 0.5, v = py - 0.5;
    const int i = int(std::floor(u)), j = int(std::floor(v));
    const double fx = u - i, fy = v - j;
    return (1 - fx) * (1 - fy) * valueAt(f, width, height, i, j, c) + fx * (1 - fy) * valueAt(f, width, height, i + 1, j, c)
        + (1 - fx) * fy * valueAt(f, width, height, i, j + 1, c) + fx * fy * valueAt(f, width, height, i + 1, j + 1, c);
}

inline ci::Image solidImage(int width, int height, Pixel p)
{
    return makeImage(width, height, [p](int, int) { return p; });
}

inline FloatBitmap renderFloats(const ci::Image& image, const ci::Rect& bounds)
{
    FloatBitmap out;
    out.width = int(bounds.size.width);
    out.height = int(bounds.size.height);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, -1.0f);
    static const ci::Context context;
    context.render(image, out.pixels.data(), std::ptrdiff_t(out.width) * 16, bounds, ci::PixelFormat::RGBAf);
    return out;
}

// The largest difference between two renders of the same size, channel by channel.
inline float largestDifference(const FloatBitmap& a, const FloatBitmap& b)
{
    float largest = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        largest = std::max(largest, std::abs(a.pixels[i] - b.pixels[i]));
    return largest;
}

} // namespace citest
