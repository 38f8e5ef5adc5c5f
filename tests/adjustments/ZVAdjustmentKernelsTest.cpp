// The brightness-and-contrast and threshold filters against double-precision
// references worked out on unpremultiplied 8-bit colour: identity at the
// defaults, the contrast curve's values, the threshold's edge, alpha kept,
// transparent pixels left transparent; the levels filter against the tone map
// worked out in double precision from the three points; their registration;
// and the vector rows against the plain ones.
#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVImageGroupFiltersManager.h"
#include "adjustments/ZVLevelsFilter.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "support/SimdTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace ZVAdjustmentKernelsTest {

namespace {

using Pixel = std::array<int, 4>; // R, G, B, A, unpremultiplied 8-bit

// Each test feeds pixels through run(), which looks a filter up by its registered name and renders
// it, then compares the answer with a formula worked out in double. run() rounds its input to
// premultiplied bytes, so a formula has to start from stored() instead of the listed 8-bit value,
// or the rounding would count as a filter error.
class AdjustmentKernelsTest : public testing::Test {
protected:
    // Runs before each test, so the registration is repeated within one process and has to bear
    // that.
    void SetUp() override { registerAdjustmentsFilters(); }

    // The pixels premultiplied in a one-row image, run through the filter,
    // and answered unpremultiplied in double precision.
    static std::vector<std::array<double, 4>> run(const char* name, const ci::ValueMap& values,
                                                  const std::vector<Pixel>& pixels)
    {
        const int width = int(pixels.size());
        // Declared ahead of the image and alive until the function returns, so the bytes are still
        // there when the render further down runs.
        std::vector<std::uint8_t> in(std::size_t(width) * 4);
        for (int i = 0; i < width; ++i) {
            const Pixel& p = pixels[std::size_t(i)];
            // Premultiplies and rounds to whole bytes: 200 at alpha 128 becomes 200·128/255 =
            // 100.39, stored as 100.
            for (int c = 0; c < 3; ++c)
                in[std::size_t(4 * i + c)] = std::uint8_t(std::lround(p[c] * p[3] / 255.0));
            in[std::size_t(4 * i + 3)] = std::uint8_t(p[3]);
        }
        const ci::Image image = ci::Image::imageWithBitmap(in.data(), width * 4, width, 1, ci::PixelFormat::RGBA8);
        ci::ValueMap inputs = values;
        inputs["inputImage"] = image;
        const auto filter = ci::Filter::filterWithName(name, inputs);
        // EXPECT and not ASSERT, because ASSERT needs a void function. On a failure the null image
        // skips the render and `out` keeps its zeros, so callers still get one entry per pixel to
        // index.
        EXPECT_TRUE(filter);
        const ci::Image output = filter ? filter->outputImage() : ci::Image();
        EXPECT_FALSE(output.isNull());
        std::vector<float> out(std::size_t(width) * 4);
        // A row is width * 16 bytes, four floats a pixel. Float output matters: the levels tests
        // read values below 0, which bytes could not hold.
        if (!output.isNull())
            ci::Context().render(output, out.data(), width * 16, ci::Rect(0, 0, width, 1), ci::PixelFormat::RGBAf);
        std::vector<std::array<double, 4>> result;
        for (int i = 0; i < width; ++i) {
            const double a = out[std::size_t(4 * i + 3)];
            std::array<double, 4> p{0, 0, 0, a};
            // Divides the alpha back out. At alpha 0 the raw colour is passed on, which avoids a
            // division by zero and lets the tests see any colour left in a transparent pixel.
            for (int c = 0; c < 3; ++c)
                p[std::size_t(c)] = a > 0 ? out[std::size_t(4 * i + c)] / a : out[std::size_t(4 * i + c)];
            result.push_back(p);
        }
        return result;
    }

    // The colour the input pixel holds once premultiplied to bytes.
    static double stored(const Pixel& p, int c)
    {
        // The byte rounding is coarse at low alpha: 128 at alpha 3 gives 1.51, stored as 2, and
        // 2/3 = 0.667 where 128/255 would be 0.502.
        return p[3] == 0 ? 0.0 : std::lround(p[c] * p[3] / 255.0) / double(p[3]);
    }
};

// Covers opaque extremes and mixed colours, three translucent alphas down to 3, one fully
// transparent pixel and a plain grey.
const std::vector<Pixel> kPixels{{0, 0, 0, 255},     {255, 255, 255, 255}, {128, 64, 200, 255}, {10, 250, 127, 255},
                                 {200, 100, 50, 128}, {90, 180, 30, 51},    {255, 0, 128, 3},    {0, 0, 0, 0},
                                 {77, 77, 77, 255}};

TEST_F(AdjustmentKernelsTest, BrightnessAndContrastMatchTheFormulaKeepAlphaAndLeaveTransparencyAlone)
{
    // The first case is the identity. {-1, 1} takes every tone to 0 or below, and {1, 4} works out
    // as 4x − 0.5, which clamps to white from x = 0.375 up, so both ends of the clamp are
    // exercised.
    const struct {
        double brightness, contrast;
    } cases[] = {{0, 1}, {0.2, 2.5}, {-0.35, 0.25}, {1, 4}, {-1, 1}, {0.05, 0.7}};
    for (const auto& c : cases) {
        const auto out = run("ZVBrightnessAndContrastFilter",
                             {{"inputBrightness", c.brightness}, {"inputContrast", c.contrast}}, kPixels);
        for (std::size_t i = 0; i < kPixels.size(); ++i) {
            const Pixel& p = kPixels[i];
            EXPECT_NEAR(out[i][3], p[3] / 255.0, 1e-6) << "alpha kept, pixel " << i;
            // Compared exactly, and then skipped: the tolerance below divides by alpha and would
            // be infinite here, letting any colour pass.
            if (p[3] == 0) {
                EXPECT_EQ(out[i], (std::array<double, 4>{0, 0, 0, 0})) << "transparent stays transparent";
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const double x = stored(p, k);
                // Contrast pivots about 0.5 and brightness is added after it, so it is not scaled.
                // With 0.2 and 2.5, x = 128/255 gives 0.0049 + 0.5 + 0.2 = 0.705. The clamp
                // applies to unpremultiplied colour.
                const double expected = std::clamp((x - 0.5) * c.contrast + 0.5 + c.brightness, 0.0, 1.0);
                // A low alpha magnifies the float rounding of the premultiplied result.
                EXPECT_NEAR(out[i][std::size_t(k)], expected, 2e-5 * 255.0 / p[3])
                    << "b " << c.brightness << " c " << c.contrast << " pixel " << i << " channel " << k;
            }
        }
    }
}

TEST_F(AdjustmentKernelsTest, TheDefaultSlidersAreTheIdentityAndTheContrastCurveMeetsAtOne)
{
    // The points lie on two straight pieces that join at slider 100: 0.25 + 50·0.0075 = 0.625
    // below it, and 1 + 50·0.03 = 2.5 above it.
    const struct {
        float slider, contrast;
    } curve[] = {{0, 0.25f}, {100, 1}, {150, 2.5f}, {200, 4}, {50, 0.625f}};
    for (const auto& c : curve)
        EXPECT_FLOAT_EQ(ZVImageGroupFiltersManager::brightcon_contrastFilterValueFromSliderValue(c.slider), c.contrast)
            << c.slider;
    // EXPECT_FLOAT_EQ lets a few units in the last place through. The neutral slider has to give 1
    // to the bit, or the default would scale the colours slightly.
    EXPECT_EQ(ZVImageGroupFiltersManager::brightcon_contrastFilterValueFromSliderValue(100), 1.0f) << "exactly";

    const auto out = run("ZVBrightnessAndContrastFilter", {{"inputBrightness", 0.0}, {"inputContrast", 1.0}}, kPixels);
    for (std::size_t i = 0; i < kPixels.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[i][std::size_t(k)], stored(kPixels[i], k), 1e-6) << i;
}

TEST_F(AdjustmentKernelsTest, ThresholdWhitensFromTheLumaOnKeepingAlpha)
{
    // The luma of an 8-bit colour times 255000 is 299 R + 587 G + 114 B.
    const auto reaches = [](const Pixel& p, int level) { return 299 * p[0] + 587 * p[1] + 114 * p[2] >= 1000 * level; };
    // Several entries sit right at an edge in the integer luma: {1, 1, 1} gives exactly 1000 and
    // reaches level 1, {0, 2, 0} gives 1174 and does too, while {0, 0, 3} gives 342 and does not.
    // {128, 128, 128} is exactly level 128.
    std::vector<Pixel> pixels{{128, 128, 128, 255}, {127, 127, 127, 255}, {0, 0, 0, 255},  {0, 0, 3, 255},
                              {0, 2, 0, 255},       {1, 1, 1, 255},       {0, 0, 1, 255},  {255, 0, 0, 255},
                              {0, 218, 0, 255},     {0, 217, 0, 255},     {10, 250, 127, 255}, {0, 0, 0, 0}};
    // Luma exactly at the threshold and one step of the grid below it.
    pixels.push_back({100, 100, 200, 255}); // 299·100 + 587·100 + 114·200 = 111400
    // 299 less than its neighbour, 111101, which is still above 111000, so both are white at level
    // 111 and both black at 128.
    pixels.push_back({99, 100, 200, 255});
    // Level 255 asks for full white, which no pixel in the list has, so all are expected black
    // there.
    for (const int level : {128, 1, 255, 111}) {
        const auto out = run("ZVTresholdFilter", {{"threshold", level / 255.0}}, pixels);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Pixel& p = pixels[i];
            EXPECT_NEAR(out[i][3], p[3] / 255.0, 1e-6);
            // Integer arithmetic decides the expected side, so a tie is a true tie and the
            // filter's float comparison must land on the white side of it.
            const double expected = p[3] == 0 ? 0.0 : reaches(p, level) ? 1.0 : 0.0;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(out[i][std::size_t(k)], expected, 1e-6) << "level " << level << " pixel " << i;
        }
    }
    // 111400 / 1000 is between 111 and 112: the pair straddles no level but 111's edge.
    const auto at = run("ZVTresholdFilter", {{"threshold", 111.4 / 255.0}}, {{100, 100, 200, 255}, {99, 100, 200, 255}});
    // Exact comparison: the threshold is this pixel's own luma, 111.4 on the byte scale, against
    // 111.101 for its neighbour.
    EXPECT_EQ(at[0][0], 1.0) << "luma exactly at the threshold is white";
    EXPECT_EQ(at[1][0], 0.0) << "just below it is black";

    // Translucent pixels go by their own colour, not the premultiplied one.
    const auto translucent = run("ZVTresholdFilter", {{"threshold", 0.5}}, {{220, 220, 220, 40}, {60, 60, 60, 200}});
    // 220 at alpha 40 is stored as 35. Its own colour is 35/40 = 0.875, above the threshold,
    // whereas the premultiplied 35/255 = 0.137 would have come out black.
    EXPECT_NEAR(translucent[0][0], 1.0, 1e-6);
    EXPECT_NEAR(translucent[0][3], 40 / 255.0, 1e-6);
    EXPECT_NEAR(translucent[1][0], 0.0, 1e-6);
}

// The levels tone map of one component on the 0 to 1 scale, all in double.
double levelsReference(double p, double b, double g, double w)
{
    // The straight part takes b to 0 and w to 1 and runs on past both without a clamp. The
    // divisions here and in the bump need b < g < w.
    double result = (p - b) / (w - b);
    // A smooth hill of height `weight` at `centre` that falls to 0 at b and at w.
    const auto bump = [&](double centre, double weight) {
        double u = p - centre;
        // Scales the distance so that u is 0 at the centre and −1 at either end, negative on both
        // sides. The hill is then 1 at u = 0, 1 − 2·0.25 = 0.5 at u = −0.5 and 0 at u = −1, and it
        // stays 0 beyond.
        u *= u < 0 ? 1 / (centre - b) : -1 / (w - centre);
        return u + 1 < 0 ? 0.0 : (1 - (3 + 2 * u) * u * u) * weight;
    };
    // With b = 0 and w = 1 this lifts or lowers grey to the middle: g = 0.25 gives 0.25 + (0.5 −
    // 0.25) = 0.5.
    result += bump(g, (w + b) / 2 - g);
    // Both have weight 0 and add nothing; they stand for the dark and light vectors, which
    // levelsVectors also gives weight 0.
    result += bump((b + g) / 2, 0) + bump((g + w) / 2, 0);
    return result;
}

TEST_F(AdjustmentKernelsTest, LevelsFollowsTheToneMapOfItsThreePointsOverARampKeepingAlpha)
{
    // Since 37 is odd, v * 37 modulo 256 takes each byte value once, so all three channels cover
    // the full range, in different orders.
    std::vector<Pixel> ramp;
    for (int v = 0; v < 256; ++v)
        ramp.push_back({v, 255 - v, (v * 37) % 256, 255});
    ramp.push_back({200, 30, 120, 90});
    ramp.push_back({0, 0, 0, 0});
    // Grey at 90 gives a positive midtone weight and at 200 a negative one. The narrow {120, 140,
    // 160} has weight 0 and a steep slope, running from −3 at tone 0 to 3.375 at tone 255, far
    // outside 0 to 1.
    const struct {
        double b, g, w; // 0 to 255
    } cases[] = {{20, 100, 230}, {50, 128, 255}, {0, 90, 255}, {0, 200, 255}, {0, 128, 255}, {120, 140, 160}};
    for (const auto& c : cases) {
        const double b = c.b / 255, g = c.g / 255, w = c.w / 255;
        const auto out = run("ZVLevelsFilter", levelsVectors(b, g, w).inputs(), ramp);
        for (std::size_t i = 0; i < ramp.size(); ++i) {
            const Pixel& p = ramp[i];
            EXPECT_NEAR(out[i][3], p[3] / 255.0, 1e-6) << "alpha kept";
            if (p[3] == 0) {
                EXPECT_EQ(out[i], (std::array<double, 4>{0, 0, 0, 0})) << "transparent stays transparent";
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const double x = stored(p, k);
                EXPECT_NEAR(out[i][std::size_t(k)], levelsReference(x, b, g, w), 3e-5 * 255.0 / p[3])
                    << c.b << " " << c.g << " " << c.w << " pixel " << i << " channel " << k;
            }
        }
        // Unclamped, as the chain's clamp follows: below black is negative.
        if (c.b > 0)
            EXPECT_LT(out[0][0], 0.0) << c.b;
    }
}

TEST_F(AdjustmentKernelsTest, LevelsBlackAtFiftyBlackensEveryToneUpToItAndGreyAloneKeepsTheEnds)
{
    // An opaque grey ramp, so the index into a result is the input tone itself.
    std::vector<Pixel> ramp;
    for (int v = 0; v < 256; ++v)
        ramp.push_back({v, v, v, 255});
    // Tone 50 comes out at 0, as the straight part and the bump both vanish there, and darker
    // tones go negative. 0.5/255 is the largest value that can still round to byte 0; tone 51
    // gives about 1.26/255.
    const auto black = run("ZVLevelsFilter", levelsVectors(50 / 255.0, 128 / 255.0, 1).inputs(), ramp);
    for (int v = 0; v <= 50; ++v)
        EXPECT_LE(black[std::size_t(v)][0], 0.5 / 255) << v << " reaches 0 once clamped to bytes";
    EXPECT_GT(black[51][0], 0.5 / 255);
    // With black at 0 and white at 1 the midtone bump is 0 at both ends, so the ends hold wherever
    // grey is put.
    for (const double g : {20.0, 64.0, 200.0, 240.0}) {
        const auto grey = run("ZVLevelsFilter", levelsVectors(0, g / 255, 1).inputs(), ramp);
        EXPECT_NEAR(grey[0][0], 0.0, 1e-6) << g;
        EXPECT_NEAR(grey[255][0], 1.0, 1e-6) << g;
    }
    // The opening's points are not quite the identity: the middle darkens
    // by the midtone weight 1/2 − 128/255 = −1/510, less than one level.
    const auto opening = run("ZVLevelsFilter", levelsVectors(0, 128 / 255.0, 1).inputs(), ramp);
    EXPECT_NEAR(opening[128][0] - 128 / 255.0, -1 / 510.0, 1e-6);
    // Other tones lose a smaller share of the same half level, so none is brightened and none
    // falls as far as the tone below it.
    for (int v = 0; v < 256; ++v) {
        EXPECT_LE(opening[std::size_t(v)][0], v / 255.0 + 1e-6) << v;
        EXPECT_GT(opening[std::size_t(v)][0], (v - 1) / 255.0) << v;
    }
}

TEST_F(AdjustmentKernelsTest, LevelsVectorsAreWorkedInDoubleAndStoredAsFloats)
{
    const double b = 20 / 255.0, g = 100 / 255.0, w = 230 / 255.0;
    const LevelsVectors v = levelsVectors(b, g, w);
    // The dark and light centres lie halfway from grey to black and from grey to white.
    const double d = (b + g) / 2, l = (g + w) / 2;
    // Offset and slope of the straight part, here −20/210 and 255/210. The exact comparisons in
    // this test hold if each number is rounded to float once, at the end; working in float along
    // the way could change the last bit.
    const std::array<float, 2> linear{float(-b / (w - b)), float(1 / (w - b))};
    EXPECT_EQ(v.linear, linear);
    // In order: the centre, the factor for tones below it, the negative factor for tones above it,
    // and the weight, the same terms as the bump in levelsReference. Here the weight is (125 −
    // 100)/255.
    EXPECT_EQ(v.midtone, (std::array<float, 4>{float(g), float(1 / (g - b)), float(-1 / (w - g)), float((w + b) / 2 - g)}));
    EXPECT_EQ(v.dark, (std::array<float, 4>{float(d), float(1 / (d - b)), float(-1 / (w - d)), 0.0f}));
    EXPECT_EQ(v.light, (std::array<float, 4>{float(l), float(1 / (l - b)), float(-1 / (w - l)), 0.0f}));
    const ci::ValueMap inputs = v.inputs();
    EXPECT_EQ(inputs.at("midtone").toVector().count(), 4);
    EXPECT_EQ(inputs.at("linear").toVector().valueAtIndex(1), double(linear[1]));
}

TEST_F(AdjustmentKernelsTest, TheFiltersAnswerNoImageWithoutTheirNumbersAndDeclareNoDefaults)
{
    // The array is a temporary that dies with this statement, so the image must hold its own copy
    // of the bytes.
    const ci::Image image = ci::Image::imageWithBitmapCopy(std::array<std::uint8_t, 4>{1, 2, 3, 255}.data(), 4, 1, 1,
                                                           ci::PixelFormat::RGBA8);
    const struct {
        const char* name;
        const char* displayName;
        QStringList keys;
    } filters[] = {{"ZVBrightnessAndContrastFilter", "ZVBrightnessAndContrastFilter",
                    {"inputImage", "inputBrightness", "inputContrast"}},
                   {"ZVTresholdFilter", "Custom Thresh Filter", {"threshold", "inputImage"}}};
    for (const auto& f : filters) {
        const ci::FilterDescription* attributes = ci::Filter::attributesForFilterName(f.name);
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->displayName, f.displayName);
        EXPECT_EQ(attributes->categories, adjustmentsFilterCategories());
        QStringList keys;
        for (const ci::InputDescription& input : attributes->inputs)
            keys << input.key;
        EXPECT_EQ(keys, f.keys) << "in the declared order";

        const auto filter = ci::Filter::filterWithName(f.name);
        ASSERT_TRUE(filter);
        // Called so that any declared default would be filled in; the output must still be null
        // with the image alone set.
        filter->setDefaults();
        filter->setValue(image, QStringLiteral("inputImage"));
        EXPECT_TRUE(filter->outputImage().isNull()) << f.name << " without numbers";
        // Each number is checked for null before it is set. The non-null output afterwards shows
        // that the earlier null came from the numbers and not from the image.
        for (const QString& key : f.keys) {
            if (key != QLatin1String("inputImage")) {
                EXPECT_TRUE(filter->valueForKey(key).isNull()) << "no default for " << key.toStdString();
                filter->setValue(0.5, key);
            }
        }
        EXPECT_FALSE(filter->outputImage().isNull()) << f.name;
    }

    const ci::FilterDescription* levels = ci::Filter::attributesForFilterName("ZVLevelsFilter");
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->displayName, "Custom Levels Filter");
    EXPECT_EQ(levels->categories, adjustmentsFilterCategories());
    ci::ValueMap inputs = levelsVectors(0.1, 0.5, 0.9).inputs();
    // Every vector is required, even one whose weight is 0.
    inputs.erase("light");
    inputs["inputImage"] = image;
    EXPECT_TRUE(ci::Filter::filterWithName("ZVLevelsFilter", inputs)->outputImage().isNull()) << "a vector missing";
}

TEST_F(AdjustmentKernelsTest, TheVectorRowsMatchThePlainOnesAtEveryLengthOnEveryTarget)
{
    // A fixed seed repeats the same sequence on each run. The generator carries on from one target
    // to the next, so each target sees fresh pixels.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The palette's points, and vectors whose dark and light bumps weigh too.
    LevelsVectors weighted = levelsVectors(20 / 255.0, 100 / 255.0, 230 / 255.0);
    // Element 3 is the weight. At 0 it would hide a difference in how the two kernels work these
    // bumps out.
    weighted.dark[3] = 0.3f;
    weighted.light[3] = -0.2f;
    const LevelsVectors levels[] = {levelsVectors(20 / 255.0, 100 / 255.0, 230 / 255.0), weighted};
    zvtest::forEachSimdTarget([&](const std::string&) {
        // The lengths include whole blocks and leftovers: 17 leaves one pixel over after blocks of
        // 2, 4, 8 or 16.
        for (const int count : {1, 2, 3, 5, 8, 17, 64}) {
            std::vector<float> in(std::size_t(count) * 4);
            for (int i = 0; i < count; ++i) {
                // Pixels 0, 5, 10 and so on are transparent, to exercise the division by alpha.
                // Colours are scaled by alpha so that none exceeds it, as premultiplied input
                // requires.
                const float a = i % 5 == 0 ? 0.0f : unit(random);
                for (int c = 0; c < 3; ++c)
                    in[std::size_t(4 * i + c)] = unit(random) * a;
                in[std::size_t(4 * i + 3)] = a;
            }
            std::vector<float> vector(in.size()), plain(in.size());
            adjustments::brightnessContrastRow(in.data(), vector.data(), count, 0.3f, 2.5f);
            adjustments::reference::brightnessContrastRow(in.data(), plain.data(), count, 0.3f, 2.5f);
            for (std::size_t k = 0; k < in.size(); ++k)
                EXPECT_NEAR(vector[k], plain[k], 1e-6f) << count << " " << k;
            adjustments::thresholdRow(in.data(), vector.data(), count, 0.45f);
            adjustments::reference::thresholdRow(in.data(), plain.data(), count, 0.45f);
            // No tolerance here: a pixel is either black or white, so a difference would be a
            // flipped decision and not rounding. The other two kernels may round differently in
            // the last bits.
            EXPECT_EQ(vector, plain) << count;
            for (const LevelsVectors& v : levels) {
                adjustments::levelsRow(in.data(), vector.data(), count, v);
                adjustments::reference::levelsRow(in.data(), plain.data(), count, v);
                for (std::size_t k = 0; k < in.size(); ++k)
                    EXPECT_NEAR(vector[k], plain[k], 1e-6f) << "levels " << count << " " << k;
            }
        }
    });
}

} // namespace

}  // namespace ZVAdjustmentKernelsTest
