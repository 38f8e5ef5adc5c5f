#pragma once

// What the stylize filters' tests share: renders of float images through a
// filter, flat images, the luma, the double-precision Sobel of CIEdges and
// the check for valid premultiplied colour.

#include "ConvolutionTestImages.h"
#include "EngineTestSupport.h"

#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace stylizetest {

using zvtest::FloatImage;

inline FloatImage render(const QString& name, const FloatImage& source, const ci::ValueMap& values = {})
{
    return zvtest::renderPixels(citest::filtered(name, zvtest::engineImage(source), values), source.x, source.y,
                                source.width, source.height);
}

inline FloatImage flatImage(int width, int height, std::array<float, 4> colour)
{
    FloatImage image(0, 0, width, height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = colour[i % 4];
    return image;
}

inline double luma(const float* p)
{
    return p[3] > 0 ? (0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2]) / p[3] : 0.0;
}

// A pixel of the source with its edge pixels repeated outward (clamp) or
// transparent outside.
inline double sampleAt(const FloatImage& s, int x, int y, int c, bool clamp)
{
    if (clamp) {
        x = std::clamp(x, s.x, s.x + s.width - 1);
        y = std::clamp(y, s.y, s.y + s.height - 1);
    }
    return s.value(x, y, c);
}

inline FloatImage edgesFormula(const FloatImage& s, double k)
{
    FloatImage out(s.x, s.y, s.width, s.height);
    for (int y = s.y; y < s.y + s.height; ++y)
        for (int x = s.x; x < s.x + s.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                auto v = [&](int i, int j) { return sampleAt(s, x + i, y + j, c, true); };
                const double gx = v(1, -1) + 2 * v(1, 0) + v(1, 1) - v(-1, -1) - 2 * v(-1, 0) - v(-1, 1);
                const double gy = v(-1, 1) + 2 * v(0, 1) + v(1, 1) - v(-1, -1) - 2 * v(0, -1) - v(1, -1);
                out.at(x, y)[c] = float(std::min(1.0, k * std::hypot(gx, gy)));
            }
            out.at(x, y)[3] = 1;
        }
    return out;
}

inline void expectValidPremultiplied(const FloatImage& image, const std::string& what)
{
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const float a = image.pixels[i + 3];
        ASSERT_GE(a, 0.0f) << what;
        ASSERT_LE(a, 1.0f + 1e-6f) << what;
        for (std::size_t c = 0; c < 3; ++c) {
            ASSERT_GE(image.pixels[i + c], 0.0f) << what;
            ASSERT_LE(image.pixels[i + c], a + 1e-6f) << what;
        }
    }
}

} // namespace stylizetest
