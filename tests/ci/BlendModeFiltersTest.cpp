/*
 * Checks the blend modes as named filters: lookup and metadata, behaviour when an input is absent,
 * the extent of the output, and rendered pixels. One constant table pairs each filter name with
 * the BlendMode it must act as, and loops over that table apply the same checks to every name. For
 * pixels, float data is wrapped as images, set on a filter as top and background, rendered back
 * into a float buffer and compared with values worked by hand or taken from ci::blendPixel.
 */
#include "ci/BlendModes.h"
#include "ci/Context.h"
#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <vector>

namespace BlendModeFiltersTest {

using ci::BlendMode;

namespace {

// Only the test that renders every filter reads mode; the metadata and missing-input tests need
// the name alone.
struct NamedMode {
    const char* name;
    BlendMode mode;
};

const NamedMode namedModes[] = {
    {"CIMultiplyBlendMode", BlendMode::Multiply},
    {"CIScreenBlendMode", BlendMode::Screen},
    {"CIOverlayBlendMode", BlendMode::Overlay},
    {"CIDarkenBlendMode", BlendMode::Darken},
    {"CILightenBlendMode", BlendMode::Lighten},
    {"CIColorDodgeBlendMode", BlendMode::ColorDodge},
    {"CIColorBurnBlendMode", BlendMode::ColorBurn},
    {"CIHardLightBlendMode", BlendMode::HardLight},
    {"CISoftLightBlendMode", BlendMode::SoftLight},
    {"CIDifferenceBlendMode", BlendMode::Difference},
    {"CIExclusionBlendMode", BlendMode::Exclusion},
    {"CIHueBlendMode", BlendMode::Hue},
    {"CISaturationBlendMode", BlendMode::Saturation},
    {"CIColorBlendMode", BlendMode::Color},
    {"CILuminosityBlendMode", BlendMode::Luminosity},
    {"CILinearBurnBlendMode", BlendMode::LinearBurn},
    {"CILinearDodgeBlendMode", BlendMode::LinearDodge},
    {"CIVividLightBlendMode", BlendMode::VividLight},
    {"CILinearLightBlendMode", BlendMode::LinearLight},
    {"CIPinLightBlendMode", BlendMode::PinLight},
    {"CIHardMixBlendMode", BlendMode::HardMix},
};

// A float RGBA image over its own copy of the pixels; rows top first.
ci::Image floatImage(const std::vector<float>& pixels, int width, int height)
{
    // The stride is in bytes: four floats of 4 bytes make 16 per pixel, so a row of width 2 takes
    // 32.
    return ci::Image::imageWithBitmapCopy(pixels.data(), std::ptrdiff_t(width) * 16, width, height,
                                          ci::PixelFormat::RGBAf);
}

std::vector<float> render(const ci::Image& image, const ci::Rect& bounds)
{
    // The conversion drops any fraction, so bounds must have a whole width and height.
    const int width = int(bounds.size.width);
    const int height = int(bounds.size.height);
    // The fill of -1 differs from transparent black, so a pixel that the render leaves unwritten
    // cannot pass where 0 is expected.
    std::vector<float> pixels(std::size_t(width) * height * 4, -1.0f);
    ci::Context().render(image, pixels.data(), std::ptrdiff_t(width) * 16, bounds, ci::PixelFormat::RGBAf);
    return pixels;
}

// Gives null for a name that is not registered. Callers here use the result directly, so they must
// pass a registered name.
std::shared_ptr<ci::Filter> blendFilter(const char* name, const ci::Image& top, const ci::Image& bottom)
{
    auto filter = ci::Filter::filterWithName(name);
    if (filter) {
        filter->setValue(top, "inputImage");
        filter->setValue(bottom, "inputBackgroundImage");
    }
    return filter;
}

void expectPixelsNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance)
{
    // A size mismatch returns here, before the loop could index past the end of expected. It
    // leaves only this helper, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    // The flat index is reported as pixel and channel: index 6 is pixel 1, channel 2.
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "pixel " << i / 4 << " channel " << i % 4;
}

} // namespace

TEST(BlendModeFilters, AreRegisteredAsCompositeOperations)
{
    const QStringList composites = ci::Filter::filterNamesInCategory("CICategoryCompositeOperation");
    for (const NamedMode& named : namedModes) {
        SCOPED_TRACE(named.name);
        const auto filter = ci::Filter::filterWithName(named.name);
        // The lines below dereference the filter, so an unknown name has to end the test here.
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->name(), named.name);
        // List equality depends on order, so the top layer's key must come before the
        // background's.
        EXPECT_EQ(filter->inputKeys(), (QStringList{"inputImage", "inputBackgroundImage"}));
        EXPECT_TRUE(filter->attributes().displayName.endsWith(" Blend Mode"));
        for (const char* category : {"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryBuiltIn"})
            EXPECT_TRUE(filter->attributes().categories.contains(category)) << category;
        EXPECT_TRUE(composites.contains(named.name));
    }
}

TEST(BlendModeFilters, MissingInputGivesNoImage)
{
    // A plain colour has no bounds; the crop gives it a finite 2 by 2 extent.
    const ci::Image image = ci::Image::imageWithColor(ci::Color(0.5, 0.5, 0.5)).imageByCroppingToRect({0, 0, 2, 2});
    for (const NamedMode& named : namedModes) {
        SCOPED_TRACE(named.name);
        const auto filter = ci::Filter::filterWithName(named.name);
        ASSERT_TRUE(filter);
        // The same filter is asked three times: with no input, with the top alone and with both.
        // An empty result from an earlier request must not stick once the inputs are complete.
        EXPECT_TRUE(filter->outputImage().isNull());
        filter->setValue(image, "inputImage");
        EXPECT_TRUE(filter->outputImage().isNull());
        // The first filter already holds a top image, so the background-only case needs a fresh
        // one.
        const auto backgroundOnly = ci::Filter::filterWithName(named.name);
        backgroundOnly->setValue(image, "inputBackgroundImage");
        EXPECT_TRUE(backgroundOnly->outputImage().isNull());
        filter->setValue(image, "inputBackgroundImage");
        EXPECT_FALSE(filter->outputImage().isNull());
    }
}

TEST(BlendModeFilters, OutputCoversTheUnionOfTheExtents)
{
    const ci::Image grey = ci::Image::imageWithColor(ci::Color(0.5, 0.5, 0.5));
    const ci::Image top = grey.imageByCroppingToRect({0, 0, 4, 4});
    const ci::Image bottom = grey.imageByCroppingToRect({2, 3, 4, 4});
    // The top spans x 0 to 4 and y 0 to 4, the bottom x 2 to 6 and y 3 to 7, so the union is 6
    // wide and 7 high.
    EXPECT_EQ(blendFilter("CIScreenBlendMode", top, bottom)->outputImage().extent(), ci::Rect(0, 0, 6, 7));
    // The uncropped grey is unbounded, and so is its union with the 4 by 4 top.
    EXPECT_TRUE(blendFilter("CIMultiplyBlendMode", top, grey)->outputImage().isInfinite());
}

// Overlay is not symmetric, so this also shows which input is the top layer.
// Top: x 0-1, pixel 0 opaque Cs .25, pixel 1 Cs .25 at αs .5.
// Bottom: moved to x 1-2, pixel 0 opaque Cb .75, pixel 1 opaque (.2, .4, .6).
TEST(BlendModeFilters, RenderThroughContextBlendsTopOverBackground)
{
    // Pixels are premultiplied: Cs .25 at alpha .5 is stored as .125.
    const ci::Image top = floatImage({0.25f, 0.25f, 0.25f, 1, 0.125f, 0.125f, 0.125f, 0.5f}, 2, 1);
    const ci::Image bottom = floatImage({0.75f, 0.75f, 0.75f, 1, 0.2f, 0.4f, 0.6f, 1}, 2, 1)
                                 .imageByApplyingTransform(ci::AffineTransform::translation(1, 0),
                                                           ci::Sampling::Nearest);
    const ci::Image output = blendFilter("CIOverlayBlendMode", top, bottom)->outputImage();
    ASSERT_EQ(output.extent(), ci::Rect(0, 0, 3, 1));
    // x 1: Cb .75 > .5: B = screen(.25, .5) = .625; co = .125·0 + .75·.5 + .5·1·.625 = .6875.
    const float blended = 0.6875f;
    // The bounds reach one pixel past the union on each side, x -1 to 3. With the layers swapped,
    // x 1 would give B = .75·.5 = .375 and co = .75·.5 + .5·.375 = .5625 instead of .6875.
    expectPixelsNear(render(output, {-1, 0, 5, 1}),
                     {0, 0, 0, 0,                           // outside both
                      0.25f, 0.25f, 0.25f, 1,               // top alone
                      blended, blended, blended, 1,         // both
                      0.2f, 0.4f, 0.6f, 1,                  // background alone
                      0, 0, 0, 0},
                     1e-6f);
}

// Each name reaches its own formula: a patch of varied pixels, where no two
// modes agree, rendered through the filter matches the mode's reference.
TEST(BlendModeFilters, EachFilterRendersItsOwnMode)
{
    constexpr int width = 4;
    constexpr int height = 3;
    std::vector<float> tops, bottoms;
    for (int i = 0; i < width * height; ++i) {
        // Every third top and every fourth bottom is opaque, so pixel 0 is opaque in both, pixel 3
        // only in the top and pixel 4 only in the bottom. The other alphas stay between .35 and
        // .86.
        const float as = i % 3 == 0 ? 1.0f : 0.3f + 0.05f * i;
        const float ab = i % 4 == 0 ? 1.0f : 0.9f - 0.04f * i;
        // Over the twelve pixels each channel stays within 0.1 to 0.9, so no input is out of
        // range.
        const float cs[3] = {0.1f + 0.07f * i, 0.9f - 0.06f * i, 0.35f + 0.03f * (i % 5)};
        const float cb[3] = {0.8f - 0.05f * i, 0.15f + 0.065f * i, 0.6f - 0.04f * (i % 4)};
        for (int c = 0; c < 3; ++c) {
            // The image and ci::blendPixel both get these premultiplied values, so the two sides
            // of the comparison start from identical floats.
            tops.push_back(cs[c] * as);
            bottoms.push_back(cb[c] * ab);
        }
        tops.push_back(as);
        bottoms.push_back(ab);
    }
    const ci::Image top = floatImage(tops, width, height);
    const ci::Image bottom = floatImage(bottoms, width, height);
    for (const NamedMode& named : namedModes) {
        SCOPED_TRACE(named.name);
        std::vector<float> expected;
        for (int i = 0; i < width * height; ++i) {
            const float* t = &tops[4 * i];
            const float* b = &bottoms[4 * i];
            const auto pixel = ci::blendPixel(named.mode, {t[0], t[1], t[2], t[3]}, {b[0], b[1], b[2], b[3]});
            expected.insert(expected.end(), pixel.begin(), pixel.end());
        }
        // Expected values are in input order and the three rows differ, so a render that flipped
        // the rows would fail too.
        expectPixelsNear(render(blendFilter(named.name, top, bottom)->outputImage(), {0, 0, width, height}),
                         expected, 1e-5f);
    }
}

}  // namespace BlendModeFiltersTest
