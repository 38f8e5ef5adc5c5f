// CISepiaTone, CIGammaAdjust, CIFalseColor, CIColorMap and CIRandomGenerator:
// each against a double-precision loop of its formula, their row routines on
// every SIMD target, and the properties the palettes rely on; the declaration
// blocks and tiled renders of these and of the halftone screens.

#include "ByteRenderCheck.h"
#include "ConvolutionTestImages.h"
#include "EngineTestSupport.h"

#include "ci/ColorEffectRows.h"
#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace ColourEffectsTest {

using zvtest::FloatImage;

namespace {

using Rgba = std::array<double, 4>;
// Unpremultiplied colour in, premultiplied colour out, as the formulas state them.
using Formula = std::function<Rgba(const Rgba& unpremultiplied)>;

// The weights add up to 1, so a grey of value g has luma g; the ramps in the tests below rely on
// that to place their lumas. Nothing is clamped here: colours outside 0 to 1 give lumas outside
// it, and the callers clamp.
double luma(const Rgba& c)
{
    return 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2];
}

// Works on its own copy and leaves alpha as it was. The formulas call it last, or on palette
// colours before mixing them, because renders hold premultiplied pixels.
Rgba premultiplied(Rgba c)
{
    for (int k = 0; k < 3; ++k)
        c[std::size_t(k)] *= c[3];
    return c;
}

// The input image is set after the filter has taken `values`, so a table entry needs to name just
// the parameters under test, and an empty map exercises the filter's defaults.
ci::Image filtered(const QString& name, const ci::Image& input, const ci::ValueMap& values = {})
{
    auto filter = ci::Filter::filterWithName(name, values);
    filter->setValue(input, "inputImage");
    return filter->outputImage();
}

// The worst difference between the filter's render of `source` and the formula at each pixel.
double worstAgainstFormula(const ci::Image& output, const FloatImage& source, const Formula& formula)
{
    // The render covers exactly the source's rectangle, and both images are then read with the
    // same absolute coordinates, so a source need not start at the origin.
    const FloatImage out = zvtest::renderPixels(output, source.x, source.y, source.width, source.height);
    double worst = 0;
    for (int y = source.y; y < source.y + source.height; ++y) {
        for (int x = source.x; x < source.x + source.width; ++x) {
            const float* p = source.at(x, y);
            // A transparent pixel has no unpremultiplied colour, and dividing by its alpha would
            // give NaN. It is expected to stay fully transparent, whatever the formula would say.
            Rgba expected{0, 0, 0, 0};
            if (p[3] > 0)
                expected = formula({p[0] / double(p[3]), p[1] / double(p[3]), p[2] / double(p[3]), p[3]});
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::fabs(out.at(x, y)[c] - expected[std::size_t(c)]));
        }
    }
    return worst;
}

// The matrix is applied to unpremultiplied colour, and intensity then moves each channel from its
// old value towards the toned one. Alpha passes through unchanged.
Rgba sepia(const Rgba& c, double intensity)
{
    const double m[3][3] = {{0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}};
    Rgba out = c;
    for (int r = 0; r < 3; ++r) {
        // The first two rows add up to more than 1, so bright colours need the clamp: white gives
        // 1.351, 1.203 and 0.937, which become 1, 1 and 0.937. Clamping comes before the mix, so
        // intensity 0 still returns the input untouched.
        const double s = std::clamp(m[r][0] * c[0] + m[r][1] * c[1] + m[r][2] * c[2], 0.0, 1.0);
        out[std::size_t(r)] = c[std::size_t(r)] + intensity * (s - c[std::size_t(r)]);
    }
    return premultiplied(out);
}

// Channels at or below zero become 0 without calling pow. That matters at both ends: pow(0, 0) is
// 1, which would turn black to white in the power 0 case, and a negative base with a fractional
// power is NaN.
Rgba gamma(const Rgba& c, double power)
{
    Rgba out = c;
    for (int k = 0; k < 3; ++k)
        out[std::size_t(k)] = c[std::size_t(k)] > 0 ? std::pow(c[std::size_t(k)], power) : 0.0;
    return premultiplied(out);
}

// The two colours arrive unpremultiplied and are premultiplied before they are mixed; mixing first
// would give other values whenever their alphas differ. The source's alpha then scales the mixed
// colour and its alpha alike.
Rgba falseColour(const Rgba& c, const Rgba& colour0, const Rgba& colour1)
{
    const double l = std::clamp(luma(c), 0.0, 1.0);
    const Rgba p0 = premultiplied(colour0), p1 = premultiplied(colour1);
    Rgba out;
    for (std::size_t k = 0; k < 4; ++k)
        out[k] = c[3] * (p0[k] + l * (p1[k] - p0[k]));
    return out;
}

// A grey ramp with a transparent pixel, a half-transparent row and colours
// past the luma's ends.
FloatImage rampImage()
{
    // Row 0 is opaque grey from 0 to 1 in steps of 1/8. Row 1 has alpha 0.5 and stands for the
    // unpremultiplied colours (g, 1 − g, 0.5). Row 2 cycles red, green and blue with periods 2, 3
    // and 4, so the channels vary independently.
    FloatImage image(0, 0, 9, 3);
    for (int x = 0; x < 9; ++x) {
        const float g = float(x) / 8;
        float* p = image.at(x, 0);
        p[0] = p[1] = p[2] = g, p[3] = 1;
        float* h = image.at(x, 1);
        h[0] = 0.5f * g, h[1] = 0.5f * (1 - g), h[2] = 0.25f, h[3] = 0.5f;
    }
    // Clears the mid-grey at x = 4. Colour has to go to zero along with alpha, or the pixel would
    // no longer be valid premultiplied data.
    image.at(4, 0)[3] = 0, image.at(4, 0)[0] = image.at(4, 0)[1] = image.at(4, 0)[2] = 0;
    for (int x = 0; x < 9; ++x) {
        float* p = image.at(x, 2);
        p[0] = float(x % 2), p[1] = float(x % 3) / 2, p[2] = float(x % 4) / 3, p[3] = 1;
    }
    return image;
}

// Four colours in the bottom row of a gradient placed at (10, 5); the row above must not matter.
FloatImage gradientImage()
{
    // The origin away from (0, 0) shows whether a filter looks the gradient up relative to its own
    // extent. The colours are premultiplied, so the second one is green at half opacity. The row
    // above is a flat 0.3, which would show in the results if it were sampled.
    FloatImage image(10, 5, 4, 2);
    const float colours[4][4] = {{1, 0, 0, 1}, {0, 0.5f, 0, 0.5f}, {0, 0, 1, 1}, {0.9f, 0.9f, 0.9f, 1}};
    for (int x = 0; x < 4; ++x) {
        std::copy_n(colours[x], 4, image.at(10 + x, 5));
        std::fill_n(image.at(10 + x, 6), 4, 0.3f);
    }
    return image;
}

// The luma picks a position between the centres of the first and last gradient pixels, and the two
// neighbours are mixed linearly while still premultiplied. Needs a gradient at least two pixels
// wide.
Rgba colourMap(const Rgba& c, const FloatImage& gradient)
{
    const double t = std::clamp(luma(c), 0.0, 1.0) * (gradient.width - 1);
    // Keeps i + 1 inside the gradient at the top end. With four pixels and luma 1, t is 3, i is
    // held at 2 and f becomes 1, which gives exactly the last pixel.
    const int i = std::min(int(t), gradient.width - 2);
    const double f = t - i;
    Rgba out;
    for (int k = 0; k < 4; ++k) {
        const double g0 = gradient.at(gradient.x + i, gradient.y)[k], g1 = gradient.at(gradient.x + i + 1, gradient.y)[k];
        out[std::size_t(k)] = c[3] * (g0 + f * (g1 - g0));
    }
    return out;
}

} // namespace

// Checks the row routines directly, without a filter or renderer between, against the plain
// versions in ci::reference. The colour rows may differ by 2e-6 from rounding; the noise has to
// match bit for bit.
TEST(ColourEffects, RowsMatchTheirReferenceOnEverySimdTarget)
{
    // A photo, then fine ramps down to nearly black and up to past the alpha.
    FloatImage source = zvtest::photoLikeImage(37, 3);
    // Alpha alternates between 1 and 0.5 from pixel to pixel. Red runs up to the alpha, green
    // stays below about 0.001, and blue reaches one and a half times the alpha: k = 999 gives
    // 0.4995 red and 0.74925 blue under an alpha of 0.5.
    for (int k = 0; k <= 1000; ++k) {
        const float v = float(k) / 1000, a = k % 2 ? 0.5f : 1.0f;
        for (const float channel : {v * a, 1e-6f * float(k) * a, 1.5f * v * a, a})
            source.pixels.push_back(channel);
    }
    // Pixels were appended without changing the image's width and height, so from here on the
    // source is one flat run of pixels, and its length has to come from the vector.
    const int count = int(source.pixels.size() / 4);
    const float colour0[4] = {0.3f, 0, 0, 1}, colour1[4] = {0.5f, 0.45f, 0.4f, 0.5f};
    // One signature for the three routines, with their parameters bound inside; the last argument
    // selects the reference version. The false colour entry captures its colours by reference, so
    // they must outlive the table.
    const std::vector<std::pair<const char*, std::function<void(const float*, float*, int, bool)>>> rows = {
        {"sepia", [](const float* in, float* out, int n, bool ref) {
             ref ? ci::reference::sepiaRow(in, out, n, 0.6f) : ci::sepiaRow(in, out, n, 0.6f);
         }},
        {"gamma", [](const float* in, float* out, int n, bool ref) {
             ref ? ci::reference::gammaRow(in, out, n, 2.2f) : ci::gammaRow(in, out, n, 2.2f);
         }},
        {"false colour", [&](const float* in, float* out, int n, bool ref) {
             ref ? ci::reference::falseColorRow(in, out, n, colour0, colour1)
                 : ci::falseColorRow(in, out, n, colour0, colour1);
         }},
    };
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const auto& [what, row] : rows) {
            std::vector<float> expected(source.pixels.size()), actual(source.pixels.size());
            row(source.pixels.data(), expected.data(), count, true);
            row(source.pixels.data(), actual.data(), count, false);
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(actual[i], expected[i], 2e-6) << what << " on " << target << " at " << i;
        }
        // Noise is integer hashing: the same bits on every target, for any start and length.
        for (const auto& [x, y, n] : {std::array{-3, -7, 1}, std::array{5, 2, 13}, std::array{2147483630, -2147483600, 40}}) {
            // The actual buffer starts at −1, so a pixel the routine fails to write shows up as a
            // difference.
            std::vector<float> expected(std::size_t(n) * 4), actual(std::size_t(n) * 4, -1.0f);
            ci::reference::randomRow(expected.data(), x, y, n);
            ci::randomRow(actual.data(), x, y, n);
            ASSERT_EQ(actual, expected) << "noise on " << target << " at " << x << "," << y;
        }
        // Several rows at once, wider than the run of columns hashed together, into a padded stride.
        const int width = 300, height = 3, stride = 4 * width + 8;
        std::vector<float> rows(std::size_t(stride) * height, -1.0f), expected(std::size_t(width) * 4);
        ci::randomRows(rows.data(), stride, -11, 4, width, height);
        for (int r = 0; r < height; ++r) {
            // Row r of the block must equal a single row generated at y = 4 + r, so rendering
            // several rows together cannot change the pattern.
            ci::reference::randomRow(expected.data(), -11, 4 + r, width);
            const auto begin = rows.begin() + std::ptrdiff_t(r) * stride;
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), begin)) << "noise rows on " << target << " row " << r;
            ASSERT_EQ(*(begin + 4 * width), -1.0f) << "noise rows on " << target << " wrote past row " << r;
        }
    });
}

// Runs whole filters through the renderer and compares them with the double-precision formulas
// above. The tolerance of 2e-5 is wider than the row test's 2e-6.
TEST(ColourEffects, FiltersMatchTheirFormulas)
{
    const FloatImage photo = zvtest::photoLikeImage(24, 18);
    const FloatImage ramp = rampImage();
    const FloatImage gradient = gradientImage();
    const Rgba colour0{0.2, 0.4, 0.6, 0.8}, colour1{1, 0.5, 0, 1};
    // `values` goes to the filter and `formula` states the same parameters for the reference, so
    // the two have to be edited together. The entry for sepia 1 passes no values and thereby
    // checks the default intensity as well.
    const struct {
        const char* what;
        QString name;
        ci::ValueMap values;
        Formula formula;
    } cases[] = {
        {"sepia 0.6", "CISepiaTone", {{"inputIntensity", 0.6}}, [](const Rgba& c) { return sepia(c, 0.6); }},
        {"sepia 1", "CISepiaTone", {}, [](const Rgba& c) { return sepia(c, 1); }},
        {"gamma 2.2", "CIGammaAdjust", {{"inputPower", 2.2}}, [](const Rgba& c) { return gamma(c, 2.2); }},
        {"gamma 0.4", "CIGammaAdjust", {{"inputPower", 0.4}}, [](const Rgba& c) { return gamma(c, 0.4); }},
        {"gamma 0", "CIGammaAdjust", {{"inputPower", 0.0}}, [](const Rgba& c) { return gamma(c, 0); }},
        {"false colour", "CIFalseColor",
         {{"inputColor0", ci::Color(0.2, 0.4, 0.6, 0.8)}, {"inputColor1", ci::Color(1, 0.5, 0, 1)}},
         [&](const Rgba& c) { return falseColour(c, colour0, colour1); }},
        {"colour map", "CIColorMap", {{"inputGradientImage", zvtest::engineImage(gradient)}},
         [&](const Rgba& c) { return colourMap(c, gradient); }},
    };
    for (const auto& c : cases) {
        for (const FloatImage* source : {&photo, &ramp}) {
            const ci::Image out = filtered(c.name, zvtest::engineImage(*source), c.values);
            // The output covers the input's extent and no more. For the colour map this also means
            // that the gradient's position at (10, 5) does not leak into the result.
            EXPECT_EQ(out.extent(), ci::Rect(0, 0, source->width, source->height)) << c.what;
            EXPECT_LT(worstAgainstFormula(out, *source, c.formula), 2e-5) << c.what;
        }
    }
}

TEST(ColourEffects, IdentitiesAndFixedPoints)
{
    // Neutral parameters must return the input exactly, with a difference of 0 and not merely a
    // small one. A path that multiplies, divides by alpha and multiplies back could miss that by a
    // rounding step.
    const FloatImage photo = zvtest::photoLikeImage(20, 12);
    const ci::Image input = zvtest::engineImage(photo);
    auto identical = [&](const ci::Image& out) { return zvtest::maximumDifference(
        zvtest::renderPixels(out, 0, 0, 20, 12), photo); };
    EXPECT_EQ(identical(filtered("CISepiaTone", input, {{"inputIntensity", 0.0}})), 0);
    EXPECT_EQ(identical(filtered("CIGammaAdjust", input, {{"inputPower", 1.0}})), 0);

    // Gamma keeps 0 and 1 and darkens mid-grey above power 1.
    const ci::Image greys = citest::makeImage(3, 1, [](int x, int) {
        // Three pixels of 0, 0.5 and 1, used for both the gamma and the false colour checks.
        const float g = x * 0.5f;
        return citest::Pixel{g, g, g, 1};
    });
    const auto raised = citest::renderFloats(filtered("CIGammaAdjust", greys, {{"inputPower", 2.0}}), {0, 0, 3, 1});
    EXPECT_EQ(raised.at(0, 0)[0], 0.0f);
    EXPECT_NEAR(raised.at(2, 0)[0], 1.0f, 1e-6);
    EXPECT_NEAR(raised.at(1, 0)[0], 0.25f, 1e-6);

    // False colour: black is colour0, white colour1, mid-grey halfway.
    const auto falsed = citest::renderFloats(filtered("CIFalseColor", greys,
        {{"inputColor0", ci::Color(1, 0, 0, 1)}, {"inputColor1", ci::Color(0, 0, 1, 0.5)}}), {0, 0, 3, 1});
    // Values are premultiplied: the second colour, blue at alpha 0.5, is (0, 0, 0.5, 0.5). Halfway
    // from (1, 0, 0, 1) to it lies (0.5, 0, 0.25, 0.75), the middle entry.
    const std::array<citest::Pixel, 3> expected = {
        citest::Pixel{1, 0, 0, 1}, citest::Pixel{0.5f, 0, 0.25f, 0.75f}, citest::Pixel{0, 0, 0.5f, 0.5f}};
    for (int x = 0; x < 3; ++x)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(falsed.at(x, 0)[c], expected[std::size_t(x)][c], 1e-6) << x << " " << c;
}

TEST(ColourEffects, ColourMapTakesTheGradientsBottomRow)
{
    const FloatImage gradient = gradientImage();
    // A ramp whose lumas fall on the four pixel centres, then past both ends.
    const ci::Image ramp = citest::makeImage(7, 1, [](int x, int) {
        // The first four greys are 0, 1/3, 2/3 and 1, which times 3 land on gradient pixels 0 to 3
        // with nothing to interpolate. Pixels 4 and 5 hold −0.5 and 1.5 to test the clamping, and
        // pixel 6 is transparent.
        const float g = x < 4 ? float(x) / 3 : (x == 4 ? -0.5f : (x == 5 ? 1.5f : 0.0f));
        return citest::Pixel{g, g, g, x == 6 ? 0.0f : 1.0f};
    });
    const auto out = citest::renderFloats(
        filtered("CIColorMap", ramp, {{"inputGradientImage", zvtest::engineImage(gradient)}}), {0, 0, 7, 1});
    // gradientX counts from the gradient's left edge, hence the 10 added to it, and y = 5 is its
    // bottom row.
    auto expectColour = [&](int x, int gradientX) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(out.at(x, 0)[std::size_t(c)], gradient.at(10 + gradientX, 5)[c], 1e-6) << x << " " << c;
    };
    for (int x = 0; x < 4; ++x)
        expectColour(x, x);
    expectColour(4, 0); // below black: the first colour
    expectColour(5, 3); // above white: the last
    EXPECT_EQ(out.at(6, 0), (citest::Pixel{0, 0, 0, 0}));

    // A one-pixel gradient colours everything alike; an infinite one changes nothing.
    const ci::Image single = citest::solidImage(1, 1, {0, 0.5f, 0, 0.5f});
    // The pixel read is the 2/3 grey at x = 2. This case is checked by hand because colourMap
    // above needs two gradient pixels to mix.
    EXPECT_EQ(citest::renderFloats(filtered("CIColorMap", ramp, {{"inputGradientImage", single}}), {2, 0, 1, 1}).at(0, 0),
              (citest::Pixel{0, 0.5f, 0, 0.5f}));
    const ci::Image infinite = ci::Image::imageWithColor(ci::Color(1, 0, 0));
    // Compares the images themselves rather than rendered pixels: the filter has to hand back an
    // image equal to its input. Without a gradient the result is a null image instead.
    EXPECT_EQ(filtered("CIColorMap", ramp, {{"inputGradientImage", infinite}}), ramp);
    EXPECT_TRUE(filtered("CIColorMap", ramp).isNull());
}

TEST(ColourEffects, CroppedInputsRenderAlikeInTilesAndStayPremultiplied) // the screens too
{
    const FloatImage photo = zvtest::photoLikeImage(30, 22);
    // The left and right edges fall at 3.5 and 24.5, in the middle of a pixel, so edge coverage
    // has to come out the same in each tile too. The crop also leaves empty margins inside the 30
    // by 22 render.
    const ci::Image cropped = zvtest::engineImage(photo).imageByCroppingToRect(ci::Rect(3.5, 2, 21, 17));
    const std::pair<QString, ci::ValueMap> cases[] = {
        {"CISepiaTone", {{"inputIntensity", 0.7}}},
        {"CIGammaAdjust", {{"inputPower", 0.6}}},
        {"CIFalseColor", {}},
        {"CIColorMap", {{"inputGradientImage", zvtest::engineImage(gradientImage())}}},
        {"CIDotScreen", {{"inputCenter", ci::Vector(4.5, 7)}, {"inputAngle", 0.4}, {"inputWidth", 5.0}}},
        {"CILineScreen", {{"inputCenter", ci::Vector(4.5, 7)}, {"inputAngle", 0.4}, {"inputWidth", 5.0}}},
        {"CIHatchedScreen", {{"inputCenter", ci::Vector(4.5, 7)}, {"inputAngle", 0.4}, {"inputWidth", 5.0}}},
        {"CICircularScreen", {{"inputCenter", ci::Vector(4.5, 7)}, {"inputWidth", 5.0}}},
        {"CICMYKHalftone", {{"inputCenter", ci::Vector(4.5, 7)}, {"inputAngle", 0.4}, {"inputWidth", 5.0}}},
    };
    for (const auto& [name, values] : cases) {
        const ci::Image out = filtered(name, cropped, values);
        const FloatImage whole = zvtest::renderPixels(out, 0, 0, 30, 22);
        // The first three tiles cover the render without overlap; the fourth crosses the seam at y
        // = 9. The comparison is exact, so a pixel's value must depend on its position in the
        // image and not on where the render began.
        for (const auto& [x, y, w, h] : {std::array{0, 0, 11, 9}, std::array{11, 0, 19, 9}, std::array{0, 9, 30, 13},
                                         std::array{7, 5, 3, 14}}) {
            const FloatImage tile = zvtest::renderPixels(out, x, y, w, h);
            for (int py = y; py < y + h; ++py)
                for (int px = x; px < x + w; ++px)
                    for (int c = 0; c < 4; ++c)
                        ASSERT_EQ(tile.at(px, py)[c], whole.at(px, py)[c]) << name.toStdString() << " " << px << "," << py;
        }
        // In premultiplied data no colour channel may exceed its alpha. The upper bound allows
        // 1e-6 for rounding, while the lower one allows nothing, so even a tiny negative value
        // fails.
        for (std::size_t i = 0; i < whole.pixels.size(); i += 4) {
            const float a = whole.pixels[i + 3];
            for (int c = 0; c < 3; ++c) {
                EXPECT_GE(whole.pixels[i + std::size_t(c)], 0.0f) << name.toStdString();
                EXPECT_LE(whole.pixels[i + std::size_t(c)], a + 1e-6f) << name.toStdString();
            }
        }
    }
}

TEST(ColourEffects, RandomGeneratorIsTheSameForAnyTilingAndUncorrelated)
{
    const ci::Image noise = ci::Filter::filterWithName("CIRandomGenerator")->outputImage();
    EXPECT_TRUE(noise.isInfinite());
    // The same pixels rendered whole, in tiles in another order, and at negative coordinates.
    const FloatImage whole = zvtest::renderPixels(noise, -20, -7, 48, 40);
    // The tiles take the far corner of the whole render, then its first corner, then a block
    // across the origin, where a coordinate truncated towards zero instead of rounded down would
    // repeat itself.
    for (const auto& [x, y, w, h] : {std::array{8, 13, 20, 20}, std::array{-20, -7, 5, 3}, std::array{-1, -1, 2, 2}}) {
        const FloatImage tile = zvtest::renderPixels(noise, x, y, w, h);
        for (int py = y; py < y + h; ++py)
            for (int px = x; px < x + w; ++px)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(tile.at(px, py)[c], whole.at(px, py)[c]) << px << "," << py;
    }

    const int side = 256;
    const FloatImage big = zvtest::renderPixels(noise, 0, 0, side, side);
    const std::size_t n = std::size_t(side) * side;
    // Unpremultiplied channels, and the red of the right-hand neighbour.
    std::vector<std::array<double, 5>> values(n);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float* p = big.at(x, y);
            // The division by alpha below needs it above zero. These are ASSERTs so that the test
            // stops before it fills the statistics with infinities or NaN.
            ASSERT_GT(p[3], 0.0f);
            ASSERT_LT(p[3], 1.0f);
            for (int c = 0; c < 3; ++c)
                ASSERT_LE(p[c], p[3]);
            // The last column takes column 0 of its own row as neighbour, so the lookup stays
            // inside the render and each pixel contributes a pair.
            const float* right = big.at((x + 1) % side, y);
            values[std::size_t(y) * side + std::size_t(x)] = {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3], right[0] / right[3]};
        }
    }
    std::array<double, 5> mean{};
    for (const auto& v : values)
        for (std::size_t c = 0; c < 5; ++c)
            mean[c] += v[c] / double(n);
    // The fifth column is left out because, with the wrap-around, it holds the same red values in
    // another order. For even noise the mean of 65536 samples strays by about 0.001, well inside
    // 0.01, and since the noise is fixed the outcome does not change from run to run.
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(mean[c], 0.5, 0.01) << c;
    // Pearson's coefficient: the covariance divided by the root of both variances. The factors of
    // 1/n cancel, so plain sums are enough.
    auto correlation = [&](std::size_t a, std::size_t b) {
        double sab = 0, saa = 0, sbb = 0;
        for (const auto& v : values) {
            sab += (v[a] - mean[a]) * (v[b] - mean[b]);
            saa += (v[a] - mean[a]) * (v[a] - mean[a]);
            sbb += (v[b] - mean[b]) * (v[b] - mean[b]);
        }
        return sab / std::sqrt(saa * sbb);
    };
    // Covers the ten pairs among the four channels and the neighbour's red. Unrelated samples of
    // this size typically give about 1/256, or 0.004, so 0.02 leaves room for chance but not for a
    // visible pattern.
    for (std::size_t a = 0; a < 4; ++a)
        for (std::size_t b = a + 1; b < 5; ++b)
            EXPECT_LT(std::fabs(correlation(a, b)), 0.02) << a << " with " << b;
}

// Noise rendered to 8-bit memory makes its bytes itself: those of the float
// render, at negative and odd coordinates, on every SIMD target, and in a
// render large enough that its stores bypass the caches.
TEST(ColourEffects, RandomGeneratorBytesMatchTheFloatRender)
{
    const ci::Image noise = ci::Filter::filterWithName("CIRandomGenerator")->outputImage();
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const auto& [bounds, format] : {std::pair{ci::Rect(-300, -7, 523, 5), ci::PixelFormat::BGRA8},
                                             std::pair{ci::Rect(13, 2, 3, 2), ci::PixelFormat::ARGB8},
                                             std::pair{ci::Rect(0, 0, 40, 70), ci::PixelFormat::RGBA8}}) {
            // Confirms first that the direct path to bytes is really taken. Without this, a
            // fallback through floats would match the float render trivially and the byte code
            // would go untested.
            EXPECT_TRUE(zvtest::rendersStraightToBytes(noise, bounds, format)) << target;
            zvtest::expectFloatRenderBytes(noise, bounds, format, target);
        }
    });
    // Eight megabytes of output at four bytes a pixel. It runs once, outside the loop over SIMD
    // targets, with an odd negative left edge.
    zvtest::expectFloatRenderBytes(noise, ci::Rect(-1, 3, 2048, 1024), ci::PixelFormat::BGRA8, "large");
}

TEST(ColourEffects, DeclareCoreImageAttributes)
{
    struct Number {
        QString key;
        QString type;
        double defaultValue, minimum, maximum;
    };
    const double pi = std::numbers::pi;
    // Shared by the screens and also indexed below: 0 is the angle, 1 the width and 2 the
    // sharpness, so the order matters. The circular screen takes no angle, and the CMYK halftone
    // replaces the width with its own range of −2 to 100.
    const std::vector<Number> screen = {{"inputAngle", "CIAttributeTypeAngle", 0, -pi, pi},
                                        {"inputWidth", "CIAttributeTypeDistance", 6, 1, 50},
                                        {"inputSharpness", "CIAttributeTypeScalar", 0.7, 0, 1}};
    const struct {
        QString name;
        QString displayName;
        QString category;
        QStringList keys; // after "inputImage"
        std::vector<Number> numbers;
    } cases[] = {
        {"CISepiaTone", "Sepia Tone", "CICategoryColorEffect", {"inputIntensity"},
         {{"inputIntensity", "CIAttributeTypeScalar", 1, 0, 1}}},
        {"CIColorMap", "Color Map", "CICategoryColorEffect", {"inputGradientImage"}, {}},
        {"CIGammaAdjust", "Gamma Adjust", "CICategoryColorAdjustment", {"inputPower"},
         {{"inputPower", "CIAttributeTypeScalar", 1, 0, 4}}},
        {"CIFalseColor", "False Color", "CICategoryColorEffect", {"inputColor0", "inputColor1"}, {}},
        {"CIRandomGenerator", "Random Generator", "CICategoryGenerator", {}, {}},
        {"CICircularScreen", "Circular Screen", "CICategoryHalftoneEffect",
         {"inputCenter", "inputWidth", "inputSharpness"}, {screen[1], screen[2]}},
        {"CIDotScreen", "Dot Screen", "CICategoryHalftoneEffect",
         {"inputCenter", "inputAngle", "inputWidth", "inputSharpness"}, screen},
        {"CIHatchedScreen", "Hatched Screen", "CICategoryHalftoneEffect",
         {"inputCenter", "inputAngle", "inputWidth", "inputSharpness"}, screen},
        {"CILineScreen", "Line Screen", "CICategoryHalftoneEffect",
         {"inputCenter", "inputAngle", "inputWidth", "inputSharpness"}, screen},
        {"CICMYKHalftone", "CMYK Halftone", "CICategoryHalftoneEffect",
         {"inputCenter", "inputAngle", "inputWidth", "inputSharpness", "inputGCR", "inputUCR"},
         {screen[0], {"inputWidth", "CIAttributeTypeDistance", 6, -2, 100}, screen[2],
          {"inputGCR", "CIAttributeTypeScalar", 1, 0, 1}, {"inputUCR", "CIAttributeTypeScalar", 0.5, 0, 1}}},
    };
    for (const auto& c : cases) {
        const ci::FilterDescription* d = ci::Filter::attributesForFilterName(c.name);
        // An ASSERT, because the description is dereferenced right after; the same goes for each
        // input looked up below.
        ASSERT_NE(d, nullptr) << c.name.toStdString();
        EXPECT_EQ(d->displayName, c.displayName);
        EXPECT_TRUE(d->categories.contains(c.category)) << c.name.toStdString();
        EXPECT_TRUE(d->categories.contains("CICategoryBuiltIn")) << c.name.toStdString();
        EXPECT_TRUE(ci::Filter::filterNamesInCategory(c.category).contains(c.name));
        QStringList keys;
        for (const ci::InputDescription& input : d->inputs)
            keys << input.key;
        // Compares the lists in order, so a reordered declaration fails as well. The random
        // generator is the exception that takes no input image.
        EXPECT_EQ(keys, c.name == "CIRandomGenerator" ? c.keys : QStringList("inputImage") + c.keys);
        for (const Number& n : c.numbers) {
            const ci::InputDescription* input = d->input(n.key);
            ASSERT_NE(input, nullptr) << n.key.toStdString();
            EXPECT_EQ(input->type, n.type) << c.name.toStdString() << " " << n.key.toStdString();
            EXPECT_DOUBLE_EQ(input->defaultValue.toNumber(), n.defaultValue) << c.name.toStdString() << " " << n.key.toStdString();
            EXPECT_DOUBLE_EQ(input->minimum.toNumber(), n.minimum) << c.name.toStdString() << " " << n.key.toStdString();
            EXPECT_DOUBLE_EQ(input->maximum.toNumber(), n.maximum) << c.name.toStdString() << " " << n.key.toStdString();
        }
        // The centre is a vector, which the Number entries cannot hold, so its default is checked
        // apart from them. The gradient and the two colours follow below for the same reason.
        if (keys.contains("inputCenter")) {
            EXPECT_EQ(d->input("inputCenter")->defaultValue.toVector(), ci::Vector(150, 150));
        }
    }
    const ci::FilterDescription* colourMap = ci::Filter::attributesForFilterName("CIColorMap");
    EXPECT_EQ(colourMap->input("inputGradientImage")->type, "CIAttributeTypeGradient");
    EXPECT_TRUE(colourMap->input("inputGradientImage")->required);
    const ci::FilterDescription* falseColour = ci::Filter::attributesForFilterName("CIFalseColor");
    EXPECT_EQ(falseColour->input("inputColor0")->defaultValue.toColor(), ci::Color(0.3, 0, 0, 1));
    EXPECT_EQ(falseColour->input("inputColor1")->defaultValue.toColor(), ci::Color(1, 0.9, 0.8, 1));
}

}  // namespace ColourEffectsTest
