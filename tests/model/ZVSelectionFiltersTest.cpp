/*
 * Renders small float images through two selection filters and compares the resulting pixels with
 * values worked out by hand. Bitmaps are built in memory, passed by key to a filter looked up by
 * name, and the output image is rendered back into a plain pixel vector for the checks.
 * Registration has to come before any lookup by name, so the helpers that create filters do it
 * themselves. The strength settings and the edge step of the smoothing filter are also tested
 * directly, without going through the filter object.
 */
#include "model/ZVMagickWandSubtractFilter.h"
#include "model/ZVSmoothFilter.h"

#include "ci/Context.h"
#include "ci/Geometry.h"
#include "ci/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ZVSelectionFiltersTest {

namespace {

using Pixel = std::array<float, 4>; // premultiplied red, green, blue, alpha

// Lays the pixels out as an image one pixel high, starting at x. The shift uses nearest sampling
// so that neighbouring pixels are not blended and the expected values stay exact.
ci::Image rowImage(const std::vector<Pixel>& pixels, double x = 0)
{
    const ci::Image image = ci::Image::imageWithBitmapCopy(pixels.data(), std::ptrdiff_t(pixels.size() * sizeof(Pixel)),
                                                           int(pixels.size()), 1, ci::PixelFormat::RGBAf);
    return x == 0 ? image
                  : image.imageByApplyingTransform(ci::AffineTransform::translation(x, 0), ci::Sampling::Nearest);
}

// A square mask of `size` pixels, `inner` of them selected in the middle.
ci::Image squareMask(int size, int inner)
{
    std::vector<Pixel> pixels(std::size_t(size * size), Pixel{0, 0, 0, 0});
    // Centres the selected block: size 100 with inner 40 gives start 30, so pixels 30 to 69 are
    // selected; size 24 with inner 10 gives 7 to 16.
    const int start = (size - inner) / 2;
    for (int y = start; y < start + inner; ++y)
        for (int x = start; x < start + inner; ++x)
            pixels[std::size_t(y * size + x)] = {1, 1, 1, 1};
    return ci::Image::imageWithBitmapCopy(pixels.data(), std::ptrdiff_t(size * sizeof(Pixel)), size, size,
                                          ci::PixelFormat::RGBAf);
}

// Returns the pixels of rect row by row with the top row first, so index 0 is the top left pixel.
// The rectangle's sides are cut to int, so pass whole numbers.
std::vector<Pixel> render(const ci::Image& image, const ci::Rect& rect)
{
    const int w = int(rect.size.width), h = int(rect.size.height);
    // The fill of -1 lies outside the values the tests expect, so a pixel the render leaves
    // unwritten shows up as a mismatch instead of passing for a transparent one.
    std::vector<Pixel> pixels(std::size_t(w * h), Pixel{-1, -1, -1, -1});
    static const ci::Context context;
    context.render(image, pixels.data(), std::ptrdiff_t(w * sizeof(Pixel)), rect, ci::PixelFormat::RGBAf);
    return pixels;
}

// The size check guards the indexing below. ASSERT_EQ leaves only this helper, so a caller carries
// on after a size mismatch, with the test already marked as failed.
void expectPixels(const std::vector<Pixel>& actual, const std::vector<Pixel>& expected, float tolerance = 1e-6f)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[i][c], expected[i][c], tolerance) << "pixel " << i << " component " << c;
}

// Each test may run in a process of its own: every one registers first.
void registerSelectionFilters()
{
    // The initialiser of a static local runs once per process, so calling this from several tests
    // or helpers registers each filter a single time.
    static const bool registered = [] {
        ZVMagickWandSubtractFilter::registerFilter();
        ZVSmoothFilter::registerFilter();
        return true;
    }();
    (void)registered;
}

ci::Image subtracted(const ci::Image& image, const ci::Image& background)
{
    registerSelectionFilters();
    auto filter = ci::Filter::filterWithName("ZVMagickWandSubtractFilter");
    filter->setValue(image, "inputImage");
    filter->setValue(background, "inputBackgroundImage");
    return filter->outputImage();
}

ci::Image smoothed(const ci::Image& image, double radius)
{
    registerSelectionFilters();
    auto filter = ci::Filter::filterWithName("ZVSmoothFilter");
    filter->setValue(image, "inputImage");
    filter->setValue(radius, "inputRadius");
    return filter->outputImage();
}

} // namespace

TEST(ZVSelectionFilters, AreRegisteredUnderTheirClassNames)
{
    registerSelectionFilters();
    const auto subtract = ci::Filter::filterWithName("ZVMagickWandSubtractFilter");
    ASSERT_TRUE(subtract);
    EXPECT_EQ(subtract->attributes().displayName, "ZVMagickWandSubtractFilter");
    EXPECT_EQ(subtract->attributes().categories,
              (QStringList{"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryInterlaced", "CICategoryNonSquarePixels"}));
    EXPECT_EQ(subtract->inputKeys(), (QStringList{"inputImage", "inputBackgroundImage"}));
    const auto smooth = ci::Filter::filterWithName("ZVSmoothFilter");
    ASSERT_TRUE(smooth);
    EXPECT_EQ(smooth->attributes().displayName, "ZVSmoothFilter");
    EXPECT_EQ(smooth->attributes().categories, QStringList{"CICategoryStillImage"});
    EXPECT_EQ(smooth->inputKeys(), (QStringList{"inputImage", "inputRadius"}));
}

TEST(ZVMagickWandSubtractFilter, ScalesTheBackgroundByTheImagesTransparency)
{
    // Background: colour kept, coverage times (1 − image alpha).
    const std::vector<Pixel> background{{0.5f, 0.25f, 0, 0.5f}, {1, 1, 1, 1}, {0.4f, 0.2f, 0.2f, 0.8f}, {1, 0, 0, 1}};
    // Third pixel: image alpha 0.5 leaves half the background, so (0.4, 0.2, 0.2, 0.8) becomes
    // (0.2, 0.1, 0.1, 0.4). The fourth is opaque black and still removes the background entirely,
    // which shows that alpha decides and not colour.
    const std::vector<Pixel> image{{0, 0, 0, 0}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}};
    const ci::Image output = subtracted(rowImage(image), rowImage(background));
    expectPixels(render(output, {0, 0, 4, 1}),
                 {{0.5f, 0.25f, 0, 0.5f}, {0, 0, 0, 0}, {0.2f, 0.1f, 0.1f, 0.4f}, {0, 0, 0, 0}});
}

TEST(ZVMagickWandSubtractFilter, DomainIsTheUnionAndEachSideReadsTransparentOutsideItsOwn)
{
    // Image over x 0..1, background over x 1..3: outside the background the
    // result is transparent, outside the image the background passes.
    const ci::Image image = rowImage({{1, 1, 1, 1}, {1, 1, 1, 1}});
    const ci::Image background = rowImage({{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}, 1);
    const ci::Image output = subtracted(image, background);
    // The image spans x 0 to 2 and the shifted background 1 to 3, so the union starts at 0 and is
    // 3 wide. The render below asks for a fourth pixel to cover the area beyond both.
    EXPECT_EQ(output.extent(), (ci::Rect{0, 0, 3, 1}));
    expectPixels(render(output, {0, 0, 4, 1}), {{0, 0, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0}});
    // A render of a cropped part asks only for that part and gets the same pixels.
    const ci::Image cropped = subtracted(image.imageByCroppingToRect({1, 0, 1, 1}), background);
    // After the crop the image covers only x 1 to 2. Pixel 1 is therefore still removed, while
    // pixel 2 lies outside the image and keeps the background.
    expectPixels(render(cropped, {1, 0, 2, 1}), {{0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}});
}

TEST(ZVSmoothFilter, StrengthTableAndItsLinearExtension)
{
    struct Case {
        int strength;
        float radius, mult, sub;
    };
    // Strengths below 1 use the entry for 1. Above 15 each step adds 0.4, 0.75 and 0.375 to the
    // entry for 15, up to strength 100, which is 85 steps; 150 gives the same as 100.
    const Case cases[] = {
        {1, 0.9f, 1.55f, 0.48f}, {5, 2.8f, 4.5f, 1.97f}, {15, 6.8f, 12.0f, 5.75f}, {-3, 0.9f, 1.55f, 0.48f},
        {16, float(double(6.8f) + 0.4), float(double(12.0f) + 0.75), float(double(5.75f) + 0.375)},
        {100, float(double(6.8f) + 0.4 * 85), float(double(12.0f) + 0.75 * 85), float(double(5.75f) + 0.375 * 85)},
        {150, float(double(6.8f) + 0.4 * 85), float(double(12.0f) + 0.75 * 85), float(double(5.75f) + 0.375 * 85)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        const ZVSmoothFilter::Settings s = ZVSmoothFilter::settingsForStrength(c.strength);
        // These comparisons are exact, so the expected values above are summed in double and
        // narrowed to float once. Summing them in float could differ in the last bit.
        EXPECT_EQ(s.blurRadius, c.radius);
        EXPECT_EQ(s.mult, c.mult);
        EXPECT_EQ(s.sub, c.sub);
    }
    const auto s15 = ZVSmoothFilter::settingsForStrength(15), s16 = ZVSmoothFilter::settingsForStrength(16);
    EXPECT_NEAR(s16.blurRadius - s15.blurRadius, 0.4, 1e-6);
    EXPECT_NEAR(s16.mult - s15.mult, 0.75, 1e-6);
    EXPECT_NEAR(s16.sub - s15.sub, 0.375, 1e-6);
}

TEST(ZVSmoothFilter, RefineEdgePutsItsRampEndsWhereTheTableSays)
{
    struct Case {
        int strength;
        float low, high; // alpha 0 at or below, 1 at or above
    };
    // The new alpha is alpha * mult - sub, so the ramp starts at sub / mult and ends at (1 + sub)
    // / mult. For strength 5 that is 1.97 / 4.5 = 0.438 and 2.97 / 4.5 = 0.66.
    const Case cases[] = {{1, 0.31f, 0.955f}, {5, 0.438f, 0.66f}, {15, 0.479f, 0.562f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        const auto s = ZVSmoothFilter::settingsForStrength(c.strength);
        // Colour (0.5, 0.25, 1) unpremultiplied at each alpha: only the coverage changes.
        std::vector<Pixel> input;
        // The ends in the table are rounded to three digits. The 0.002 margin puts the first two
        // samples clearly beyond the ramp, where clamping gives exactly 0 and 1; the third sample
        // lies halfway.
        for (float a : {c.low - 0.002f, c.high + 0.002f, (c.low + c.high) / 2})
            input.push_back({0.5f * a, 0.25f * a, a, a});
        const auto out = render(ZVSmoothFilter::refineEdge(rowImage(input), s.mult, s.sub), {0, 0, 3, 1});
        EXPECT_EQ(out[0][3], 0.0f);
        EXPECT_EQ(out[1][3], 1.0f);
        const float mid = out[2][3];
        EXPECT_NEAR(mid, std::clamp(input[2][3] * s.mult - s.sub, 0.0f, 1.0f), 1e-5);
        // Premultiplied colour has to follow the new alpha, otherwise the visible colour would
        // shift. At full coverage the pixel is the plain colour (0.5, 0.25, 1); at mid each
        // component is scaled by mid.
        expectPixels({out[1], out[2]}, {{0.5f, 0.25f, 1, 1}, {0.5f * mid, 0.25f * mid, mid, mid}}, 1e-5f);
    }
}

TEST(ZVSmoothFilter, ZeroOrLessIsTheInputAndAboveAHundredIsAHundred)
{
    const ci::Image mask = squareMask(24, 10);
    for (double radius : {0.0, -4.0})
        EXPECT_EQ(smoothed(mask, radius), mask) << radius;
    const ci::Image at100 = smoothed(mask, 100), at150 = smoothed(mask, 150);
    EXPECT_EQ(at150.extent(), at100.extent());
    const ci::Rect area{0, 0, 24, 24};
    EXPECT_EQ(render(at150, area), render(at100, area));
}

TEST(ZVSmoothFilter, KeepsTheInsideSelectedAndTheOutsideEmpty)
{
    // A 40-pixel square in a 100-pixel mask at strength 5 (blur 2.8).
    const ci::Image mask = squareMask(100, 40);
    const ci::Image output = smoothed(mask, 5);
    const auto pixels = render(output, {0, 0, 100, 100});
    // Reads the alpha of one pixel of the full render; y counts rows from the top. The selected
    // square covers 30 to 69 in both directions, so 35 is inside it and 20 outside.
    auto alpha = [&](int x, int y) { return pixels[std::size_t(y * 100 + x)][3]; };
    EXPECT_EQ(alpha(50, 50), 1.0f);
    EXPECT_EQ(alpha(35, 50), 1.0f);
    EXPECT_EQ(alpha(5, 5), 0.0f);
    EXPECT_EQ(alpha(20, 50), 0.0f);
    // The straight edge stays near where it was: half coverage in the ramp.
    EXPECT_GT(alpha(30, 50), 0.5f);
    EXPECT_LT(alpha(29, 50), 0.5f);
    // The corner is rounded off.
    EXPECT_LT(alpha(30, 30), 0.5f);
    // A render of a part (rows top first) matches the whole one there.
    const auto corner = render(output, {25, 20, 10, 10});
    // Rect y runs upwards while buffer rows run downwards. The part covers y 20 to 30, so its top
    // row is y 29, which is row 99 - 29 = 70 of the full render; columns start at 25.
    for (int row = 0; row < 10; ++row)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(corner[std::size_t(row * 10 + x)], pixels[std::size_t((row + 70) * 100 + x + 25)]);
}

}  // namespace ZVSelectionFiltersTest
