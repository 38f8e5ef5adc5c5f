// CIColorControls, CIHueAdjust, CIColorMonochrome, CIExposureAdjust,
// CIColorPosterize, CIDissolveTransition, CIHighlightShadow and CIHistogram:
// hand-computed pixels (transparent and half-transparent among them), each
// colour kernel against a double-precision loop of its formula over an image
// of varied alpha, the highlight/shadow's directions, the histogram's
// counts and its single reduction, and where the Filters menu lists them.

#include "ConvolutionTestImages.h"
#include "EngineTestSupport.h"

#include "ci/AdjustmentRows.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>

namespace AdjustmentFiltersTest {

using zvtest::FloatImage;

namespace {

using Rgba = std::array<double, 4>;
using Formula = std::function<Rgba(const Rgba& unpremultiplied)>;
constexpr double pi = std::numbers::pi;

// The weights add up to 1, so a grey has its own value as luma. For the opaque pixel (0.8, 0.4,
// 0.2) the sum is 0.17 + 0.28616 + 0.01442 = 0.47058, the grey expected at saturation 0.
double luma(const Rgba& c)
{
    return 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2];
}

// The formulas work on unpremultiplied colour while rendered pixels are premultiplied, so each
// formula ends with this step. Nothing is clamped here: colours below 0 or above 1 go through as
// they are.
Rgba premultiplied(Rgba c)
{
    for (std::size_t k = 0; k < 3; ++k)
        c[k] *= c[3];
    return c;
}

// The values go in when the filter is made and the image is set afterwards, so an inputImage among
// the values would be replaced. Inputs that are not named stay at the filter's defaults, which the
// cases with an empty map depend on.
ci::Image filtered(const QString& name, const ci::Image& input, const ci::ValueMap& values = {})
{
    auto filter = ci::Filter::filterWithName(name, values);
    filter->setValue(input, "inputImage");
    return filter->outputImage();
}

// A row of premultiplied pixels at (x, 0).
ci::Image rowImage(const std::vector<citest::Pixel>& pixels, int x = 0)
{
    FloatImage image(x, 0, int(pixels.size()), 1);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        std::copy_n(pixels[i].data(), 4, image.at(x + int(i), 0));
    return zvtest::engineImage(image);
}

void expectRow(const ci::Image& output, int x, const std::vector<citest::Pixel>& expected, const std::string& what)
{
    // The expected list decides how many pixels are rendered, starting at x, and not the extent of
    // the output. A missing or shifted output therefore shows up as wrong pixels.
    const FloatImage out = zvtest::renderPixels(output, x, 0, int(expected.size()), 1);
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(out.at(x + int(i), 0)[c], expected[i][std::size_t(c)], 1e-5)
                << what << ": pixel " << i << " channel " << c;
}

// Transparent, opaque (0.8, 0.4, 0.2), half-transparent (0.2, 0.4, 0.6), black, white, light grey.
const std::vector<citest::Pixel> kPixels = {
    {0, 0, 0, 0}, {0.8f, 0.4f, 0.2f, 1}, {0.1f, 0.2f, 0.3f, 0.5f}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0.9f, 0.9f, 0.9f, 1}};

// Colour, alpha from 0 to 1, and colours past the ends of 0 to 1.
FloatImage variedAlphaImage()
{
    // Covers x from -3 to 19 and y from 2 to 10, so code that takes the origin to be (0, 0) or
    // mixes up width and height reads the wrong pixels.
    FloatImage image(-3, 2, 23, 9);
    for (int y = 2; y < 11; ++y) {
        for (int x = -3; x < 20; ++x) {
            const double u = (x + 3) / 22.0, v = (y - 2) / 8.0;
            // Every seventh diagonal is fully transparent; elsewhere alpha lies between 0.05 and
            // 1. The floor of 0.05 keeps the later division by alpha from magnifying float
            // rounding.
            const double a = (x + y) % 7 == 0 ? 0.0 : 0.05 + 0.95 * std::fabs(std::sin(2.3 * u + 5.1 * v));
            // Only blue leaves the range of 0 to 1. It reaches about 1.2 where the sine peaks, and
            // the 0.9 taken off in column 5 brings it below 0: at (5, 3) it is about 0.5 + 0.22 -
            // 0.9 = -0.18.
            const double rgb[3] = {u, 1 - v, 0.5 + 0.7 * std::sin(7 * u * v) - (x == 5 ? 0.9 : 0.0)};
            float* p = image.at(x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = float(rgb[c] * a);
            p[3] = float(a);
        }
    }
    return image;
}

// Gives the largest absolute difference in a channel between the rendered output and the formula,
// computed in double from the float source. The output is read over the source's rectangle only,
// so anything drawn beyond that is not looked at.
double worstAgainstFormula(const ci::Image& output, const FloatImage& source, const Formula& formula)
{
    const FloatImage out = zvtest::renderPixels(output, source.x, source.y, source.width, source.height);
    double worst = 0;
    for (int y = source.y; y < source.y + source.height; ++y) {
        for (int x = source.x; x < source.x + source.width; ++x) {
            const float* p = source.at(x, y);
            Rgba expected{0, 0, 0, 0};
            // A pixel of alpha 0 has no colour to recover and would divide by 0, so the formula is
            // not called for it and the output has to be 0 in all four channels.
            if (p[3] > 0)
                expected = formula({p[0] / double(p[3]), p[1] / double(p[3]), p[2] / double(p[3]), p[3]});
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::fabs(out.at(x, y)[c] - expected[std::size_t(c)]));
        }
    }
    return worst;
}

// The order matters: saturation scales the distance from the luma, contrast then scales the
// distance from 0.5, and brightness is added last, so contrast does not scale it. With contrast
// 0.25 alone, 0.8 becomes 0.3 * 0.25 + 0.5 = 0.575.
Rgba colorControls(Rgba c, double saturation, double brightness, double contrast)
{
    const double y = luma(c);
    for (std::size_t k = 0; k < 3; ++k)
        c[k] = (y + saturation * (c[k] - y) - 0.5) * contrast + 0.5 + brightness;
    return premultiplied(c);
}

Rgba hueRotate(const Rgba& c, double angle)
{
    const double co = std::cos(angle), s = std::sin(angle);
    // In each row the constant parts add up to 1 and the cosine and sine parts to 0, so greys keep
    // their value at any angle. At angle 0 the matrix is the identity.
    const double m[3][3] = {{0.213 + co * 0.787 - s * 0.213, 0.715 - co * 0.715 - s * 0.715, 0.072 - co * 0.072 + s * 0.928},
                            {0.213 - co * 0.213 + s * 0.143, 0.715 + co * 0.285 + s * 0.140, 0.072 - co * 0.072 - s * 0.283},
                            {0.213 - co * 0.213 - s * 0.787, 0.715 - co * 0.715 + s * 0.715, 0.072 + co * 0.928 + s * 0.072}};
    Rgba out = c;
    // The sums read c and write out; writing back into c would feed the new red into the green and
    // blue rows.
    for (std::size_t r = 0; r < 3; ++r)
        out[r] = m[r][0] * c[0] + m[r][1] * c[1] + m[r][2] * c[2];
    return premultiplied(out);
}

Rgba monochrome(const Rgba& c, const Rgba& colour, double intensity)
{
    const double l = luma(c);
    Rgba out = c;
    for (std::size_t k = 0; k < 3; ++k) {
        // An overlay of the colour by luma: dark pixels multiply, light ones screen, and at l =
        // 0.5 both branches give the colour itself, so there is no step. Luma 0 stays black and 1
        // stays white. For l = 0.47058 and a red of 0.6 the result is 2 * 0.47058 * 0.6 =
        // 0.564696.
        const double overlay = l < 0.5 ? 2 * l * colour[k] : 1 - 2 * (1 - l) * (1 - colour[k]);
        out[k] = c[k] + intensity * (overlay - c[k]);
    }
    return premultiplied(out);
}

// floor(c * n) runs from 0 to n - 1 for c below 1, and dividing by n - 1 spreads those steps over
// 0 to 1. At c = 1 the quotient is n / (n - 1), so the minimum is needed. With n = 2.6, 0.4 gives
// floor(1.04) / 1.6 = 0.625. The formula needs n above 1.
Rgba posterize(Rgba c, double n)
{
    for (std::size_t k = 0; k < 3; ++k)
        c[k] = std::min(1.0, std::floor(c[k] * n) / (n - 1));
    return premultiplied(c);
}

// The member defaults are the neutral setting: both amounts of 1 give strengths of 0 and a midtone
// of 1 leaves the luma alone. A test changes just the members it is about.
struct ShadowSettings {
    double shadow = 1, highlight = 1, shadowWidth = 1, highlightWidth = 1, correction = 0, midtone = 1;
};

// With radius 0 the blurred luma B is the pixel's own.
Rgba highlightShadow(const Rgba& c, const ShadowSettings& p)
{
    const double y = luma(c), b = y;
    // An amount of 1 means no change, so the strengths are signed distances from 1: positive for a
    // stronger correction, negative for the reverse.
    const double s = p.shadow - 1, h = p.highlight - 1;
    // The shadow weight is 1 at black and falls along a square to 0 where the blurred luma reaches
    // shadowWidth; the highlight weight mirrors this from white. At B = 0.2 and width 1 the shadow
    // weight is 0.8 * 0.8 = 0.64.
    const double ws = std::pow(std::max(0.0, 1 - b / p.shadowWidth), 2);
    const double wh = std::pow(std::max(0.0, 1 - (1 - b) / p.highlightWidth), 2);
    // A positive strength moves the luma by a share of the room left up to 1, a negative one by a
    // share of the luma itself, so strengths between -1 and 1 cannot push a luma in range out of
    // it. With shadow 1.6, 0.2 becomes 0.2 + 0.6 * 0.64 * 0.8 = 0.5072.
    double moved = y + s * ws * (s >= 0 ? 1 - y : y);
    // The highlight step starts from the luma the shadow step has already moved, though its weight
    // still comes from B. The sign is turned round: an amount above 1 darkens, one below 1
    // brightens.
    moved -= h * wh * (h >= 0 ? moved : 1 - moved);
    const double target = 0.5 + (moved - 0.5) * p.midtone;
    Rgba out = c;
    for (std::size_t k = 0; k < 3; ++k) {
        // Scaling by target / y keeps the ratios between the channels. At luma 0 there is no
        // ratio, so the pixel takes the target as a grey instead of dividing by 0.
        const double scaled = y == 0 ? target : c[k] * target / y;
        // Correction blends two ways of reaching the target luma: at 1 the same amount is added to
        // each channel, at 0 the channels are scaled in proportion.
        out[k] = p.correction * (c[k] + target - y) + (1 - p.correction) * scaled;
    }
    return premultiplied(out);
}

// Both radii get the same value. highlightShadow() stands for the filter only at radius 0, as it
// has no blur; larger radii are for tests of direction.
ci::ValueMap shadowValues(const ShadowSettings& p, double radius)
{
    return {{"inputShadowAmount", p.shadow},          {"inputHighlightAmount", p.highlight},
            {"inputShadowTonalWidth", p.shadowWidth}, {"inputHighlightTonalWidth", p.highlightWidth},
            {"inputColorCorrection", p.correction},   {"inputMidtoneContrast", p.midtone},
            {"inputShadowRadius", radius},            {"inputHighlightRadius", radius}};
}

} // namespace

// The expected values are premultiplied and unclamped. Brightness +1 on the half-transparent pixel
// adds 1 * 0.5, so 0.1 becomes 0.6, while on white it gives 2. One posterize level would divide by
// n - 1 = 0, so the filter has to treat it as two. With tonal widths of 0, black and white meet 0
// / 0 in the plain weight formula and must still come out unchanged.
TEST(AdjustmentFilters, ChosenPixels)
{
    const struct {
        std::string what;
        QString name;
        ci::ValueMap values;
        std::vector<citest::Pixel> expected; // for kPixels
    } cases[] = {
        {"colour controls at the defaults", "CIColorControls", {}, kPixels},
        {"saturation 0 gives the luma grey", "CIColorControls", {{"inputSaturation", 0.0}},
         {{0, 0, 0, 0}, {0.47058f, 0.47058f, 0.47058f, 1}, {0.18596f, 0.18596f, 0.18596f, 0.5f}, {0, 0, 0, 1},
          {1, 1, 1, 1}, {0.9f, 0.9f, 0.9f, 1}}},
        {"contrast 0.25 about 0.5", "CIColorControls", {{"inputContrast", 0.25}},
         {{0, 0, 0, 0}, {0.575f, 0.475f, 0.425f, 1}, {0.2125f, 0.2375f, 0.2625f, 0.5f}, {0.375f, 0.375f, 0.375f, 1},
          {0.625f, 0.625f, 0.625f, 1}, {0.6f, 0.6f, 0.6f, 1}}},
        {"brightness +1", "CIColorControls", {{"inputBrightness", 1.0}},
         {{0, 0, 0, 0}, {1.8f, 1.4f, 1.2f, 1}, {0.6f, 0.7f, 0.8f, 0.5f}, {1, 1, 1, 1}, {2, 2, 2, 1},
          {1.9f, 1.9f, 1.9f, 1}}},
        {"brightness -1", "CIColorControls", {{"inputBrightness", -1.0}},
         {{0, 0, 0, 0}, {-0.2f, -0.6f, -0.8f, 1}, {-0.4f, -0.3f, -0.2f, 0.5f}, {-1, -1, -1, 1}, {0, 0, 0, 1},
          {-0.1f, -0.1f, -0.1f, 1}}},
        {"hue at the default", "CIHueAdjust", {}, kPixels},
        {"hue a full turn", "CIHueAdjust", {{"inputAngle", 2 * pi}}, kPixels},
        // Rows of the matrix at π/2: (0, 0, 1), (0.356, 0.855, −0.211), (−0.574, 1.43, 0.144).
        {"hue a quarter turn", "CIHueAdjust", {{"inputAngle", pi / 2}},
         {{0, 0, 0, 0}, {0.2f, 0.5846f, 0.1416f, 1}, {0.3f, 0.1433f, 0.2718f, 0.5f}, {0, 0, 0, 1},
          {1, 1, 1, 1}, {0.9f, 0.9f, 0.9f, 1}}},
        // At π: (−0.574, 1.43, 0.144), (0.426, 0.43, 0.144), (0.426, 1.43, −0.856).
        {"hue a half turn", "CIHueAdjust", {{"inputAngle", pi}},
         {{0, 0, 0, 0}, {0.1416f, 0.5416f, 0.7416f, 1}, {0.2718f, 0.1718f, 0.0718f, 0.5f}, {0, 0, 0, 1},
          {1, 1, 1, 1}, {0.9f, 0.9f, 0.9f, 1}}},
        {"monochrome at intensity 0", "CIColorMonochrome", {{"inputIntensity", 0.0}}, kPixels},
        {"monochrome keeps black and white", "CIColorMonochrome", {{"inputIntensity", 1.0}},
         {{0, 0, 0, 0}, {0.564696f, 0.423522f, 0.282348f, 1}, {0.223152f, 0.167364f, 0.111576f, 0.5f}, {0, 0, 0, 1},
          {1, 1, 1, 1}, {0.92f, 0.89f, 0.86f, 1}}},
        {"monochrome at half intensity", "CIColorMonochrome", {{"inputIntensity", 0.5}},
         {{0, 0, 0, 0}, {0.682348f, 0.411761f, 0.241174f, 1}, {0.161576f, 0.183682f, 0.205788f, 0.5f}, {0, 0, 0, 1},
          {1, 1, 1, 1}, {0.91f, 0.895f, 0.88f, 1}}},
        {"exposure at the default", "CIExposureAdjust", {}, kPixels},
        {"exposure +2", "CIExposureAdjust", {{"inputEV", 2.0}},
         {{0, 0, 0, 0}, {3.2f, 1.6f, 0.8f, 1}, {0.4f, 0.8f, 1.2f, 0.5f}, {0, 0, 0, 1}, {4, 4, 4, 1},
          {3.6f, 3.6f, 3.6f, 1}}},
        {"exposure -2", "CIExposureAdjust", {{"inputEV", -2.0}},
         {{0, 0, 0, 0}, {0.2f, 0.1f, 0.05f, 1}, {0.025f, 0.05f, 0.075f, 0.5f}, {0, 0, 0, 1},
          {0.25f, 0.25f, 0.25f, 1}, {0.225f, 0.225f, 0.225f, 1}}},
        {"posterize 2", "CIColorPosterize", {{"inputLevels", 2.0}},
         {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 0, 0.5f, 0.5f}, {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
        {"posterize 2.6", "CIColorPosterize", {{"inputLevels", 2.6}},
         {{0, 0, 0, 0}, {1, 0.625f, 0, 1}, {0, 0.3125f, 0.3125f, 0.5f}, {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
        {"posterize at one level is posterize 2", "CIColorPosterize", {{"inputLevels", 1.0}},
         {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 0, 0.5f, 0.5f}, {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
        {"highlight/shadow at the defaults", "CIHighlightShadow", {}, kPixels},
        {"tonal widths of 0 weigh nothing", "CIHighlightShadow",
         {{"inputShadowAmount", 2.0}, {"inputHighlightAmount", 2.0}, {"inputShadowTonalWidth", 0.0},
          {"inputHighlightTonalWidth", 0.0}},
         kPixels},
    };
    for (const auto& c : cases)
        expectRow(filtered(c.name, rowImage(kPixels), c.values), 0, c.expected, c.what);
}

// The source lies at x = 0 and 1 and the target starts at targetX, so one case overlaps in a
// single pixel and the other leaves a gap. Premultiplied values are mixed, with transparent black
// where a picture has no pixel: in the overlap at t = 0.5, red is (0.1 + 1) / 2 = 0.55 and alpha
// (0.5 + 1) / 2 = 0.75.
TEST(AdjustmentFilters, DissolveMixesOverTheUnionOfTheExtents)
{
    const citest::Pixel clear{0, 0, 0, 0}, white{1, 1, 1, 1}, black{0, 0, 0, 1};
    const ci::Image source = rowImage({kPixels[1], kPixels[2]});
    const struct {
        std::string what;
        int targetX;
        double time;
        std::vector<citest::Pixel> expected; // from x = 0
    } cases[] = {
        {"overlapping, t = 0", 1, 0.0, {kPixels[1], kPixels[2], clear}},
        {"overlapping, t = 0.5", 1, 0.5, {{0.4f, 0.2f, 0.1f, 0.5f}, {0.55f, 0.6f, 0.65f, 0.75f}, {0, 0, 0, 0.5f}}},
        {"overlapping, t = 1", 1, 1.0, {clear, white, black}},
        {"overlapping, t past 1 is 1", 1, 3.0, {clear, white, black}},
        {"overlapping, t below 0 is 0", 1, -1.0, {kPixels[1], kPixels[2], clear}},
        {"disjoint, t = 0", 4, 0.0, {kPixels[1], kPixels[2], clear, clear, clear, clear}},
        {"disjoint, t = 0.5", 4, 0.5,
         {{0.4f, 0.2f, 0.1f, 0.5f}, {0.05f, 0.1f, 0.15f, 0.25f}, clear, clear, {0.5f, 0.5f, 0.5f, 0.5f},
          {0, 0, 0, 0.5f}}},
        {"disjoint, t = 1", 4, 1.0, {clear, clear, clear, clear, white, black}},
    };
    for (const auto& c : cases) {
        const ci::Image target = rowImage({white, black}, c.targetX);
        const ci::Image out = filtered("CIDissolveTransition", source,
                                       {{"inputTargetImage", target}, {"inputTime", c.time}});
        // The extent stays the full union at t = 0 and t = 1 too, where one of the pictures no
        // longer shows.
        EXPECT_EQ(out.extent(), ci::Rect(0, 0, c.targetX + 2, 1)) << c.what;
        expectRow(out, 0, c.expected, c.what);
    }
    EXPECT_TRUE(filtered("CIDissolveTransition", source).isNull()) << "no target image";
}

TEST(AdjustmentFilters, KernelsMatchTheirFormulasOverVariedAlpha)
{
    const FloatImage source = variedAlphaImage();
    const ci::Image input = zvtest::engineImage(source);
    // The monochrome and highlight/shadow lambdas capture tint and lift by reference, so both have
    // to outlive the case table.
    const Rgba tint{0.2, 0.7, 0.95, 1};
    // An amount above 1 for shadows and below 1 for highlights takes the brightening branch of
    // both steps. The widths, correction and midtone are off their neutral values as well, so each
    // term of the formula counts.
    const ShadowSettings lift{1.8, 0.5, 0.7, 0.4, 0.3, 1.2};
    // Each case states its settings twice, once as filter inputs and once as arguments of the
    // formula; a change to one needs the same change to the other. Inputs left out, such as the
    // brightness in the second case, appear in the formula as their defaults.
    const struct {
        std::string what;
        QString name;
        ci::ValueMap values;
        Formula formula;
    } cases[] = {
        {"colour controls", "CIColorControls",
         {{"inputSaturation", 1.6}, {"inputBrightness", -0.15}, {"inputContrast", 1.7}},
         [](const Rgba& c) { return colorControls(c, 1.6, -0.15, 1.7); }},
        {"colour controls, saturation 0.3", "CIColorControls", {{"inputSaturation", 0.3}},
         [](const Rgba& c) { return colorControls(c, 0.3, 0, 1); }},
        {"hue", "CIHueAdjust", {{"inputAngle", 2.1}}, [](const Rgba& c) { return hueRotate(c, 2.1); }},
        {"monochrome", "CIColorMonochrome",
         {{"inputIntensity", 0.8}, {"inputColor", ci::Color(tint[0], tint[1], tint[2])}},
         [&](const Rgba& c) { return monochrome(c, tint, 0.8); }},
        {"exposure", "CIExposureAdjust", {{"inputEV", 1.3}},
         [](const Rgba& c) { return premultiplied({c[0] * std::exp2(1.3), c[1] * std::exp2(1.3), c[2] * std::exp2(1.3), c[3]}); }},
        {"posterize", "CIColorPosterize", {{"inputLevels", 5.0}}, [](const Rgba& c) { return posterize(c, 5); }},
        {"posterize, fractional levels", "CIColorPosterize", {{"inputLevels", 2.6}},
         [](const Rgba& c) { return posterize(c, 2.6); }},
        {"highlight/shadow", "CIHighlightShadow", shadowValues(lift, 0),
         [&](const Rgba& c) { return highlightShadow(c, lift); }},
    };
    for (const auto& c : cases)
        EXPECT_LT(worstAgainstFormula(filtered(c.name, input, c.values), source, c.formula), 1e-5) << c.what;

    // The dissolve towards the same picture moved by (5, 3): over the union, each transparent outside its own.
    FloatImage moved = source;
    // Changing the origin moves the whole picture; the pixel data stay as they were copied from
    // source.
    moved.x += 5, moved.y += 3;
    const ci::Image out = filtered("CIDissolveTransition", input,
                                   {{"inputTargetImage", zvtest::engineImage(moved)}, {"inputTime", 0.3}});
    // The union starts at the source's origin and is 5 wider and 3 higher, 28 by 12, because the
    // target is the same size and moved only towards larger x and y.
    const FloatImage mixed = zvtest::renderPixels(out, source.x, source.y, source.width + 5, source.height + 3);
    double worst = 0;
    // The loops visit points that lie outside one or both pictures, so the sum relies on value()
    // giving 0 there.
    for (int y = source.y; y < source.y + source.height + 3; ++y)
        for (int x = source.x; x < source.x + source.width + 5; ++x)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::fabs(mixed.at(x, y)[c] - (0.7 * source.value(x, y, c) + 0.3 * moved.value(x, y, c))));
    EXPECT_LT(worst, 1e-5) << "dissolve";
}

TEST(AdjustmentFilters, HighlightShadowDirections)
{
    const FloatImage source = variedAlphaImage();
    const ci::Image input = zvtest::engineImage(source);
    auto render = [&](const ci::Image& image) {
        return zvtest::renderPixels(image, source.x, source.y, source.width, source.height);
    };
    const FloatImage before = render(input);
    // The neutral setting must give back the very same floats, with no tolerance, even though a
    // radius of 3 is set.
    EXPECT_EQ(zvtest::maximumDifference(render(filtered("CIHighlightShadow", input, shadowValues({}, 3))), before), 0)
        << "neutral";

    // Whichever colour correction, shadows up never darken and highlights down never brighten.
    for (const double correction : {0.0, 0.5, 1.0}) {
        // Both amounts of 1.9 are strong corrections: the first should only raise shadows, the
        // second only lower highlights. Everything else stays neutral, so a step the wrong way can
        // come only from that one amount, the correction or the blur.
        ShadowSettings lift, lower;
        lift.shadow = 1.9, lift.correction = correction;
        lower.highlight = 1.9, lower.correction = correction;
        const FloatImage lifted = render(filtered("CIHighlightShadow", input, shadowValues(lift, 3)));
        const FloatImage lowered = render(filtered("CIHighlightShadow", input, shadowValues(lower, 3)));
        for (std::size_t i = 0; i < before.pixels.size(); ++i) {
            // Colours outside 0 to 1 are no shadows or highlights: a negative channel scaled up goes lower.
            const float* pixel = &before.pixels[i - i % 4];
            // The pixels are premultiplied, so a colour of at most 1 means a channel no greater
            // than its alpha. i counts single channels and i - i % 4 is the start of the pixel, so
            // one channel out of range leaves out the whole pixel.
            if (std::min({pixel[0], pixel[1], pixel[2]}) < 0 || std::max({pixel[0], pixel[1], pixel[2]}) > pixel[3])
                continue;
            EXPECT_GE(lifted.pixels[i], before.pixels[i] - 1e-6) << "correction " << correction << " at " << i;
            EXPECT_LE(lowered.pixels[i], before.pixels[i] + 1e-6) << "correction " << correction << " at " << i;
        }
    }

    // A dark and a light grey: the lift raises the dark one more.
    ShadowSettings lift;
    lift.shadow = 1.6;
    // Gives how far the filter raises a flat grey, read at (4, 4), away from the edges of the 8 by
    // 8 image. In a flat picture the blurred luma there is the grey itself, so the radius has
    // little say.
    auto raised = [&](float grey) {
        const ci::Image flat = citest::solidImage(8, 8, {grey, grey, grey, 1});
        return zvtest::renderPixels(filtered("CIHighlightShadow", flat, shadowValues(lift, 2)), 4, 4, 1, 1).at(4, 4)[0]
            - grey;
    };
    // By the formula with B equal to the grey, 0.2 rises by 0.6 * 0.64 * 0.8, about 0.307, and 0.8
    // only by 0.6 * 0.04 * 0.2, about 0.005.
    EXPECT_GT(raised(0.2f), raised(0.8f));
    // The light grey may stay where it is but must not get darker; the small margin is for float
    // rounding.
    EXPECT_GT(raised(0.8f), -1e-6);
}

namespace {

// Both numbers are passed as doubles and the range is left at the filter's default. A scale of 0
// has a meaning of its own: the tallest bucket becomes 1.
ci::Image histogramOf(const ci::Image& input, int buckets, double scale)
{
    return filtered("CIHistogram", input, {{"inputBuckets", double(buckets)}, {"inputScale", scale}});
}

// The red, green and blue components of each bucket.
std::vector<std::array<float, 3>> histogramRow(const ci::Image& histogram, int buckets, const ci::Context& context)
{
    // Filled with -1 so that a bucket the render does not write fails the alpha check below
    // instead of passing for an empty one.
    std::vector<float> row(std::size_t(buckets) * 4, -1);
    // A row is buckets * 16 bytes: four channels of four bytes for each bucket.
    context.render(histogram, row.data(), buckets * 16, ci::Rect(0, 0, buckets, 1), ci::PixelFormat::RGBAf);
    std::vector<std::array<float, 3>> out(static_cast<std::size_t>(buckets));
    for (int i = 0; i < buckets; ++i) {
        // Alpha is 1 whatever the counts are, for empty buckets as well, so the counts are not
        // scaled by it.
        EXPECT_EQ(row[std::size_t(4 * i + 3)], 1.0f) << "alpha of bucket " << i;
        for (int c = 0; c < 3; ++c)
            out[std::size_t(i)][std::size_t(c)] = row[std::size_t(4 * i + c)];
    }
    return out;
}

} // namespace

TEST(AdjustmentFilters, HistogramCountsWeighedByAlpha)
{
    const ci::Context context;
    // Red 0, 0.3, 0.6, 1 (opaque); green at the bucket edges 0.25, 0.2499, 0.75, 1; blue all 0.5 but one half-transparent.
    const ci::Image opaque = rowImage({{0, 0.25f, 0.5f, 1}, {0.3f, 0.2499f, 0.5f, 1}, {0.6f, 0.75f, 0.5f, 1},
                                       {1, 1, 0.5f, 1}, {0.05f, 0.05f, 0.05f, 0.5f}, {0, 0, 0, 0}});
    const ci::Image histogram = histogramOf(opaque, 4, 1);
    EXPECT_EQ(histogram.extent(), ci::Rect(0, 0, 4, 1));
    // Total weight 4.5; the half-transparent pixel is (0.1, 0.1, 0.1): bucket 0 with weight 0.5.
    const auto h = histogramRow(histogram, 4, context);
    // With scale 1 each bucket is its weight divided by the total weight. The fully transparent
    // pixel adds nothing to either.
    const float w = 1 / 4.5f;
    // Four buckets are 0.25 wide and take their lower edge in: green 0.25 falls in bucket 1 and
    // 0.2499 in bucket 0. A value of 1 would be bucket 4 and is kept in bucket 3, so green has
    // 0.75 and 1 there, a weight of 2.
    const std::array<float, 3> expected[4] = {
        {1.5f * w, 1.5f * w, 0.5f * w}, {w, w, 0}, {w, 0, 4 * w}, {w, 2 * w, 0}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(h[std::size_t(i)][std::size_t(c)], expected[i][c], 1e-6) << "bucket " << i << " channel " << c;

    // Scale 2 doubles; scale 0 divides by the largest bucket of any channel (blue's 4).
    const auto doubled = histogramRow(histogramOf(opaque, 4, 2), 4, context);
    // 8 / 4.5 is about 1.78: a scaled count is not cut off at 1.
    EXPECT_NEAR(doubled[2][2], 8 * w, 1e-6);
    const auto tallest = histogramRow(histogramOf(opaque, 4, 0), 4, context);
    EXPECT_NEAR(tallest[2][2], 1, 1e-6);
    // One divisor serves the three channels: red's 1.5 and green's 2 are divided by blue's 4, not
    // by the largest bucket of their own channel, so heights can be compared across channels.
    EXPECT_NEAR(tallest[0][0], 1.5 / 4, 1e-6);
    EXPECT_NEAR(tallest[3][1], 2.0 / 4, 1e-6);

    // A narrower range: values below its start count in the first bucket, above its end in the last.
    const auto upper = histogramRow(filtered("CIHistogram", opaque, {{"inputBuckets", 2.0}, {"inputRangeMin", 0.5}}), 2,
                                    context);
    // The two buckets cover 0.5 to 0.75 and 0.75 to 1. Reds 0, 0.3 and 0.6 and the half-weighted
    // 0.1 land in the first, 3.5 in all, and only the red of 1 in the second. The divisor is still
    // the full 4.5.
    EXPECT_NEAR(upper[0][0], 3.5 / 4.5, 1e-6);
    EXPECT_NEAR(upper[1][0], 1 / 4.5, 1e-6);

    // An empty range counts nothing.
    for (const auto& bucket :
         histogramRow(filtered("CIHistogram", opaque, {{"inputBuckets", 4.0}, {"inputRangeMin", 1.0}, {"inputRangeMax", 1.0}}),
                      4, context))
        EXPECT_EQ(bucket, (std::array<float, 3>{0, 0, 0}));

    // Nothing to count: zeros, opaque.
    const ci::Image nothing = opaque.imageByCroppingToRect(ci::Rect(40, 0, 3, 1));
    // The crop lies beyond the row, so no pixel is left. At scale 0 the largest bucket is 0 as
    // well, and the division must not turn the result into NaN.
    for (const auto& bucket : histogramRow(histogramOf(nothing, 4, 0), 4, context))
        EXPECT_EQ(bucket, (std::array<float, 3>{0, 0, 0}));
    // At scale 1 it is the total weight that is 0.
    for (const auto& bucket : histogramRow(histogramOf(nothing, 4, 1), 4, context))
        EXPECT_EQ(bucket, (std::array<float, 3>{0, 0, 0}));
    // No image at all differs from an empty one: the output is null and not a row of zeros.
    EXPECT_TRUE(filtered("CIHistogram", ci::Image()).isNull());
}

// A bitmap of stored bytes is counted from its bytes; the counts are the
// float path's over the same pixels, whatever the order of the channels.
TEST(AdjustmentFilters, HistogramOfStoredBytesEqualsTheFloatCount)
{
    constexpr int kWidth = 61, kHeight = 75;
    // The seed is fixed, and the generator's sequence is set by the C++ standard. Taking
    // remainders instead of using a distribution, whose results may differ between libraries,
    // keeps the bytes the same on each run and platform.
    std::mt19937 random(11);
    std::vector<std::uint8_t> bytes(std::size_t(kWidth) * kHeight * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Mostly opaque, some half and fully transparent, premultiplied.
        const int pick = int(random() % 10);
        // Out of ten picks, seven are opaque, two get an alpha from 0 to 254 and one is fully
        // transparent.
        const std::uint8_t alpha = pick < 7 ? 255 : pick < 9 ? std::uint8_t(random() % 255) : 0;
        // A premultiplied colour may not exceed its alpha, and the remainder by alpha + 1 keeps it
        // between 0 and alpha. At alpha 0 it is a remainder by 1, which is 0. The sum is unsigned
        // int, so alpha 255 gives 256 and does not wrap to 0.
        for (int c = 0; c < 3; ++c)
            bytes[i + std::size_t(c)] = std::uint8_t(random() % (alpha + 1u));
        bytes[i + 3] = alpha;
    }
    struct Range {
        int buckets;
        double low, high;
    };
    // 7 and 100 buckets do not divide the byte values evenly, 0.2 to 0.7 leaves values outside at
    // both ends, and 2048 buckets are more than the 256 values an opaque channel can have.
    const Range ranges[] = {{256, 0, 1}, {7, 0, 1}, {100, 0.2, 0.7}, {2048, 0, 1}};
    const ci::Context context;
    for (const ci::PixelFormat format : {ci::PixelFormat::RGBA8, ci::PixelFormat::BGRA8, ci::PixelFormat::ARGB8}) {
        std::vector<std::uint8_t> stored(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            const std::uint8_t r = bytes[i], g = bytes[i + 1], b = bytes[i + 2], a = bytes[i + 3];
            // The same pixel is written in the byte order of each format, so the three formats
            // must lead to the same histogram.
            const std::array<std::uint8_t, 4> pixel = format == ci::PixelFormat::RGBA8 ? std::array{r, g, b, a}
                : format == ci::PixelFormat::BGRA8                                     ? std::array{b, g, r, a}
                                                                                      : std::array{a, r, g, b};
            std::copy(pixel.begin(), pixel.end(), stored.begin() + std::ptrdiff_t(i));
        }
        const ci::Image fromBytes = ci::Image::imageWithBitmap(stored.data(), kWidth * 4, kWidth, kHeight, format);
        std::vector<float> floats(bytes.size());
        // The floats come from rendering the byte image itself, so both histograms start from the
        // same decoded pixels and a difference can only come from the counting. Both buffers stay
        // alive and unchanged while the images made from them are used.
        context.render(fromBytes, floats.data(), kWidth * 16, fromBytes.extent(), ci::PixelFormat::RGBAf);
        const ci::Image fromFloats =
            ci::Image::imageWithBitmap(floats.data(), kWidth * 16, kWidth, kHeight, ci::PixelFormat::RGBAf);
        for (const Range& range : ranges) {
            const ci::ValueMap inputs{{"inputBuckets", double(range.buckets)},
                                      {"inputRangeMin", range.low},
                                      {"inputRangeMax", range.high}};
            const auto counted = histogramRow(filtered("CIHistogram", fromBytes, inputs), range.buckets, context);
            const auto expected = histogramRow(filtered("CIHistogram", fromFloats, inputs), range.buckets, context);
            // ASSERT stops at the first bucket that differs; with 2048 buckets of three channels,
            // EXPECT could flood the log.
            for (int i = 0; i < range.buckets; ++i)
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(counted[std::size_t(i)][std::size_t(c)], expected[std::size_t(i)][std::size_t(c)], 1e-7)
                        << "format " << int(format) << ", " << range.buckets << " buckets, bucket " << i << " channel " << c;
        }
    }
}

TEST(AdjustmentFilters, HistogramCountsOncePerContext)
{
    // A 300 × 200 input (many tiles) whose pixels report each time they are made.
    auto made = std::make_shared<std::atomic<long>>(0);
    // The kernel copies its input and adds the length of each span to the counter. The lambda
    // holds the shared pointer by value, so the counter lives as long as the kernel, and the
    // atomic keeps the sum right if spans run on several threads.
    const ci::ColorKernel counting("Counting", 1, [made](const ci::ColorKernelSpan& span) {
        *made += span.count;
        std::copy_n(span.inputs[0], span.count * 4, span.output);
    });
    const ci::Image grey = citest::solidImage(300, 200, {0.5f, 0.5f, 0.5f, 1});
    const ci::Image histogram = histogramOf(counting.apply(grey.extent(), {grey}), 256, 1);
    const ci::Context context;
    const auto first = histogramRow(histogram, 256, context);
    // Exactly 60000: each input pixel is made once, so no tile is made twice and none is skipped.
    EXPECT_EQ(made->load(), 300 * 200);
    // 0.5 * 256 = 128, so the flat grey puts its entire weight in bucket 128.
    EXPECT_NEAR(first[128][0], 1, 1e-6);
    const auto second = histogramRow(histogram, 256, context);
    EXPECT_EQ(made->load(), 300 * 200) << "the second render reads the kept counts";
    // Exact equality is right here, since both rows come from the same kept counts.
    EXPECT_EQ(first, second);
    // Rendered in parts (two tiles of the output), still one count.
    std::vector<float> wide(2048 * 4);
    // A histogram with another bucket count is a new image with a count of its own, so the total
    // goes up by one more full pass and not by one pass for each output tile.
    const ci::Image many = histogramOf(counting.apply(grey.extent(), {grey}), 2048, 1);
    context.render(many, wide.data(), 2048 * 16, ci::Rect(0, 0, 2048, 1), ci::PixelFormat::RGBAf);
    EXPECT_EQ(made->load(), 2 * 300 * 200);
    // 0.5 * 2048 = 1024, and four floats to a bucket put its red at index 1024 * 4.
    EXPECT_NEAR(wide[1024 * 4], 1, 1e-6);
    // Another context counts again.
    const ci::Context other;
    // The kept counts belong to a context: the image rendered above is counted anew here. Only the
    // pass matters, so the returned row is dropped.
    histogramRow(histogram, 256, other);
    EXPECT_EQ(made->load(), 3 * 300 * 200);
}

TEST(AdjustmentFilters, DeclarationsAndFiltersMenuPlaces)
{
    // The Filters menu's category submenus and the names it leaves out of them.
    const std::vector<std::pair<QString, QStringList>> submenus = {
        {"6002", {"CICategoryDistortionEffect"}}, {"6003", {"CICategoryBlur"}}, {"6004", {"CICategorySharpen"}},
        {"6005", {"CICategoryStylize"}}, {"6006", {"CICategoryHalftoneEffect"}}, {"6007", {"CICategoryTileEffect"}},
        {"6008", {"CICategoryColorAdjustment", "CICategoryColorEffect"}}, {"6009", {"CICategoryGenerator"}},
        {"6010", {"CICategoryTransition"}}, {"6011", {"CICategoryGeometryAdjustment"}}, {"6012", {"CICategoryGradient"}}};
    // A name listed here gets no submenu place even when its category belongs to one, which is why
    // the colour filters in the table below, apart from CIColorMonochrome, expect none.
    const QStringList leftOut = {"CIDiscBlur", "CIColorControls", "CIColorMatrix", "CIExposureAdjust", "CIHueAdjust",
                                 "CIWhitePointAdjust", "CIColorCube", "CIColorInvert", "CIColorPosterize",
                                 "CIBlendWithMask", "CIDisintegrateWithMaskTransition", "CIDissolveTransition",
                                 "CIMaximumComponent", "CIMinimumComponent"};
    const struct {
        QString name;
        QString displayName;
        QString category;
        QStringList keys;
        QString submenu; // empty: none
    } cases[] = {
        {"CIColorControls", "Color Controls", "CICategoryColorAdjustment",
         {"inputImage", "inputSaturation", "inputBrightness", "inputContrast"}, {}},
        {"CIHueAdjust", "Hue Adjust", "CICategoryColorAdjustment", {"inputImage", "inputAngle"}, {}},
        {"CIExposureAdjust", "Exposure Adjust", "CICategoryColorAdjustment", {"inputImage", "inputEV"}, {}},
        {"CIColorPosterize", "Color Posterize", "CICategoryColorEffect", {"inputImage", "inputLevels"}, {}},
        {"CIColorMonochrome", "Color Monochrome", "CICategoryColorEffect",
         {"inputImage", "inputColor", "inputIntensity"}, "6008"},
        {"CIDissolveTransition", "Dissolve", "CICategoryTransition", {"inputImage", "inputTargetImage", "inputTime"}, {}},
        {"CIHighlightShadow", "Highlight Shadow", "CICategoryStillImage",
         {"inputImage", "inputShadowAmount", "inputShadowTonalWidth", "inputShadowRadius", "inputHighlightAmount",
          "inputHighlightTonalWidth", "inputHighlightRadius", "inputColorCorrection", "inputMidtoneContrast"},
         {}},
        {"CIHistogram", "Histogram", "CICategoryReduction",
         {"inputImage", "inputBuckets", "inputQuality", "inputScale", "inputRangeMin", "inputRangeMax"}, {}},
    };
    for (const auto& c : cases) {
        const ci::FilterDescription* d = ci::Filter::attributesForFilterName(c.name);
        // ASSERT rather than EXPECT, because the lines below dereference d.
        ASSERT_NE(d, nullptr) << c.name.toStdString();
        EXPECT_EQ(d->displayName, c.displayName);
        EXPECT_TRUE(d->categories.contains(c.category)) << c.name.toStdString();
        QStringList keys;
        for (const ci::InputDescription& input : d->inputs)
            keys << input.key;
        // The lists are compared in order, so moving an input within its declaration fails here
        // just as a missing one does.
        EXPECT_EQ(keys, c.keys) << c.name.toStdString();
        QStringList places;
        // Collects the submenus in which the filter would appear. A tag can stand for several
        // categories, as 6008 does, so it is added only once even if the filter is in more than
        // one of them.
        for (const auto& [tag, categories] : submenus)
            for (const QString& category : categories)
                if (!leftOut.contains(c.name) && ci::Filter::filterNamesInCategory(category).contains(c.name)
                    && !places.contains(tag))
                    places << tag;
        // Highlight Shadow and Histogram are not among the names left out; they have no place
        // because they may be in none of the categories listed above.
        EXPECT_EQ(places, c.submenu.isEmpty() ? QStringList() : QStringList{c.submenu}) << c.name.toStdString();
    }
    // The loop above has asserted that the names used from here on are known, so the descriptions
    // are used without another null check.
    const ci::FilterDescription* controls = ci::Filter::attributesForFilterName("CIColorControls");
    EXPECT_EQ(controls->input("inputSaturation")->defaultValue.toNumber(), 1);
    EXPECT_EQ(controls->input("inputContrast")->defaultValue.toNumber(), 1);
    EXPECT_EQ(ci::Filter::attributesForFilterName("CIColorMonochrome")->input("inputColor")->type,
              "CIAttributeTypeOpaqueColor");
    EXPECT_EQ(ci::Filter::attributesForFilterName("CIColorPosterize")->input("inputLevels")->defaultValue.toNumber(), 6);
    EXPECT_EQ(ci::Filter::attributesForFilterName("CIDissolveTransition")->input("inputTime")->type,
              "CIAttributeTypeTime");
}

TEST(AdjustmentFilters, RowsOnEverySimdTarget)
{
    const FloatImage source = variedAlphaImage();
    const int count = source.width * source.height;
    // Some pixels with alpha above 1, a NaN, and values far past the range.
    std::vector<float> in = source.pixels;
    // Pixel 3 gets a red of 2 / 1.6 = 1.25 once unpremultiplied. The values are put in by hand
    // because the source image has alphas of at most 1 and finite colours only.
    in[4 * 3 + 3] = 1.6f, in[4 * 3 + 0] = 2.0f;
    in[4 * 9 + 1] = std::nanf("");
    in[4 * 11 + 2] = 1e9f;
    // The body runs once for each target with fresh output buffers, so results of one target
    // cannot hide a failure in the next.
    zvtest::forEachSimdTarget([&](const std::string& target) {
        std::vector<float> clamped(in.size()), posterized(in.size());
        std::vector<int> buckets(in.size());
        ci::clampColorsRow(in.data(), clamped.data(), count);
        ci::posterizeRow(in.data(), posterized.data(), count, 2.6f);
        // As the expectation below shows, a colour is multiplied by 16, rounded down and held
        // between 0 and 15. The output has four slots to a pixel.
        ci::histogramBucketsRow(in.data(), count, 16, 0, 15, buckets.data());
        for (int i = 0; i < count; ++i) {
            const float* p = &in[std::size_t(4 * i)];
            const double a = p[3];
            const double na = std::clamp(a, 0.0, 1.0);
            for (int c = 0; c < 4; ++c) {
                // At alpha 0 the colour counts as 0, so the rows must return 0 there and not the
                // result of a division by 0.
                const double v = a > 0 ? p[c] / a : 0.0;
                // Alpha is limited first and the limited colour is multiplied by the limited
                // alpha. Pixel 3 has 1.25 limited to 1, times alpha 1.6 limited to 1, so its red
                // is 1.
                const double clamp = c == 3 ? na : std::clamp(v, 0.0, 1.0) * na;
                // Only the NaN channel itself is passed over. The other channels of that pixel are
                // still compared, so a NaN must not spread to its neighbours, and its bucket is
                // checked further down.
                if (!std::isnan(p[c])) {
                    EXPECT_NEAR(clamped[std::size_t(4 * i + c)], clamp, 1e-6) << target << " clamp " << i << "." << c;
                    // Posterizing is compared only for alphas up to 1, and its alpha channel not
                    // at all.
                    if (c < 3 && a <= 1)
                        EXPECT_NEAR(posterized[std::size_t(4 * i + c)], std::min(1.0, std::floor(v * 2.6) / 1.6) * a, 1e-6)
                            << target << " posterize " << i << "." << c;
                }
                // In single precision, as the rows compute it.
                const float single = p[c] / p[3] * 16.0f;
                // NaN and alpha 0 are sorted out before the conversion, because turning a NaN into
                // an int is undefined. Clamping comes before the conversion too: 1e9 * 16 does not
                // fit an int, but clamped it is bucket 15. The alpha slot is expected to be 0.
                const int bucket = c == 3 || std::isnan(p[c]) || !(a > 0) ? 0 : int(std::clamp(std::floor(single), 0.0f, 15.0f));
                EXPECT_EQ(buckets[std::size_t(4 * i + c)], bucket) << target << " bucket " << i << "." << c;
            }
        }
    });
}

}  // namespace AdjustmentFiltersTest
