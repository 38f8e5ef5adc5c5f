#pragma once

// What the stylize filters' tests share: renders of float images through a
// filter, flat images, the luma, the double-precision Sobel of CIEdges, the
// check for valid premultiplied colour, the tiled and cropped renders and
// the declaration blocks.

#include "ConvolutionTestImages.h"
#include "EngineTestSupport.h"

#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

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

// A filter's render against its formula in double precision.
struct FormulaCase {
    QString name;
    ci::ValueMap values;
    FloatImage expected;
    double tolerance;
};

// One case of the tiled and cropped renders.
struct RenderCase {
    QString name;
    ci::ValueMap values;
    int reach; // how far inside a crop the output still equals the whole one
    // Between tiles: the engine's recursive Gaussian (σ ≥ 3) starts afresh at
    // the edges of the region each render needs of it.
    float tileTolerance = 0;
};

// A render in 7 × 5 tiles equals the whole one (tile edges cross cells);
// a cropped input gives the full input's pixels where what they read is
// kept; half-transparent input gives valid premultiplied output.
inline void expectTiledAndCroppedRendersAgree(const std::vector<RenderCase>& cases)
{
    const FloatImage photo = zvtest::photoLikeImage(49, 40, 3);
    const ci::Image input = zvtest::engineImage(photo);
    const ci::Rect kept(9, 6, 34, 30);
    const ci::Image cropped = input.imageByCroppingToRect(kept);
    for (const RenderCase& c : cases) {
        const std::string name = c.name.toStdString();
        const ci::Image out = citest::filtered(c.name, input, c.values);
        const FloatImage whole = zvtest::renderPixels(out, 0, 0, 49, 40);
        expectValidPremultiplied(whole, name);
        for (int ty = 0; ty < 5; ++ty)
            for (int tx = 0; tx < 7; ++tx) {
                const FloatImage tile = zvtest::renderPixels(out, tx * 7, ty * 8, 7, 8);
                for (int y = ty * 8; y < ty * 8 + 8; ++y)
                    for (int x = tx * 7; x < tx * 7 + 7; ++x)
                        for (int k = 0; k < 4; ++k)
                            ASSERT_NEAR(tile.at(x, y)[k], whole.at(x, y)[k], c.tileTolerance) << name << " " << x << "," << y;
            }
        const FloatImage part = zvtest::renderPixels(citest::filtered(c.name, cropped, c.values), 0, 0, 49, 40);
        for (int y = 6 + c.reach; y < 36 - c.reach; ++y)
            for (int x = 9 + c.reach; x < 43 - c.reach; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(part.at(x, y)[k], whole.at(x, y)[k], 1e-6) << name << " " << x << "," << y;
    }
}

// A stylize filter's declaration block as a test states it.
struct NumberAttribute {
    QString key;
    QString type;
    double defaultValue, minimum, maximum;
};

struct Declaration {
    QString name;
    QString displayName;
    QStringList keys; // after "inputImage"
    std::vector<NumberAttribute> numbers;
};

// Its display name, the three categories, listed under Stylize, its keys
// in order, the required image, its numbers, and no output without an image.
inline void expectDeclaration(const Declaration& c)
{
    const std::string name = c.name.toStdString();
    const ci::FilterDescription* d = ci::Filter::attributesForFilterName(c.name);
    ASSERT_NE(d, nullptr) << name;
    EXPECT_EQ(d->displayName, c.displayName);
    EXPECT_EQ(d->categories, QStringList({"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"})) << name;
    EXPECT_TRUE(ci::Filter::filterNamesInCategory("CICategoryStylize").contains(c.name)) << name;
    QStringList keys;
    for (const ci::InputDescription& input : d->inputs)
        keys << input.key;
    EXPECT_EQ(keys, QStringList("inputImage") + c.keys) << name;
    EXPECT_TRUE(d->input("inputImage")->required) << name;
    for (const NumberAttribute& n : c.numbers) {
        const ci::InputDescription* input = d->input(n.key);
        ASSERT_NE(input, nullptr) << name;
        EXPECT_EQ(input->type, n.type) << name;
        EXPECT_DOUBLE_EQ(input->defaultValue.toNumber(), n.defaultValue) << name << " " << n.key.toStdString();
        EXPECT_DOUBLE_EQ(input->minimum.toNumber(), n.minimum) << name << " " << n.key.toStdString();
        EXPECT_DOUBLE_EQ(input->maximum.toNumber(), n.maximum) << name << " " << n.key.toStdString();
    }
    EXPECT_TRUE(citest::filtered(c.name, ci::Image()).isNull()) << name;
}

} // namespace stylizetest
