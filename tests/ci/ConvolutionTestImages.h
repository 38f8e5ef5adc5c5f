/*
 * Gives tests a float picture addressed by absolute pixel coordinates, a repeatable way to fill
 * one, and the road through the engine and back. A picture goes in through engineImage, the result
 * of a filter comes out through renderPixels, and maximumDifference compares the two sides. The
 * vector holds the bottom row first while the bitmaps given to and taken from the engine hold the
 * top row first, so both conversions flip the rows.
 */
#pragma once

// Small float images for the blur and scale tests: photo-like test pictures,
// and the way in and out of the engine in RGBAf so nothing is rounded.

#include "ci/Context.h"
#include "ci/Convolution.h"
#include "ci/Image.h"

#include "support/SimdTargets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zvtest {

// Premultiplied float RGBA placed at (x, y), rows y up.
struct FloatImage {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<float> pixels;

    FloatImage() = default;
    FloatImage(int px, int py, int w, int h)
        : x(px), y(py), width(w), height(h), pixels(std::size_t(w) * std::size_t(h) * 4, 0.0f) {}

    // With x = 2, y = 3 and width = 4, pixel (3, 4) gives (1 * 4 + 1) * 4 = 20. No bounds are
    // checked here, so ask contains() first, as value() does.
    std::size_t offset(int px, int py) const
    {
        return (std::size_t(py - y) * std::size_t(width) + std::size_t(px - x)) * 4;
    }
    float* at(int px, int py) { return pixels.data() + offset(px, py); }
    const float* at(int px, int py) const { return pixels.data() + offset(px, py); }
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    // Transparent outside.
    double value(int px, int py, int c) const { return contains(px, py) ? at(px, py)[c] : 0.0; }

    // Both views borrow the vector's storage and end with it; their stride counts floats, where
    // the bitmap calls below count bytes.
    ci::ConstFloatPixelRegion region() const { return {pixels.data(), std::ptrdiff_t(width) * 4, x, y, width, height}; }
    ci::FloatPixelRegion region() { return {pixels.data(), std::ptrdiff_t(width) * 4, x, y, width, height}; }
};

// Smooth gradients, a little noise, an opaque square with hard edges and a
// half-transparent band: premultiplied, deterministic.
inline FloatImage photoLikeImage(int width, int height, std::uint32_t seed = 1)
{
    FloatImage image(0, 0, width, height);
    std::uint32_t state = seed * 2654435761u + 1;
    auto noise = [&] {
        // Unsigned arithmetic wraps, so a seed gives the same sequence on each run; the top 24
        // bits become a value from -0.5 up to but not including 0.5.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1 << 24) - 0.5f;
    };
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const float u = (px + 0.5f) / float(width), v = (py + 0.5f) / float(height);
            float rgb[3] = {u, v, 0.5f + 0.4f * std::sin(6.0f * u + 3.0f * v)};
            float alpha = v < 0.25f ? 0.5f : 1.0f;
            if (px > width / 3 && px < 2 * width / 3 && py > height / 3 && py < 2 * height / 3) {
                rgb[0] = 1.0f, rgb[1] = 0.1f, rgb[2] = 0.0f;
                alpha = 1.0f;
            }
            float* p = image.at(px, py);
            // The noise adds at most 0.1 either way, and clamping before the multiplication keeps
            // colour within alpha.
            for (int c = 0; c < 3; ++c)
                p[c] = std::clamp(rgb[c] + 0.2f * noise(), 0.0f, 1.0f) * alpha;
            p[3] = alpha;
        }
    }
    return image;
}

inline ci::Image engineImage(const FloatImage& image)
{
    std::vector<float> topFirst(image.pixels.size());
    for (int r = 0; r < image.height; ++r)
        std::copy_n(image.at(image.x, image.y + r), std::size_t(image.width) * 4,
            topFirst.data() + std::size_t(image.height - 1 - r) * std::size_t(image.width) * 4);
    const ci::Image atOrigin = ci::Image::imageWithBitmapCopy(topFirst.data(), std::ptrdiff_t(image.width) * 16,
        image.width, image.height, ci::PixelFormat::RGBAf);
    // A move by whole pixels with nearest sampling picks stored values, so nothing is blended.
    if (image.x == 0 && image.y == 0)
        return atOrigin;
    return atOrigin.imageByApplyingTransform(ci::AffineTransform::translation(image.x, image.y),
        ci::Sampling::Nearest);
}

// The pixels of `image` over the whole-pixel rectangle, rows y up.
inline FloatImage renderPixels(const ci::Image& image, int x, int y, int width, int height)
{
    // The -1 stays wherever the render writes nothing, which then cannot pass for transparent
    // black.
    std::vector<float> topFirst(std::size_t(width) * std::size_t(height) * 4, -1.0f);
    ci::Context().render(image, topFirst.data(), std::ptrdiff_t(width) * 16, ci::Rect(x, y, width, height),
        ci::PixelFormat::RGBAf);
    FloatImage out(x, y, width, height);
    for (int r = 0; r < height; ++r)
        std::copy_n(topFirst.data() + std::size_t(height - 1 - r) * std::size_t(width) * 4,
            std::size_t(width) * 4, out.at(x, y + r));
    return out;
}

inline double maximumDifference(const FloatImage& a, const FloatImage& b)
{
    // Different sizes give HUGE_VAL and so fail any tolerance, but equal sizes say nothing of
    // position or shape: compare pictures of the same rectangle.
    double worst = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        worst = std::max(worst, double(std::fabs(a.pixels[i] - b.pixels[i])));
    return a.pixels.size() == b.pixels.size() ? worst : HUGE_VAL;
}

} // namespace zvtest
