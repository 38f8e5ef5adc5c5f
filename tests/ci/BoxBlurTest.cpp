/*
 * Checks the box blur against a plain double-precision sum over the whole square around each
 * pixel, first as the ci::boxBlur kernel and then as the CIBoxBlur filter. The kernel tests call
 * the reference path and the fast path on pixel regions, for several radii. The filter tests go
 * through filterWithName, setValue and outputImage, and check defaults, extents and rendered
 * pixels. directBox is the common yardstick, so an error in its weights would show in both groups.
 */
#include "ConvolutionTestImages.h"

#include "ci/Convolution.h"
#include "ci/Filter.h"

#include <gtest/gtest.h>

namespace BoxBlurTest {

using zvtest::FloatImage;

namespace {

// The mean over the square of side 2r + 1, the outermost row and column
// weighed by the fraction of r, in double precision; transparent outside.
FloatImage directBox(const FloatImage& source, int x, int y, int width, int height, double radius)
{
    const int whole = int(std::floor(radius));
    const double fraction = radius - whole;
    // A radius of 2.5 gives the weights 0.5, 1, 1, 1, 1, 1, 0.5, which add up to 6 = 2 × 2.5 + 1,
    // so the square of that normalises both axes. For a whole radius the outermost weight is 0,
    // and the loops to whole + 1 add nothing there.
    auto weight = [&](int i) { return std::abs(i) <= whole ? 1.0 : std::abs(i) == whole + 1 ? fraction : 0.0; };
    const double norm = (2 * radius + 1) * (2 * radius + 1);
    FloatImage out(x, y, width, height);
    for (int r = y; r < y + height; ++r)
        for (int col = x; col < x + width; ++col)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int j = -whole - 1; j <= whole + 1; ++j)
                    for (int i = -whole - 1; i <= whole + 1; ++i)
                        sum += weight(i) * weight(j) * source.value(col + i, r + j, c);
                out.at(col, r)[c] = float(sum / norm);
            }
    return out;
}

class BoxBlurAccuracy : public testing::TestWithParam<double> {};

// Over the whole grown extent, both paths give the mean (the fast one on
// every SIMD target); its running sums do not drift.
TEST_P(BoxBlurAccuracy, MatchesTheDirectMean)
{
    const double radius = GetParam();
    const FloatImage source = zvtest::photoLikeImage(23, 17);
    const int reach = ci::boxBlurReach(radius);
    FloatImage reference(-reach, -reach, 23 + 2 * reach, 17 + 2 * reach);
    ci::boxBlur(source.region(), reference.region(), radius, ci::ConvolutionPath::Reference);
    const FloatImage direct = directBox(source, reference.x, reference.y, reference.width, reference.height, radius);
    EXPECT_LT(zvtest::maximumDifference(reference, direct), 1e-5);
    zvtest::forEachSimdTarget([&](const std::string& target) {
        // Measured against the direct mean rather than the reference path, so the errors of the
        // two paths can't add up or cancel out.
        FloatImage fast(reference.x, reference.y, reference.width, reference.height);
        ci::boxBlur(source.region(), fast.region(), radius, ci::ConvolutionPath::Fast);
        EXPECT_LT(zvtest::maximumDifference(fast, direct), 1e-5) << target;
    });
}

// Covers whole and fractional radii. At 37.25 the square is 75.5 pixels wide and covers the whole
// 23 × 17 image from its middle, so the window runs past both ends at once.
INSTANTIATE_TEST_SUITE_P(Radii, BoxBlurAccuracy, testing::Values(1.0, 2.5, 10.0, 37.25));

// ---- The filter ----

class BoxBlurFilter : public testing::Test {
protected:

    // Returns a null image if the filter isn't registered, so the tests fail on their comparisons
    // instead of dereferencing a null pointer.
    static ci::Image blurred(const ci::Image& input, double radius)
    {
        auto filter = ci::Filter::filterWithName("CIBoxBlur");
        if (!filter)
            return {};
        filter->setValue(input, "inputImage");
        filter->setValue(radius, "inputRadius");
        return filter->outputImage();
    }
};

TEST_F(BoxBlurFilter, DeclaresCoreImageInputs)
{
    auto filter = ci::Filter::filterWithName("CIBoxBlur");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->valueForKey("inputRadius").toNumber(), 10.0);
    const ci::InputDescription* radius = filter->attributes().input("inputRadius");
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->minimum.toNumber(), 1.0);
    EXPECT_EQ(radius->maximum.toNumber(), 100.0);
    EXPECT_TRUE(filter->outputImage().isNull()) << "no input image, no output";
}

TEST_F(BoxBlurFilter, ExtentGrowsByTheRadius)
{
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(20, 10));
    EXPECT_EQ(blurred(input, 3).extent(), ci::Rect(-3, -3, 26, 16));
    // 2.5 rounds up to 3 whole pixels, so the extent is the same as for a radius of 3: 20 + 6 by
    // 10 + 6.
    EXPECT_EQ(blurred(input, 2.5).extent(), ci::Rect(-3, -3, 26, 16));
}

TEST_F(BoxBlurFilter, RendersTheMeanThroughTiles)
{
    const FloatImage source = zvtest::photoLikeImage(300, 100);
    const ci::Image out = blurred(zvtest::engineImage(source), 10);
    // Renders just the grown extent, 300 + 2 × 10 by 100 + 2 × 10, so the fading borders are
    // compared as well.
    const FloatImage rendered = zvtest::renderPixels(out, -10, -10, 320, 120);
    EXPECT_LT(zvtest::maximumDifference(rendered, directBox(source, -10, -10, 320, 120, 10)), 1e-5);
}

} // namespace

}  // namespace BoxBlurTest
