// The Replace Color kernel against a double-precision reference: the weight
// of the colour range, the lightness shift, then the hue and saturation
// shifts in HSL, over 8-bit premultiplied pixels of varied alpha.
#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVSmartReplaceColorFilter.h"

#include "ReplaceColorReference.h"

#include "ci/Context.h"
#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ZVSmartReplaceColorFilterTest {

namespace {

using namespace replacecolortest;
using Rgba = std::array<int, 4>; // premultiplied bytes

// Colours on a grid with four alphas, and clear pixels.
std::vector<Rgba> samplePixels()
{
    std::vector<Rgba> pixels;
    // Six steps per channel, 0 to 255 by 51, give 216 colours for each alpha, 864 pixels before
    // the clear ones. Premultiplying truncates: 51 at alpha 17 is 867 / 255, stored as 3. No
    // channel can exceed its alpha.
    for (const int a : {255, 200, 90, 17})
        for (int r = 0; r < 256; r += 51)
            for (int g = 0; g < 256; g += 51)
                for (int b = 0; b < 256; b += 51)
                    pixels.push_back({r * a / 255, g * a / 255, b * a / 255, a});
    pixels.push_back({0, 0, 0, 0});
    pixels.push_back({0, 0, 0, 0});
    return pixels;
}

// Needs a nonzero alpha, since a clear pixel would give 0 / 0. The result is the colour the
// truncated bytes really hold, not the grid's: {3, 0, 0, 17} has a red of 0.176 where the grid had
// 0.2.
Unit unpremultiplied(const Rgba& p) { return {p[0] / double(p[3]), p[1] / double(p[3]), p[2] / double(p[3])}; }

class SmartReplaceColorFilterTest : public testing::Test {
protected:
    void SetUp() override { registerAdjustmentsFilters(); }

    // Lays the pixels out as an image one row high, so bytes 4 * i to 4 * i + 3 of the result
    // belong to pixel i. The tests index the output by this rule.
    static std::vector<std::uint8_t> run(const std::vector<Rgba>& pixels, const Settings& s)
    {
        const int width = int(pixels.size());
        std::vector<std::uint8_t> in;
        for (const Rgba& p : pixels)
            in.insert(in.end(), {std::uint8_t(p[0]), std::uint8_t(p[1]), std::uint8_t(p[2]), std::uint8_t(p[3])});
        const auto filter = ci::Filter::filterWithName(
            QStringLiteral("ZVSmartReplaceColorFilter"),
            {{"inputImage", ci::Image::imageWithBitmapCopy(in.data(), width * 4, width, 1, ci::PixelFormat::RGBA8)},
             {"targetColor", ci::Color(s.target[0], s.target[1], s.target[2])},
             {"diameter", s.diameter},
             {"hue", s.hue},
             {"saturation", s.saturation},
             {"lightness", s.lightness}});
        // A fatal ASSERT cannot be used in a function that returns a value, so a missing filter is
        // recorded as a failure here and the next line must still avoid calling through it.
        EXPECT_TRUE(filter);
        const ci::Image output = filter ? filter->outputImage() : ci::Image();
        EXPECT_EQ(output.extent(), ci::Rect(0, 0, width, 1));
        std::vector<std::uint8_t> out(std::size_t(width) * 4);
        ci::Context().render(output, out.data(), width * 4, ci::Rect(0, 0, width, 1), ci::PixelFormat::RGBA8);
        return out;
    }
};

TEST(SmartReplaceColorHueTest, TheWheelHueIsRoundedWrappedNegatedAndKeptBelowHalfATurn)
{
    // Degrees are rounded to a whole number, divided by 360, negated and wrapped into the range
    // from -0.5 up to, but not including, 0.5. So 270 gives -0.75, which wraps to 0.25; 359.6
    // rounds to a full turn and gives 0; 179.5 rounds to 180 and gives -0.5 rather than -0.4986.
    const std::vector<std::pair<double, float>> cases = {
        {0, 0.0f},      {180, -0.5f},  {90, -0.25f}, {270, 0.25f}, {-90, 0.25f},
        {359.6, 0.0f},  {450, -0.25f}, {179.5, -0.5f}, {-180, -0.5f}, {720, 0.0f}};
    for (const auto& [degrees, turns] : cases)
        EXPECT_FLOAT_EQ(replacecolor::hueShiftOfWheelHue(degrees), turns) << degrees;
}

TEST_F(SmartReplaceColorFilterTest, PixelsFollowTheDoublePrecisionReferenceAndKeepTheirAlpha)
{
    const std::vector<Rgba> pixels = samplePixels();
    // Each row holds target, diameter, hue, saturation and lightness. The grey and black targets
    // are there because they have no hue of their own to compare with.
    const std::vector<Settings> table = {
        {{0.8, 0.2, 0.2}, 50, 0, 0, 0},         {{0.8, 0.2, 0.2}, 120, 180, 0, 0},
        {{0.2, 0.6, 0.4}, 200, 90, 40, -30},    {{0.2, 0.2, 1.0}, 80, -45, -100, 60},
        {{0.5, 0.5, 0.5}, 150, 30, 100, 100},   {{0.0, 0.0, 0.0}, 200, 270, -50, -100},
        {{1.0, 1.0, 0.0}, 10, 120, 20, 10},
    };
    for (const Settings& s : table) {
        const std::vector<std::uint8_t> out = run(pixels, s);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Rgba& p = pixels[i];
            ASSERT_EQ(out[4 * i + 3], p[3]) << "pixel " << i;
            // Clear pixels must be dealt with before the reference is asked, because
            // unpremultiplied() divides by alpha.
            if (p[3] == 0) {
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(out[4 * i + std::size_t(k)], 0) << "pixel " << i;
                continue;
            }
            const Unit expected = referenceReplace(unpremultiplied(p), s);
            // The reference gives straight colour, so it is multiplied by alpha again to meet the
            // premultiplied bytes. The tolerance admits one whole level of difference, with a
            // little room for floating-point error.
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(out[4 * i + std::size_t(k)], expected[std::size_t(k)] * p[3], 1.01)
                    << "pixel " << i << " channel " << k << " diameter " << s.diameter << " hue " << s.hue;
        }
    }
}

TEST_F(SmartReplaceColorFilterTest, ZeroShiftsKeepEveryPixelWithinTheRoundTripAtAnyRange)
{
    const std::vector<Rgba> pixels = samplePixels();
    // With no shifts the weight must not matter, so the ranges run from 0 to 200, which the
    // reference weight scales to 1.
    for (const double diameter : {0.0, 50.0, 200.0}) {
        const std::vector<std::uint8_t> out = run(pixels, {{0.6, 0.2, 0.8}, diameter, 0, 0, 0});
        for (std::size_t i = 0; i < pixels.size(); ++i)
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR(out[4 * i + std::size_t(k)], pixels[i][std::size_t(k)], 1) << "pixel " << i;
    }
}

TEST_F(SmartReplaceColorFilterTest, RangeZeroChangesOnlyPixelsOfTheTargetsExactColour)
{
    // The target, two neighbours one level off, and the target at half alpha.
    const std::vector<Rgba> pixels = {{204, 51, 51, 255}, {205, 51, 51, 255}, {204, 52, 51, 255}, {102, 25, 25, 128}};
    const std::vector<std::uint8_t> out = run(pixels, {{0.8, 0.2, 0.2}, 0, 0, -100, 0});
    // Full desaturation: grey at the lightness (204 + 51) / 2.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(out[std::size_t(k)], 127.5, 0.51);
    // Red alone is enough to show a change: full desaturation would take the second pixel's red
    // from 205 to about 128.
    for (std::size_t i = 1; i < pixels.size(); ++i)
        EXPECT_NEAR(out[4 * i], pixels[i][0], 1) << "pixel " << i;
    EXPECT_NE(out[4 * 3 + 1], out[4 * 3]); // 102/128 is not 0.8: not the target
}

TEST_F(SmartReplaceColorFilterTest, WheelHues180And90TurnFullWeightPixelsByHalfAndMinusAQuarterTurn)
{
    // Pure red at full weight: half a turn is cyan, −0.25 turn is violet (hue 0.75).
    const std::vector<Rgba> red = {{255, 0, 0, 255}};
    const std::vector<std::uint8_t> half = run(red, {{1, 0, 0}, 50, 180, 0, 0});
    EXPECT_EQ((std::vector<std::uint8_t>(half.begin(), half.end())), (std::vector<std::uint8_t>{0, 255, 255, 255}));
    // Hue 0.75 lies halfway between blue and magenta, so red comes to 127.5 and is expected to
    // round up to 128.
    const std::vector<std::uint8_t> quarter = run(red, {{1, 0, 0}, 50, 90, 0, 0});
    EXPECT_EQ((std::vector<std::uint8_t>(quarter.begin(), quarter.end())),
              (std::vector<std::uint8_t>{128, 0, 255, 255}));
}

TEST_F(SmartReplaceColorFilterTest, AGreyTargetWeighsPixelsByValueAndSaturationNotHue)
{
    // Pixels of one value and one saturation but six hues weigh alike.
    const std::vector<Rgba> pixels = {{200, 120, 120, 255}, {120, 200, 120, 255}, {120, 120, 200, 255},
                                      {200, 200, 120, 255}, {120, 200, 200, 255}, {200, 120, 200, 255}};
    const Settings s{{0.5, 0.5, 0.5}, 200, 0, 0, -50};
    const std::vector<std::uint8_t> out = run(pixels, s);
    // The weight of the first pixel stands for all six, as each has a value of 200 / 255 and a
    // saturation of 80 / 200 = 0.4.
    const double q = colordistancetest::referenceWeight(unpremultiplied(pixels[0]), s.target, s.diameter / 200);
    // The weight must lie strictly between the ends for the comparison to tell anything: at 0 no
    // pixel would change, and at 1 a partial weight would go untested.
    ASSERT_GT(q, 0.0);
    ASSERT_LT(q, 1.0);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The range stops before the fourth byte, because an alpha of 255 would otherwise be the
        // maximum every time.
        const int high = *std::max_element(out.begin() + std::ptrdiff_t(4 * i), out.begin() + std::ptrdiff_t(4 * i + 3));
        // Lightness -50 at full weight halves the channels, taking 200 to 100; a weight of 0.5
        // would leave 150.
        EXPECT_NEAR(high, 200 * (1 - 0.5 * q), 1.01) << "pixel " << i;
    }
}

TEST_F(SmartReplaceColorFilterTest, RegisteredUnderItsNameWithItsDisplayNameAndNoMenuCategory)
{
    const auto filter = ci::Filter::filterWithName(QStringLiteral("ZVSmartReplaceColorFilter"));
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->attributes().displayName, QStringLiteral("Custom Smart Replace Color Filter"));
    EXPECT_EQ(filter->attributes().categories,
              QStringList({"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryInterlaced",
                           "CICategoryNonSquarePixels"}));
    // No input was set on this filter, so it has to answer with a null image.
    EXPECT_TRUE(filter->outputImage().isNull()) << "no image";
}

} // namespace

}  // namespace ZVSmartReplaceColorFilterTest
