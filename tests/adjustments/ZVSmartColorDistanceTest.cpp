// The colour distance of the colour-range palettes against a double-precision
// reference worked out with the usual HSV hue (the sector of the greatest
// component), over a sample of 8-bit colours and targets; its edge cases;
// and the two diameter filters that turn it into a mask.
#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVSmartColorDistance.h"

#include "ColorDistanceReference.h"

#include "ci/Context.h"
#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace ZVSmartColorDistanceTest {

namespace {

using namespace colordistancetest;
using Rgb = std::array<int, 3>;

// Plain division in double precision, 255 giving exactly 1. The result stays unpremultiplied;
// weightOf brings in alpha separately.
std::array<double, 3> unit(const Rgb& c) { return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0}; }

colordistance::ColorPoint targetPoint(const std::array<double, 3>& c)
{
    return colordistance::pointOf(colordistance::hsvOf(float(c[0]), float(c[1]), float(c[2])));
}

// Multiplies the pixel by alpha before handing it over, because pixelWeight takes premultiplied
// components, while the target stays unpremultiplied. {0.6, 0.2, 0.4} at alpha 0.5 goes in as
// {0.3, 0.1, 0.2, 0.5}.
float weightOf(const std::array<double, 3>& pixel, double alpha, const std::array<double, 3>& target, double range)
{
    const float p[4] = {float(pixel[0] * alpha), float(pixel[1] * alpha), float(pixel[2] * alpha), float(alpha)};
    return colordistance::pixelWeight(p, targetPoint(target), float(range));
}

// Every 8-bit colour on a grid of 17 levels a channel.
std::vector<Rgb> sampleColours()
{
    std::vector<Rgb> colours;
    // Steps of 17 land on both ends, since 15 × 17 is 255. That gives 16 values a channel and 4096
    // colours, with black, white, the pure primaries and 16 greys among them.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17)
                colours.push_back({r, g, b});
    return colours;
}

// The grey, black and white targets have no saturation and so no meaningful hue, which exercises
// the branch without one. Red, black and white also lie on the sample grid; the other three do
// not, because their components are not all multiples of 17.
const std::vector<Rgb> kTargets = {{255, 0, 0}, {30, 200, 90}, {128, 128, 128}, {0, 0, 0}, {255, 255, 255}, {12, 40, 250}};

TEST(SmartColorDistanceTest, WeightsFollowTheDoublePrecisionReferenceOverSampledColours)
{
    const std::vector<Rgb> colours = sampleColours();
    for (const Rgb& target : kTargets) {
        for (const double range : {0.25, 0.5, 1.0}) {
            // The weight's greatest error is gathered over the whole grid and judged once for each
            // target and range, so a drift gives one message instead of thousands.
            double worst = 0;
            for (const Rgb& c : colours) {
                const double similarity = colordistance::similarity(
                    colordistance::pointOf(colordistance::hsvOf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f)),
                    targetPoint(unit(target)));
                EXPECT_NEAR(similarity, referenceSimilarity(unit(c), unit(target)), 1e-5);
                worst = std::max(worst, std::fabs(weightOf(unit(c), 1, unit(target), range) -
                                                  referenceWeight(unit(c), unit(target), range)));
            }
            // Looser than the similarity's 1e-5 because the weight falls from 1 to 0 over a sixth
            // of the range. At 0.25 that slope is 24, so a rounding error in the dissimilarity
            // comes out 24 times as large wherever the ramp applies.
            EXPECT_LT(worst, 1e-4) << "target " << target[0] << "," << target[1] << "," << target[2] << " range "
                                   << range;
        }
    }
}

TEST(SmartColorDistanceTest, EqualColoursAreSimilarOneAndRangeZeroKeepsTheExactColourAlone)
{
    const std::vector<Rgb> colours = sampleColours();
    for (const Rgb& target : kTargets) {
        // With range 0 both edges of the ramp meet at 0, so the comparison is exact. It holds
        // because pixel and target come from the same floats by the same conversion; a pixel
        // converted another way could miss by a last bit and drop to 0.
        EXPECT_EQ(weightOf(unit(target), 1, unit(target), 0), 1.0f);
        for (const Rgb& c : colours) {
            // Red, black and white each match one sample. For the targets off the grid every
            // sample has to weigh 0, however near it comes.
            const float expected = c == target ? 1.0f : 0.0f;
            ASSERT_EQ(weightOf(unit(c), 1, unit(target), 0), expected) << c[0] << "," << c[1] << "," << c[2];
        }
    }
}

TEST(SmartColorDistanceTest, AtFullRangeWhiteUpToASixthAndBlackBeyondAThird)
{
    struct Case {
        float dissimilarity;
        float weight;
    };
    // Between the edges the weight is 2 − 6d at full range: 0.25 gives 0.5 and 0.3 gives 0.2. The
    // first entry names Case so that the list's element type can be deduced; the bare braces after
    // it follow that type.
    for (const Case& c : {Case{0, 1}, {0.1f, 1}, {1.0f / 6, 1}, {0.25f, 0.5f}, {0.3f, 0.2f}, {1.0f / 3, 0}, {0.34f, 0},
                          {1, 0}})
        EXPECT_NEAR(colordistance::weightForDissimilarity(c.dissimilarity, 1), c.weight, 1e-5) << c.dissimilarity;
    // Half the range halves both edges.
    EXPECT_EQ(colordistance::weightForDissimilarity(1.0f / 12, 0.5f), 1.0f);
    // At range 0.5 the black edge is 0.5 / 3, about 0.1667, so 0.17 lies just past it and gives
    // exactly 0.
    EXPECT_EQ(colordistance::weightForDissimilarity(0.17f, 0.5f), 0.0f);
}

TEST(SmartColorDistanceTest, AGreyTargetIgnoresThePixelsHue)
{
    const std::array<double, 3> grey{0.7, 0.7, 0.7};
    // The same saturation and value, six hues apart, on the range's ramp.
    const std::vector<std::array<double, 3>> hues = {{0.8, 0.4, 0.4}, {0.8, 0.8, 0.4}, {0.4, 0.8, 0.4},
                                                     {0.4, 0.8, 0.8}, {0.4, 0.4, 0.8}, {0.8, 0.4, 0.8}};
    // The weight has to lie strictly between 0 and 1 for the comparison below to mean anything. At
    // either clamp the six hues would agree even if hue did enter the distance.
    const float first = weightOf(hues[0], 1, grey, 1);
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 1.0f);
    for (const auto& c : hues)
        EXPECT_NEAR(weightOf(c, 1, grey, 1), first, 1e-6);
}

TEST(SmartColorDistanceTest, RedsEitherSideOfPureRedLieClose)
{
    // Hue 5.99: red with a little blue; hue 0.01: red with a little green.
    const auto magentaSide = targetPoint({1, 0, 0.01}), orangeSide = targetPoint({1, 0.01, 0});
    // hsvOf gives hue in sectors of 60 degrees, from 0 up to 6. Here red is greatest and (0 −
    // 0.01) / 1 is negative, so a full turn of 6 is added and 5.99 results.
    EXPECT_NEAR(colordistance::hsvOf(1, 0, 0.01f).h, 5.99f, 1e-5);
    EXPECT_NEAR(colordistance::hsvOf(1, 0.01f, 0).h, 0.01f, 1e-5);
    // As plain numbers the two hues are 5.98 apart, but round the circle they differ by 0.02. A
    // distance that subtracted them without wrapping would make these two reds look like nearly
    // the farthest hues.
    EXPECT_NEAR(colordistance::similarity(magentaSide, orangeSide), 0.9906, 1e-3);
    // Pure red is equally close to both.
    const auto red = targetPoint({1, 0, 0});
    EXPECT_NEAR(colordistance::similarity(red, magentaSide), colordistance::similarity(red, orangeSide), 1e-6);
}

TEST(SmartColorDistanceTest, APixelIsMeasuredByItsOwnColourAndATransparentOneWeighsNothing)
{
    const std::array<double, 3> black{0, 0, 0};
    // Transparent black and opaque black carry the same zero components, so alpha alone tells them
    // apart: weight 0 here and 1 in the next check, although the target matches exactly in both.
    EXPECT_EQ(weightOf(black, 0, black, 1), 0.0f) << "no colour to compare";
    EXPECT_EQ(weightOf(black, 1, black, 1), 1.0f);
    // Half transparent: the unpremultiplied colour counts, not the darker premultiplied one.
    EXPECT_EQ(weightOf({0.6, 0.2, 0.4}, 0.5, {0.6, 0.2, 0.4}, 0), 1.0f);
}

TEST(SmartColorDistanceTest, TheVectorRowGivesThePerPixelWeights)
{
    // Sampled colours at three alphas, greys and empty pixels among them,
    // in a row whose length leaves a tail for any vector width.
    std::vector<float> in;
    for (const Rgb& c : sampleColours())
        for (const double alpha : {1.0, 0.5, 0.0}) {
            // The row holds premultiplied floats. At alpha 0 the pixel becomes four zeros, which
            // is the empty pixel that must not divide by its alpha.
            for (int k = 0; k < 3; ++k)
                in.push_back(float(c[std::size_t(k)] / 255.0 * alpha));
            in.push_back(float(alpha));
        }
    // Drops five whole pixels of four floats. 4096 colours at three alphas make 12288 pixels, so
    // 12283 remain: an odd count, which leaves a remainder for vectors of 2, 4, 8 or 16 pixels.
    in.resize(in.size() - 4 * 5);
    const int count = int(in.size() / 4);
    for (const Rgb& target : kTargets)
        for (const float range : {0.0f, 0.4f, 1.0f}) {
            std::vector<float> vector(in.size()), plain(in.size());
            colordistance::weightRow(in.data(), vector.data(), count, targetPoint(unit(target)), range);
            colordistance::reference::weightRow(in.data(), plain.data(), count, targetPoint(unit(target)), range);
            // At range 0 a weight is either 0 or 1, so the two rows must agree exactly. On a ramp
            // the vector arithmetic may round differently, which the 2e-5 allows for.
            for (std::size_t i = 0; i < in.size(); ++i)
                ASSERT_NEAR(vector[i], plain[i], range == 0 ? 0 : 2e-5) << "value " << i << " range " << range;
        }
}

// The filters.

class SmartColorDiameterFilterTest : public testing::Test {
protected:
    // The filters are looked up by name, so they have to be registered before run() asks for one.
    // This happens again before each test in the same process, so registering has to bear
    // repetition.
    void SetUp() override { registerAdjustmentsFilters(); }

    // One row of opaque colours through a filter: the bytes R, G, B, A.
    static std::vector<std::uint8_t> run(const QString& name, const std::vector<Rgb>& colours, const Rgb& target,
                                         double diameter, const ci::ValueMap& more = {})
    {
        const int width = int(colours.size());
        std::vector<std::uint8_t> in;
        for (const Rgb& c : colours)
            in.insert(in.end(), {std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 255});
        // Starts from the caller's extra inputs, then sets the three standard ones over them. An
        // image, target colour or diameter passed in more is therefore replaced.
        ci::ValueMap inputs = more;
        inputs["inputImage"] = ci::Image::imageWithBitmapCopy(in.data(), width * 4, width, 1, ci::PixelFormat::RGBA8);
        inputs["targetColor"] = ci::Color(target[0] / 255.0, target[1] / 255.0, target[2] / 255.0);
        inputs["diameter"] = diameter;
        const auto filter = ci::Filter::filterWithName(name, inputs);
        // A fatal assertion cannot be used in a function that returns a value, so a filter that
        // was not made is recorded as a failure and an empty image stands in for its output; the
        // extent check then fails as well.
        EXPECT_TRUE(filter);
        const ci::Image output = filter ? filter->outputImage() : ci::Image();
        // The mask must keep the input's extent, one row of width pixels. An output without bounds
        // would still render the same bytes below, so this is checked on its own.
        EXPECT_EQ(output.extent(), ci::Rect(0, 0, width, 1));
        std::vector<std::uint8_t> out(std::size_t(width) * 4);
        ci::Context().render(output, out.data(), width * 4, ci::Rect(0, 0, width, 1), ci::PixelFormat::RGBA8);
        return out;
    }
};

TEST_F(SmartColorDiameterFilterTest, BothFiltersDrawTheOpaqueGreyWeightOfTheRangeDiameterOver200)
{
    const std::vector<Rgb> colours = sampleColours();
    for (const char* name : {"ZVSmartReplaceColorDiameterFilter", "ZVSmartSelectColorDiameterFilter"}) {
        const std::vector<std::uint8_t> out = run(QLatin1String(name), colours, {30, 200, 90}, 150);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const double q = referenceWeight(unit(colours[i]), unit({30, 200, 90}), 0.75);
            // Rounding to the nearest byte costs up to 0.5; the further 0.01 leaves room for
            // single precision. The diameter of 150 is a range of 150 / 200 = 0.75.
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(out[4 * i + std::size_t(c)], q * 255, 0.51) << name << " colour " << i;
            ASSERT_EQ(out[4 * i + 3], 255);
        }
    }
}

TEST_F(SmartColorDiameterFilterTest, TheSelectFilterBlendsTowardsBlackByTheSelection)
{
    // Three pixels of the target: unselected, half selected, selected.
    const std::vector<std::uint8_t> selection{0, 0, 0, 0, 128, 128, 128, 128, 255, 255, 255, 255};
    const ci::Image mask = ci::Image::imageWithBitmapCopy(selection.data(), 12, 3, 1, ci::PixelFormat::RGBA8);
    const std::vector<std::uint8_t> out = run(QStringLiteral("ZVSmartSelectColorDiameterFilter"),
                                              {{200, 40, 40}, {200, 40, 40}, {200, 40, 40}}, {200, 40, 40}, 100,
                                              {{"selectionMaskImage", mask}});
    // Each pixel equals the target, so its own weight is 1 and the output is the selection itself.
    // Every fourth byte starts a pixel: 0, 4 and 8 are the reds, 3, 7 and 11 the alphas.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 0) << "unselected: transparent, the backdrop's black shows";
    EXPECT_NEAR(out[4], 128, 1);
    EXPECT_NEAR(out[7], 128, 1);
    EXPECT_EQ(out[8], 255);
    EXPECT_EQ(out[11], 255);
}

TEST_F(SmartColorDiameterFilterTest, RegisteredUnderTheirNamesWithoutAMenuCategoryAndNilWithoutTheirInputs)
{
    for (const auto& [name, display] :
         {std::pair{"ZVSmartReplaceColorDiameterFilter", "Custom Smart Replace Color Diameter Filter"},
          std::pair{"ZVSmartSelectColorDiameterFilter", "Custom Smart Select Color Diameter Filter"}}) {
        const ci::FilterDescription* description = ci::Filter::attributesForFilterName(QLatin1String(name));
        ASSERT_TRUE(description) << name;
        EXPECT_EQ(description->displayName, QLatin1String(display));
        // QStringList compares length and order as well, so a further category, such as one that
        // would put the filter in a menu, fails here.
        EXPECT_EQ(description->categories,
                  QStringList({"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryInterlaced",
                               "CICategoryNonSquarePixels"}));
        const std::uint8_t pixel[4] = {10, 20, 30, 255};
        const ci::Image image = ci::Image::imageWithBitmapCopy(pixel, 4, 1, 1, ci::PixelFormat::RGBA8);
        // The filter is still made when an input is absent; the gap shows as a null output image.
        // The other inputs are given, so the missing one alone accounts for the null.
        EXPECT_TRUE(ci::Filter::filterWithName(QLatin1String(name), {{"inputImage", image}, {"diameter", 50.0}})
                        ->outputImage()
                        .isNull())
            << "no target colour";
        EXPECT_TRUE(ci::Filter::filterWithName(QLatin1String(name), {{"targetColor", ci::Color::black()}, {"diameter", 50.0}})
                        ->outputImage()
                        .isNull())
            << "no image";
    }
}

} // namespace

}  // namespace ZVSmartColorDistanceTest
