// The stylize filters of lines, colours, light and shading: line overlay,
// comic effect, shaded material, spot colour and spot light, each against a
// double-precision loop of its formula, the properties that bind the
// formulas, tiled and cropped renders, bad values and declaration blocks.

#include "ConvolutionTestImages.h"
#include "EngineTestSupport.h"
#include "StylizeTestFormulas.h"

#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace StylizeLightFiltersTest {

using citest::filtered;
using zvtest::FloatImage;
using namespace stylizetest;

namespace {

using Rgb = std::array<double, 3>;

ci::Color colourOf(const Rgb& c)
{
    return {c[0], c[1], c[2], 1};
}

// Renders over the rectangle of `like`, so the result lines up with it pixel for pixel. It also
// gives an unbounded image, such as one clamped to its extent, a finite area to render.
FloatImage renderOver(const ci::Image& image, const FloatImage& like)
{
    return zvtest::renderPixels(image, like.x, like.y, like.width, like.height);
}

// ---- The formulas, in double precision ----

// Black with alpha clamp((L(edges) − t) c, 0, 1) × the input's alpha.
FloatImage linesFormula(const FloatImage& edges, const FloatImage& s, double threshold, double contrast)
{
    // Only alpha is written below, so the black of the lines rests on a new FloatImage starting
    // out as zeros.
    FloatImage out(s.x, s.y, s.width, s.height);
    for (int y = s.y; y < s.y + s.height; ++y)
        for (int x = s.x; x < s.x + s.width; ++x)
            out.at(x, y)[3] = float(std::clamp((luma(edges.at(x, y)) - threshold) * contrast, 0.0, 1.0) * s.at(x, y)[3]);
    return out;
}

// The noise reduction as the engine renders it, with the input's edge pixels repeated.
FloatImage reducedNoise(const FloatImage& s, double level, double sharpness)
{
    // Without the clamp the filter would read transparent pixels beyond the border and darken the
    // rim, which the edge step would then take for an edge. This stage is rendered by the engine
    // itself, so cases that use it check the steps after noise reduction, not the reduction.
    const ci::Image clamped = zvtest::engineImage(s).imageByClampingToExtent();
    return renderOver(filtered("CINoiseReduction", clamped, {{"inputNoiseLevel", level}, {"inputSharpness", sharpness}}), s);
}

FloatImage lineOverlayFormula(const FloatImage& s, double level, double sharpness, double k, double threshold,
                              double contrast)
{
    // With both values at 0 the noise reduction is left out altogether, which makes those cases
    // independent of the engine. The smoothed picture only feeds the edges; the lines still take
    // their alpha from the untouched `s`.
    const FloatImage smooth = level == 0 && sharpness == 0 ? s : reducedNoise(s, level, sharpness);
    return linesFormula(edgesFormula(smooth, k), s, threshold, contrast);
}

// Premultiplied source-over, with alpha going through the same expression as the colours. Pixels
// are matched by index, so both pictures must cover the same rectangle. Where `top` has alpha 1
// nothing of `bottom` is left.
FloatImage sourceOver(const FloatImage& top, const FloatImage& bottom)
{
    FloatImage out = bottom;
    for (std::size_t i = 0; i < out.pixels.size(); i += 4)
        for (std::size_t c = 0; c < 4; ++c)
            out.pixels[i + c] = float(top.pixels[i + c] + double(bottom.pixels[i + c]) * (1 - top.pixels[i + 3]));
    return out;
}

FloatImage comicFormula(const FloatImage& s)
{
    // The halftone comes from the engine with no values set, so this formula checks how the effect
    // is put together and not the screen itself. The five numbers passed below are the defaults
    // that the declaration test expects of CILineOverlay.
    const FloatImage halftone = renderOver(filtered("CICMYKHalftone", zvtest::engineImage(s)), s);
    return sourceOver(lineOverlayFormula(s, 0.07, 0.71, 1, 0.1, 50), halftone);
}

// Bilinear, edge pixels repeated.
std::array<double, 4> bilinear(const FloatImage& m, double px, double py)
{
    // Pixel centres lie at half coordinates. A position of 3.0 becomes 2.5, so columns 2 and 3 are
    // mixed half and half; 3.5 becomes 3.0 and takes column 3 alone.
    const double fx = px - 0.5, fy = py - 0.5;
    // Floor rather than a cast to int, because a shading picture may start at negative
    // coordinates: −3.2 must go to −4, while a cast would give −3 and a negative weight.
    const double x0 = std::floor(fx), y0 = std::floor(fy);
    const double wx = fx - x0, wy = fy - y0;
    auto at = [&](double x, double y, int c) { return sampleAt(m, int(x), int(y), c, true); };
    std::array<double, 4> out{};
    for (int c = 0; c < 4; ++c) {
        const double bottom = at(x0, y0, c) * (1 - wx) + at(x0 + 1, y0, c) * wx;
        const double top = at(x0, y0 + 1, c) * (1 - wx) + at(x0 + 1, y0 + 1, c) * wx;
        out[std::size_t(c)] = bottom * (1 - wy) + top * wy;
    }
    return out;
}

// Treats the input's luma as a height field and turns each pixel's slope into a position in the
// shading picture. Level ground reads the middle of that picture, and steeper slopes read closer
// to its rim.
FloatImage shadedFormula(const FloatImage& s, const FloatImage& shading, double scale)
{
    // Coordinates are clamped to the picture, so a border pixel stands in for its own missing
    // neighbour. The slope there is half the one-sided difference instead of a cliff down to
    // transparent.
    auto height = [&](int x, int y) {
        x = std::clamp(x, s.x, s.x + s.width - 1);
        y = std::clamp(y, s.y, s.y + s.height - 1);
        return luma(s.at(x, y));
    };
    // The middle is taken in the shading picture's own coordinates. For a 9 × 7 picture at (−4, 3)
    // it is (0.5, 6.5), so a lookup that ignored the origin would miss.
    const double cx = shading.x + shading.width / 2.0, cy = shading.y + shading.height / 2.0;
    FloatImage out(s.x, s.y, s.width, s.height);
    for (int y = s.y; y < s.y + s.height; ++y)
        for (int x = s.x; x < s.x + s.width; ++x) {
            const double dx = scale * (height(x + 1, y) - height(x - 1, y)) / 2;
            const double dy = scale * (height(x, y + 1) - height(x, y - 1)) / 2;
            // Length of the surface normal (−dx, −dy, 1). Dividing by it keeps dx / n and dy / n
            // strictly between −1 and 1, so no scale can push the lookup out of the shading
            // picture's rectangle.
            const double n = std::sqrt(dx * dx + dy * dy + 1);
            // Ground that rises to the right faces left, hence the minus signs. With dx = 3, dy =
            // 0 and a width of 9, n is about 3.16 and the lookup moves about 4.27 pixels left of
            // the middle.
            const auto colour = bilinear(shading, cx - dx / n * shading.width / 2, cy - dy / n * shading.height / 2);
            // All four channels are scaled by the input's alpha, which keeps the result
            // premultiplied and leaves transparent pixels transparent.
            for (int c = 0; c < 4; ++c)
                out.at(x, y)[c] = float(colour[std::size_t(c)] * s.at(x, y)[3]);
        }
    return out;
}

// One centre colour and its replacement. `closeness` is the radius around the centre, measured as
// distance in unpremultiplied RGB, and `contrast` shapes the falloff inside that radius.
struct SpotPair {
    Rgb centre, replacement;
    double closeness, contrast;
};

// Builds the numbered keys, which count from 1: pairs[0] fills `inputCenterColor1` and its
// companions. A vector with fewer than three pairs leaves the keys of the others out of the map.
ci::ValueMap spotValues(const std::vector<SpotPair>& pairs)
{
    ci::ValueMap values;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const QString n = QString::number(k + 1);
        values["inputCenterColor" + n] = colourOf(pairs[k].centre);
        values["inputReplacementColor" + n] = colourOf(pairs[k].replacement);
        values["inputCloseness" + n] = pairs[k].closeness;
        values["inputContrast" + n] = pairs[k].contrast;
    }
    return values;
}

FloatImage spotColorFormula(const FloatImage& s, const std::vector<SpotPair>& pairs)
{
    FloatImage out = s;
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
        const double a = s.pixels[i + 3];
        // Fully transparent pixels have no colour to compare and would divide by zero below; they
        // stay as copied from the input.
        if (!(a > 0))
            continue;
        // Distances are measured on the unpremultiplied colour, so a half transparent pixel
        // matches a centre just as an opaque one does.
        const Rgb c{s.pixels[i] / a, s.pixels[i + 1] / a, s.pixels[i + 2] / a};
        const SpotPair* nearest = nullptr;
        double nearestDistance = HUGE_VAL;
        for (const SpotPair& p : pairs) {
            const double d = std::hypot(c[0] - p.centre[0], c[1] - p.centre[1], c[2] - p.centre[2]);
            // An inactive pair is passed over here, before the search, so it cannot shadow an
            // active pair farther away. The strict comparison lets the earlier pair win a tie.
            if (p.closeness > 0 && d < nearestDistance)
                nearest = &p, nearestDistance = d;
        }
        // Only the nearest active pair counts. If its radius does not reach the pixel, the pixel
        // stays unchanged even when a more distant pair has a radius wide enough.
        if (!nearest || nearestDistance >= nearest->closeness)
            continue;
        // The weight is 1 at the centre and falls to 0 at the radius. Halfway out, contrast 0
        // gives 0.5, while contrast 0.9 gives 0.5 to the power 0.1, about 0.93, so a high contrast
        // replaces nearly the whole ball evenly.
        const double w = std::pow(1 - nearestDistance / nearest->closeness, 1 - nearest->contrast);
        for (std::size_t k = 0; k < 3; ++k)
            out.pixels[i + k] = float((c[k] + w * (nearest->replacement[k] - c[k])) * a);
    }
    return out;
}

// A light above the picture plane, which lies at z = 0. Both points are in the picture's pixel
// coordinates, with z as the height above it.
struct Light {
    std::array<double, 3> position, target;
    double brightness, concentration;
    // The default lets a light be written with four initialisers and come out white.
    Rgb colour{1, 1, 1};

    ci::ValueMap values() const
    {
        return {{"inputLightPosition", ci::Vector(position[0], position[1], position[2])},
                {"inputLightPointsAt", ci::Vector(target[0], target[1], target[2])},
                {"inputBrightness", brightness}, {"inputConcentration", concentration},
                {"inputColor", colourOf(colour)}};
    }
};

// The light on a pixel is the product of two cosines: one against the light's axis, raised to the
// concentration, and one against the plane's normal. Distance by itself does not dim it.
FloatImage spotLightFormula(const FloatImage& s, const Light& light)
{
    const auto& p = light.position;
    std::array<double, 3> axis{light.target[0] - p[0], light.target[1] - p[1], light.target[2] - p[2]};
    const double axisLength = std::hypot(axis[0], axis[1], axis[2]);
    // A light placed at its own target would divide by zero here, so callers must keep the two
    // points apart. The test for that case compares two renders instead of using this formula.
    for (double& v : axis)
        v /= axisLength;
    FloatImage out = s;
    for (int y = s.y; y < s.y + s.height; ++y)
        for (int x = s.x; x < s.x + s.width; ++x) {
            // Runs from the light to the pixel's centre in the plane z = 0, hence the half offsets
            // and the plain −p[2].
            const std::array<double, 3> l{x + 0.5 - p[0], y + 0.5 - p[1], -p[2]};
            const double length = std::hypot(l[0], l[1], l[2]);
            const double spot = (l[0] * axis[0] + l[1] * axis[1] + l[2] * axis[2]) / length;
            const double incidence = -l[2] / length;
            // Pixels behind the light get nothing, nor does a light below the plane reach any. The
            // test on `spot` also keeps a negative base out of the power, which would give NaN for
            // fractional concentrations.
            const double factor = spot > 0 && incidence > 0 ? std::pow(spot, light.concentration) * incidence : 0;
            float* o = out.at(x, y);
            // The upper bound is the pixel's own alpha, not 1, because a premultiplied colour may
            // not exceed it. Alpha itself is left alone.
            for (std::size_t c = 0; c < 3; ++c)
                o[c] = float(std::clamp(o[c] * light.colour[c] * light.brightness * factor, 0.0, double(o[3])));
        }
    return out;
}

// ---- Test pictures ----

// A lit ball: bright towards the upper left, mirror-symmetric in neither axis.
FloatImage ballImage(int width, int height, int x = 0, int y = 0)
{
    FloatImage image(x, y, width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            // Both run over −0.5 to 0.5 across the picture, which keeps every channel below inside
            // 0 to 1: red, for instance, spans 0.1 to 0.9 at most.
            const double u = (i + 0.5) / width - 0.5, v = (j + 0.5) / height - 0.5;
            float* p = image.at(x + i, y + j);
            p[0] = float(0.5 + 0.5 * u - 0.3 * v);
            p[1] = float(0.3 + 0.6 * v * v + 0.2 * u);
            p[2] = float(0.6 - 0.4 * u * v);
            p[3] = 1;
        }
    return image;
}

// Mid grey on the left, light grey from column `at` on.
FloatImage stepImage(int width, int height, int at, float left, float right)
{
    FloatImage step = flatImage(width, height, {left, left, left, 1});
    for (int y = 0; y < height; ++y)
        for (int x = at; x < width; ++x)
            std::fill_n(step.at(x, y), 3, right);
    return step;
}

// The contrasts give three different falloffs: exponent 0.5, a straight line, and exponent 0.02,
// which is almost flat up to the radius. Several tests index these pairs, so changing a colour or
// radius can upset their distances.
const std::vector<SpotPair> kSpotPairs = {
    {{0.9, 0.2, 0.1}, {0.1, 0.2, 0.9}, 0.3, 0.5},
    {{0.3, 0.6, 0.5}, {1, 1, 0}, 0.25, 0.0},
    {{0.7, 0.5, 0.6}, {0.2, 0.9, 0.2}, 0.4, 0.98},
};

// Tilted and tinted, so an axis, a channel or a coordinate that got mixed up would show against
// the formula.
const Light kLight{{20, 15, 25}, {8, 10, 0}, 2.5, 0.6, {1, 0.8, 0.6}};

} // namespace

TEST(StylizeLightFilters, MatchTheirFormulas)
{
    const FloatImage photo = zvtest::photoLikeImage(31, 23);
    // The origin lies away from (0, 0) so that the lookup has to honour the shading picture's
    // extent.
    const FloatImage shading = ballImage(9, 7, -4, 3);
    const ci::Image shadingImage = zvtest::engineImage(shading);
    auto lineValues = [](double level, double sharpness, double k, double threshold, double contrast) {
        return ci::ValueMap{{"inputNRNoiseLevel", level}, {"inputNRSharpness", sharpness}, {"inputEdgeIntensity", k},
                            {"inputThreshold", threshold}, {"inputContrast", contrast}};
    };
    // The tolerance is looser where a large factor magnifies rounding: contrast 50 multiplies any
    // difference in the edges by 50, and scale 60 does much the same to the slopes.
    const FormulaCase cases[] = {
        {"CILineOverlay", lineValues(0, 0, 3, 0.1, 5), lineOverlayFormula(photo, 0, 0, 3, 0.1, 5), 1e-5},
        {"CILineOverlay", lineValues(0.07, 0.71, 1, 0.1, 50), lineOverlayFormula(photo, 0.07, 0.71, 1, 0.1, 50), 1e-4},
        // Past CIEdges' own limit of 10.
        {"CILineOverlay", lineValues(0, 0, 40, 0.6, 3), lineOverlayFormula(photo, 0, 0, 40, 0.6, 3), 1e-5},
        {"CIComicEffect", {}, comicFormula(photo), 1e-4},
        {"CIShadedMaterial", {{"inputShadingImage", shadingImage}, {"inputScale", 4.0}}, shadedFormula(photo, shading, 4), 1e-5},
        {"CIShadedMaterial", {{"inputShadingImage", shadingImage}, {"inputScale", 60.0}}, shadedFormula(photo, shading, 60), 1e-4},
        {"CISpotColor", spotValues(kSpotPairs), spotColorFormula(photo, kSpotPairs), 1e-5},
        {"CISpotLight", kLight.values(), spotLightFormula(photo, kLight), 1e-5},
        {"CISpotLight", Light{{-10, 30, 8}, {16, 12, 0}, 9, 1.5}.values(),
         spotLightFormula(photo, {{-10, 30, 8}, {16, 12, 0}, 9, 1.5}), 1e-5},
    };
    for (const FormulaCase& c : cases) {
        const FloatImage out = render(c.name, photo, c.values);
        EXPECT_LE(zvtest::maximumDifference(out, c.expected), c.tolerance) << c.name.toStdString();
        // Guards against a case whose settings do nothing, where a filter that merely returned its
        // input would also match the formula.
        EXPECT_GT(zvtest::maximumDifference(out, photo), 0.05) << c.name.toStdString() << " changes the picture";
    }
}

TEST(StylizeLightFilters, LineOverlayDrawsBlackLinesAlongEdgesOnly)
{
    // Noise reduction is off so that the step stays one pixel sharp and exact alphas can be
    // expected.
    const ci::ValueMap crisp = {{"inputNRNoiseLevel", 0.0}, {"inputNRSharpness", 0.0}, {"inputContrast", 10.0}};
    // Flat (also half transparent): nothing, borders included.
    for (const FloatImage& flat : {flatImage(20, 14, {0.5f, 0.5f, 0.5f, 1}), flatImage(20, 14, {0.1f, 0.3f, 0.2f, 0.5f})}) {
        const FloatImage out = render("CILineOverlay", flat);
        for (const float v : out.pixels)
            ASSERT_EQ(v, 0.0f);
    }
    // A step from 0.4 to 0.5 gives edges of 0.4 in the two columns beside it.
    const FloatImage step = stepImage(16, 10, 8, 0.4f, 0.5f);
    const FloatImage lines = render("CILineOverlay", step, crisp);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) {
            const float* p = lines.at(x, y);
            EXPECT_EQ(p[0], 0.0f);
            EXPECT_EQ(p[1], 0.0f);
            EXPECT_EQ(p[2], 0.0f);
            // Beside the step the alpha is (0.4 − 0.1) × 10 = 3, clamped to 1. Elsewhere the edge
            // is 0 and the threshold makes the value negative, so it clamps to exactly 0.
            EXPECT_EQ(p[3], x == 7 || x == 8 ? 1.0f : 0.0f) << x << "," << y;
        }
    // The defaults see the same step: a line along it, nothing elsewhere.
    const FloatImage byDefault = render("CILineOverlay", step);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(byDefault.at(7, y)[3], 1.0f) << y;
        // Columns 2 and 13 each lie five pixels from the line, clear of the step that the default
        // noise reduction may soften.
        EXPECT_EQ(byDefault.at(2, y)[3], 0.0f) << y;
        EXPECT_EQ(byDefault.at(13, y)[3], 0.0f) << y;
    }
    // Threshold 1: no edge reaches it.
    ci::ValueMap high = crisp;
    high["inputThreshold"] = 1.0;
    // Even at this intensity nothing may appear: an edge of 1 gives (1 − 1) × 10 = 0.
    high["inputEdgeIntensity"] = 200.0;
    const FloatImage none = render("CILineOverlay", zvtest::photoLikeImage(23, 17), high);
    for (const float v : none.pixels)
        ASSERT_EQ(v, 0.0f);
}

TEST(StylizeLightFilters, ComicEffectIsItsHalftoneWithLinesOver)
{
    const FloatImage grey = flatImage(40, 30, {0.5f, 0.5f, 0.5f, 1});
    const FloatImage halftone = render("CICMYKHalftone", grey);
    // Flat grey has no edges, so the overlay is empty and the effect must equal its halftone bit
    // for bit.
    EXPECT_EQ(zvtest::maximumDifference(render("CIComicEffect", grey), halftone), 0);

    const FloatImage step = stepImage(40, 30, 20, 0.3f, 0.6f);
    const FloatImage comic = render("CIComicEffect", step);
    const FloatImage screened = render("CICMYKHalftone", step);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const float* p = comic.at(x, y);
            // An opaque black line hides the halftone completely in the two columns beside the
            // step. Columns 17, 18, 21 and 22 are left unchecked, since smoothing may leave
            // partial lines there.
            if (x == 19 || x == 20) {
                EXPECT_EQ(p[0] + p[1] + p[2], 0.0f) << x << "," << y;
                EXPECT_EQ(p[3], 1.0f) << x << "," << y;
            } else if (x < 17 || x > 22) {
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(p[c], screened.at(x, y)[c]) << x << "," << y;
            }
        }
}

TEST(StylizeLightFilters, ShadedMaterialTakesTheColourFacingEachSlope)
{
    const FloatImage shading = ballImage(11, 9, 5, -2);
    const ci::Image shadingImage = zvtest::engineImage(shading);
    // The middle of the 11 × 9 shading picture, offset by its origin (5, −2).
    const auto centre = bilinear(shading, 5 + 5.5, -2 + 4.5);
    // Flat, or scale 0: the centre colour times alpha everywhere.
    const FloatImage flat = flatImage(12, 8, {0.3f, 0.2f, 0.1f, 0.6f});
    // The flat picture has alpha 0.6 to show the scaling by alpha. The photo at scale 0 shows that
    // real height differences vanish.
    for (const auto& [input, scale] : {std::pair{flat, 25.0}, std::pair{zvtest::photoLikeImage(12, 8), 0.0}}) {
        const FloatImage out = render("CIShadedMaterial", input, {{"inputShadingImage", shadingImage}, {"inputScale", scale}});
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(out.at(x, y)[c], centre[std::size_t(c)] * input.at(x, y)[3], 1e-6) << x << "," << y;
    }

    // A bump symmetric about x = 10 under a shading picture symmetric about
    // its vertical centre line: the slopes take mirrored colours. The picture's
    // left half is red, its right half blue; the left slope faces left.
    FloatImage bump(0, 0, 21, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 21; ++x) {
            // A bell curve over x with a standard deviation of 3. Its height also grows by 0.02 a
            // row, so the lookups move in y as well and the green channel is tested too.
            const float h = float(std::exp(-(x - 10) * (x - 10) / 18.0) * (0.6 + 0.02 * y));
            float* p = bump.at(x, y);
            p[0] = p[1] = p[2] = h, p[3] = 1;
        }
    FloatImage mirror(0, 0, 16, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) {
            // Columns x and 15 − x get the same green with red and blue swapped: column 1 has red
            // 0.875 and blue 0.125, column 14 the reverse. That swap is what the comparison of
            // left and right below relies on.
            const double side = std::min(x, 15 - x) / 8.0;
            float* p = mirror.at(x, y);
            p[0] = float(x < 8 ? 1 - side : side), p[1] = float(0.2 + 0.1 * y), p[2] = float(x < 8 ? side : 1 - side), p[3] = 1;
        }
    const FloatImage shaded = render("CIShadedMaterial", bump, {{"inputShadingImage", zvtest::engineImage(mirror)}, {"inputScale", 8.0}});
    // Column 10 is its own mirror image and is left out; each column before it is compared with
    // column 20 − x.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x) {
            const float* left = shaded.at(x, y);
            const float* right = shaded.at(20 - x, y);
            EXPECT_NEAR(left[0], right[2], 1e-5) << x << "," << y;
            EXPECT_NEAR(left[1], right[1], 1e-5) << x << "," << y;
            EXPECT_NEAR(left[2], right[0], 1e-5) << x << "," << y;
        }
    // At column 7 the ground rises to the right with dx about 1.06, so the lookup goes from the
    // middle at 8 to about 2.2, where red is near 0.8. A flipped sign would land on the blue side.
    EXPECT_GT(shaded.at(7, 4)[0], shaded.at(7, 4)[2]) << "the left slope faces left";

    // Transparent stays transparent.
    FloatImage holed = zvtest::photoLikeImage(14, 10);
    // Six pixels in the middle of the photo are cleared. Their slopes against opaque neighbours
    // are not zero, so only the scaling by alpha can keep them empty.
    for (int x = 3; x < 9; ++x)
        std::fill_n(holed.at(x, 5), 4, 0.0f);
    const FloatImage out = render("CIShadedMaterial", holed, {{"inputShadingImage", shadingImage}});
    for (int x = 3; x < 9; ++x)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out.at(x, 5)[c], 0.0f) << x;
}

TEST(StylizeLightFilters, SpotColorReplacesTheColoursNearItsCentres)
{
    // One pixel at each centre, one far from all, half transparent, among
    // the others: each centre becomes its replacement.
    FloatImage probe(0, 0, 5, 1);
    const std::array<Rgb, 4> colours = {kSpotPairs[0].centre, kSpotPairs[1].centre, kSpotPairs[2].centre, Rgb{0, 0, 1}};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        float* p = probe.at(int(i), 0);
        // Halved because the pixels are premultiplied with alpha 0.5; the filter has to divide
        // that out again to find the centres.
        for (std::size_t c = 0; c < 3; ++c)
            p[c] = float(colours[i][c] * 0.5);
        p[3] = 0.5f;
    }
    const FloatImage out = render("CISpotColor", probe, spotValues(kSpotPairs));
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(out.at(int(k), 0)[c], kSpotPairs[k].replacement[c] * 0.5, 1e-6) << k;
        EXPECT_EQ(out.at(int(k), 0)[3], 0.5f) << k;
    }
    // Pure blue is at least 0.83 from all three centres, beyond every radius. Untouched pixels are
    // compared exactly, so even rounding from an unpremultiply and back would fail.
    for (int i = 3; i < 5; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out.at(i, 0)[c], probe.at(i, 0)[c]) << i;

    // The lowest k wins a tie.
    std::vector<SpotPair> twins = {{{0.5, 0.5, 0.5}, {1, 0, 0}, 0.2, 0}, {{0.5, 0.5, 0.5}, {0, 1, 0}, 0.2, 0}};
    const FloatImage tie = render("CISpotColor", flatImage(2, 2, {0.5f, 0.5f, 0.5f, 1}), spotValues(twins));
    EXPECT_EQ(tie.at(1, 1)[0], 1.0f);
    EXPECT_EQ(tie.at(1, 1)[1], 0.0f);

    // Contrast steepens the fall: halfway to the closeness, contrast 0 pulls halfway.
    const std::vector<SpotPair> soft = {{{0.5, 0.5, 0.5}, {1, 1, 1}, 0.2, 0}};
    // The colour is 0.1 from the centre, half the closeness of 0.2, so red becomes 0.6 + 0.5 × (1
    // − 0.6) = 0.8. The default centres of the other two pairs lie farther off, at about 0.26 and
    // 0.37.
    const FloatImage half = render("CISpotColor", flatImage(1, 1, {0.6f, 0.5f, 0.5f, 1}), spotValues(soft));
    EXPECT_NEAR(half.at(0, 0)[0], 0.8, 1e-6);
    std::vector<SpotPair> hard = soft;
    hard[0].contrast = 0.9;
    // Here the weight is about 0.93, which takes red to roughly 0.97.
    EXPECT_GT(render("CISpotColor", flatImage(1, 1, {0.6f, 0.5f, 0.5f, 1}), spotValues(hard)).at(0, 0)[0], 0.95f);
}

TEST(StylizeLightFilters, SpotLightIsBrightestUnderItsAim)
{
    // Premultiplied white at alpha 0.8, so 0.8 is also the ceiling at which colours are clamped.
    const FloatImage white = flatImage(41, 41, {0.8f, 0.8f, 0.8f, 0.8f});
    // Brightness 0: black, alpha kept.
    const FloatImage dark = render("CISpotLight", white, Light{{20.5, 20.5, 30}, {20.5, 20.5, 0}, 0, 0.5}.values());
    for (std::size_t i = 0; i < dark.pixels.size(); ++i)
        ASSERT_EQ(dark.pixels[i], i % 4 == 3 ? 0.8f : 0.0f);

    // Straight above the centre of pixel (20, 20): brightest there, symmetric about it.
    const Light above{{20.5, 20.5, 30}, {20.5, 20.5, 0}, 1, 0.5};
    const FloatImage lit = render("CISpotLight", white, above.values());
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) {
            const float v = lit.at(x, y)[0];
            if (x != 20 || y != 20)
                ASSERT_LT(v, lit.at(20, 20)[0]) << x << "," << y;
            ASSERT_NEAR(v, lit.at(40 - x, y)[0], 1e-6) << x << "," << y;
            ASSERT_NEAR(v, lit.at(x, 40 - y)[0], 1e-6) << x << "," << y;
            // Swapping x and y, together with the two mirrorings above, covers the full symmetry
            // of a square around the aim.
            ASSERT_NEAR(v, lit.at(y, x)[0], 1e-6) << x << "," << y;
        }
    EXPECT_NEAR(lit.at(20, 20)[0], 0.8f, 1e-6);

    // A larger concentration narrows the spot: less light off its centre, as much at it.
    Light narrow = above;
    narrow.concentration = 40;
    const FloatImage narrowed = render("CISpotLight", white, narrow.values());
    EXPECT_NEAR(narrowed.at(20, 20)[0], lit.at(20, 20)[0], 1e-6);
    for (int x = 21; x < 41; ++x)
        EXPECT_LT(narrowed.at(x, 20)[0], lit.at(x, 20)[0]) << x;
    // Fifteen pixels out at height 30 the cosine is about 0.894. To the power 0.5 that is 0.95,
    // but to the power 40 it is only about 0.01.
    EXPECT_LT(narrowed.at(35, 20)[0], 0.5f * lit.at(35, 20)[0]);

    // A grey light only scales.
    Light grey = kLight;
    grey.colour = {0.5, 0.5, 0.5};
    // At brightness 1 neither render reaches the clamp at alpha. A clamped pixel in the full
    // render would be less than twice its halved counterpart.
    grey.brightness = 1;
    Light full = grey;
    full.colour = {1, 1, 1};
    const FloatImage photo = zvtest::photoLikeImage(31, 23);
    const FloatImage halved = render("CISpotLight", photo, grey.values());
    const FloatImage whole = render("CISpotLight", photo, full.values());
    for (std::size_t i = 0; i < photo.pixels.size(); ++i)
        ASSERT_NEAR(halved.pixels[i], i % 4 == 3 ? whole.pixels[i] : 0.5f * whole.pixels[i], 1e-6);
}

TEST(StylizeLightFilters, TiledAndCroppedRendersAgreeAndStayPremultiplied)
{
    const ci::Image shading = zvtest::engineImage(ballImage(13, 10, 2, 1));
    // The last number follows how far a pixel's result reads. The slopes of the shaded material
    // need one neighbour, the spot filters only the pixel itself, and the line filters the sum 1 +
    // 6 + 1 = 8.
    const std::vector<RenderCase> cases = {
        // Noise reduction 1, its sharpening's Gaussian 6, edges 1.
        {"CILineOverlay", {{"inputContrast", 5.0}}, 8},
        {"CILineOverlay", {{"inputEdgeIntensity", 30.0}, {"inputNRNoiseLevel", 0.0}}, 8},
        {"CIComicEffect", {}, 8},
        {"CIShadedMaterial", {{"inputShadingImage", shading}, {"inputScale", 12.0}}, 1},
        {"CISpotColor", spotValues(kSpotPairs), 0},
        {"CISpotColor", {}, 0},
        {"CISpotLight", kLight.values(), 0},
    };
    expectTiledAndCroppedRendersAgree(cases);
    // Every output's extent is the input's.
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(49, 40, 3));
    for (const RenderCase& c : cases) {
        EXPECT_EQ(filtered(c.name, input, c.values).extent(), input.extent()) << c.name.toStdString();
        // Cropping before the filter makes the crop the input's extent, and filters that read
        // neighbours must not grow beyond it.
        EXPECT_EQ(filtered(c.name, input.imageByCroppingToRect({9, 6, 34, 30}), c.values).extent(), ci::Rect(9, 6, 34, 30))
            << c.name.toStdString();
    }
}

TEST(StylizeLightFilters, BadValues)
{
    const FloatImage photo = zvtest::photoLikeImage(23, 17);
    const ci::Image input = zvtest::engineImage(photo);
    // An empty or unbounded shading image: the input unchanged.
    for (const ci::Image& shading : {ci::Image::emptyImage(), ci::Image::imageWithColor(ci::Color(1, 0, 0)),
                                     ci::Image::imageWithColor(ci::Color(1, 0, 0)).imageByCroppingToRect({3, 3, 0, 5})})
        EXPECT_EQ(filtered("CIShadedMaterial", input, {{"inputShadingImage", shading}}), input);
    // Leaving the image out is different from passing an empty one: the result is a null image,
    // not the input.
    EXPECT_TRUE(filtered("CIShadedMaterial", input).isNull()) << "the shading image is required";

    // A closeness of 0 or less leaves its pair inactive, even where its centre is nearest.
    FloatImage probe = photo;
    for (std::size_t c = 0; c < 3; ++c)
        probe.at(4, 4)[c] = float(kSpotPairs[1].centre[c]);
    // With alpha 1 the stored colour is the centre itself, at distance 0 from the pair about to be
    // switched off.
    probe.at(4, 4)[3] = 1;
    for (const double closeness : {0.0, -0.3}) {
        std::vector<SpotPair> pairs = kSpotPairs;
        pairs[1].closeness = closeness;
        const FloatImage out = render("CISpotColor", probe, spotValues(pairs));
        // The expected picture is built without the second pair at all, so an inactive pair has to
        // act as if it were absent.
        EXPECT_LE(zvtest::maximumDifference(out, spotColorFormula(probe, {kSpotPairs[0], kSpotPairs[2]})), 1e-5) << closeness;
        // This pixel is about 0.83 from the first centre and 0.42 from the third, just outside the
        // radii of 0.3 and 0.4, so no other pair picks it up.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out.at(4, 4)[c], probe.at(4, 4)[c]) << closeness;
    }
    std::vector<SpotPair> none = kSpotPairs;
    for (SpotPair& p : none)
        p.closeness = 0;
    // Compares the images themselves rather than rendered pixels: with no active pair the filter
    // has to hand back its input.
    EXPECT_EQ(filtered("CISpotColor", input, spotValues(none)), input);

    // A light at its target points straight down.
    const FloatImage down = render("CISpotLight", photo, Light{{11, 8, 20}, {11, 8, 0}, 2, 0.7}.values());
    // Such a light has no direction of its own, so it is compared with one at the same place aimed
    // at the point below it.
    EXPECT_EQ(zvtest::maximumDifference(render("CISpotLight", photo, Light{{11, 8, 20}, {11, 8, 20}, 2, 0.7}.values()), down), 0);

    // Line overlay: contrast below 0 acts as 0 (no line), intensities past 10 count.
    EXPECT_EQ(zvtest::maximumDifference(render("CILineOverlay", photo, {{"inputContrast", -5.0}}), flatImage(23, 17, {0, 0, 0, 0})), 0);
    // The high threshold leaves only strong edges, so the intensity decides where lines appear. If
    // it were capped at 10, both renders would be the same.
    const FloatImage ten = render("CILineOverlay", photo, {{"inputEdgeIntensity", 10.0}, {"inputThreshold", 0.9}});
    const FloatImage hundred = render("CILineOverlay", photo, {{"inputEdgeIntensity", 100.0}, {"inputThreshold", 0.9}});
    EXPECT_GT(zvtest::maximumDifference(ten, hundred), 0.5);
}

TEST(StylizeLightFilters, DeclareCoreImageAttributes)
{
    // Each entry gives the filter, its display name, its keys in order, and then the default,
    // minimum and maximum of the numeric inputs. Colours, positions and the shading image have no
    // such range and are checked separately below.
    const Declaration cases[] = {
        {"CILineOverlay", "Line Overlay",
         {"inputNRNoiseLevel", "inputNRSharpness", "inputEdgeIntensity", "inputThreshold", "inputContrast"},
         {{"inputNRNoiseLevel", "CIAttributeTypeScalar", 0.07, 0, 0.1},
          {"inputNRSharpness", "CIAttributeTypeScalar", 0.71, 0, 2},
          {"inputEdgeIntensity", "CIAttributeTypeScalar", 1, 0, 200},
          {"inputThreshold", "CIAttributeTypeScalar", 0.1, 0, 1},
          {"inputContrast", "CIAttributeTypeScalar", 50, 0.25, 200}}},
        {"CIComicEffect", "Comic Effect", {}, {}},
        {"CIShadedMaterial", "Shaded Material", {"inputShadingImage", "inputScale"},
         {{"inputScale", "CIAttributeTypeDistance", 10, 0, 200}}},
        {"CISpotColor", "Spot Color",
         {"inputCenterColor1", "inputReplacementColor1", "inputCloseness1", "inputContrast1", "inputCenterColor2",
          "inputReplacementColor2", "inputCloseness2", "inputContrast2", "inputCenterColor3", "inputReplacementColor3",
          "inputCloseness3", "inputContrast3"},
         {{"inputCloseness1", "CIAttributeTypeScalar", 0.22, 0, 0.5},
          {"inputContrast1", "CIAttributeTypeScalar", 0.98, 0, 1},
          {"inputCloseness2", "CIAttributeTypeScalar", 0.15, 0, 0.5},
          {"inputContrast2", "CIAttributeTypeScalar", 0.98, 0, 1},
          {"inputCloseness3", "CIAttributeTypeScalar", 0.5, 0, 0.5},
          {"inputContrast3", "CIAttributeTypeScalar", 0.99, 0, 1}}},
        {"CISpotLight", "Spot Light",
         {"inputLightPosition", "inputLightPointsAt", "inputBrightness", "inputConcentration", "inputColor"},
         {{"inputBrightness", "CIAttributeTypeDistance", 3, 0, 10},
          {"inputConcentration", "CIAttributeTypeScalar", 0.1, 0.001, 1.5}}},
    };
    for (const Declaration& c : cases)
        expectDeclaration(c);
    EXPECT_TRUE(ci::Filter::attributesForFilterName("CIShadedMaterial")->input("inputShadingImage")->required);

    // The spot colours open as the Spot Color palette does, of 255.
    const ci::FilterDescription* spot = ci::Filter::attributesForFilterName("CISpotColor");
    const struct {
        QString key;
        int r, g, b;
    } colours[] = {
        {"inputCenterColor1", 20, 16, 18},    {"inputReplacementColor1", 112, 49, 50},
        {"inputCenterColor2", 134, 78, 88},   {"inputReplacementColor2", 233, 143, 129},
        {"inputCenterColor3", 235, 116, 85},  {"inputReplacementColor3", 232, 192, 155},
    };
    for (const auto& c : colours) {
        const ci::Color colour = spot->input(c.key)->defaultValue.toColor();
        // The defaults are stored as fractions of 255, so scaling back may be off in the last
        // bits; the comparison allows for that, while alpha has to be exactly 1.
        EXPECT_DOUBLE_EQ(colour.red() * 255, c.r) << c.key.toStdString();
        EXPECT_DOUBLE_EQ(colour.green() * 255, c.g) << c.key.toStdString();
        EXPECT_DOUBLE_EQ(colour.blue() * 255, c.b) << c.key.toStdString();
        EXPECT_EQ(colour.alpha(), 1.0) << c.key.toStdString();
    }
    const ci::FilterDescription* light = ci::Filter::attributesForFilterName("CISpotLight");
    EXPECT_EQ(light->input("inputLightPosition")->defaultValue.toVector(), ci::Vector(400, 600, 150));
    EXPECT_EQ(light->input("inputLightPointsAt")->defaultValue.toVector(), ci::Vector(200, 200, 0));
    EXPECT_EQ(light->input("inputLightPosition")->type, "CIAttributeTypePosition3");
    EXPECT_EQ(light->input("inputColor")->defaultValue.toColor(), ci::Color::white());
    EXPECT_EQ(light->input("inputColor")->type, "CIAttributeTypeOpaqueColor");
}

}  // namespace StylizeLightFiltersTest
