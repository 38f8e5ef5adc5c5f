/*
 * Serves the samples the header's inline path leaves: nearest sampling, and bilinear points whose
 * four neighbours do not all lie in the bound region. Those neighbours are fetched one by one
 * through read(), which applies the wrap mode. Until bind() has set the pixels, read() gives
 * zeros.
 */
#include "ci/Sampler.h"

#include <algorithm>
#include <cmath>

namespace ci {

Sampler::Sampler(const Image& image, Sampling sampling, Wrap wrap)
    : image_(wrap == Wrap::Clamp ? image.imageByClampingToExtent() : image), sampling_(sampling), wrap_(wrap)
{
}

Rect Sampler::extent() const
{
    return image_.extent();
}

void Sampler::read(int x, int y, float out[4]) const
{
    // Must precede the clamp below: in an empty region its upper bound, maxX() - 1, would lie
    // under the lower one.
    if (region_.isEmpty() || !pixels_) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    if (x < region_.x || y < region_.y || x >= region_.maxX() || y >= region_.maxY()) {
        if (wrap_ == Wrap::Transparent) {
            out[0] = out[1] = out[2] = out[3] = 0;
            return;
        }
        // With region_.x = 10 and maxX() = 14, x = 20 reads column 13 and x = 7 column 10.
        x = std::clamp(x, region_.x, region_.maxX() - 1);
        y = std::clamp(y, region_.y, region_.maxY() - 1);
    }
    const float* p = pixel(x, y);
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out[3] = p[3];
}

void Sampler::sampleSlowly(double x, double y, float out[4]) const
{
    if (sampling_ == Sampling::Nearest) {
        read(int(std::floor(x)), int(std::floor(y)), out);
        return;
    }
    // Bilinear between the four pixel centres around the point.
    const double fx = x - 0.5;
    const double fy = y - 0.5;
    // Floor, not truncation, keeps the weights in 0 to 1 left of zero: x = 0.25 gives fx = -0.25,
    // x0 = -1 and wx = 0.75.
    const double x0 = std::floor(fx);
    const double y0 = std::floor(fy);
    const float wx = float(fx - x0);
    const float wy = float(fy - y0);
    const int ix = int(x0);
    const int iy = int(y0);
    float p00[4], p10[4], p01[4], p11[4];
    if (ix >= region_.x && iy >= region_.y && ix + 1 < region_.maxX() && iy + 1 < region_.maxY()) {
        const float* a = pixel(ix, iy);
        const float* b = pixel(ix, iy + 1);
        for (int c = 0; c < 4; ++c) {
            const float bottom = a[c] + (a[c + 4] - a[c]) * wx;
            const float top = b[c] + (b[c + 4] - b[c]) * wx;
            out[c] = bottom + (top - bottom) * wy;
        }
        return;
    }
    // Under Wrap::Transparent the neighbours outside mix in as zeros, so edges fade.
    read(ix, iy, p00);
    read(ix + 1, iy, p10);
    read(ix, iy + 1, p01);
    read(ix + 1, iy + 1, p11);
    for (int c = 0; c < 4; ++c) {
        const float bottom = p00[c] + (p10[c] - p00[c]) * wx;
        const float top = p01[c] + (p11[c] - p01[c]) * wx;
        out[c] = bottom + (top - bottom) * wy;
    }
}

} // namespace ci
