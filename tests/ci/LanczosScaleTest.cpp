/*
 * Checks Lanczos-3 resampling on two levels: the plain function ci::lanczosScale over whole float
 * images, and the filter CILanczosScaleTransform as rendered by the engine. The expected pixels
 * for the first come from directScale, which sums weighted source pixels in double precision with
 * the taps from axisWeights. The filter's pixels are then compared with those of ci::lanczosScale,
 * so that comparison means little while the accuracy tests fail. Both levels take their
 * destination rectangle from scaledPixels, which puts it at negative coordinates for a negative
 * scale.
 */
#include "ConvolutionTestImages.h"

#include "ci/Convolution.h"
#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <numbers>
#include <ostream>
#include <utility>

namespace LanczosScaleTest {

using zvtest::FloatImage;

namespace {

// The product of sinc(x) and sinc(x / 3), zero from |x| = 3 on. It goes below zero between 1 and
// 2: at x = 1.5 it is -0.212 * 0.637, about -0.135. These negative weights let a sum overshoot the
// source's range, hence the clamping in directScale.
double lanczos3(double x)
{
    // The formula would give 0 / 0 here, and the NaN would reach every tap through the normalising
    // sum.
    if (x == 0)
        return 1;
    if (std::fabs(x) >= 3)
        return 0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px * std::sin(px / 3) / (px / 3);
}

// The weights of destination pixel i along one axis: the source pixel
// centres within 3 / min(1, |scale|) of i's centre mapped back, each by the
// Lanczos-3 kernel widened by 1 / min(1, |scale|), normalised.
std::vector<std::pair<int, double>> axisWeights(int i, double scale)
{
    // Pixel centres lie at half units. With scale 0.5, pixel 0 maps back to 0.5 / 0.5 = 1, the
    // border between source pixels 0 and 1; with scale -0.5, pixel -1 maps to the same place.
    const double centre = (i + 0.5) / scale;
    const double stretch = std::min(1.0, std::fabs(scale));
    std::vector<std::pair<int, double>> taps;
    double sum = 0;
    // The range is one pixel wider than needed at both ends, and the zero test below drops the
    // excess. For centre 1 and scale 0.5, j runs from -6 to 8 and the twelve taps -5 to 6 remain.
    // Taps are not cut to the source, whose size is not known here.
    for (int j = int(std::floor(centre - 3 / stretch)) - 1; j <= int(std::ceil(centre + 3 / stretch)) + 1; ++j) {
        const double w = lanczos3((j + 0.5 - centre) * stretch);
        if (w != 0)
            taps.push_back({j, w});
        sum += w;
    }
    // The sampled kernel does not add up to the same sum at every position, so without this
    // division a flat area would come out rippled.
    for (auto& tap : taps)
        tap.second /= sum;
    return taps;
}

// The weights are separable, so a source pixel counts with wx * wy. x and y are the destination's
// origin, and r and col run in its coordinates, which may be negative.
FloatImage directScale(const FloatImage& source, int x, int y, int width, int height, double sx, double sy)
{
    FloatImage out(x, y, width, height);
    for (int r = y; r < y + height; ++r) {
        const auto rowTaps = axisWeights(r, sy);
        for (int col = x; col < x + width; ++col) {
            const auto columnTaps = axisWeights(col, sx);
            double sum[4] = {0, 0, 0, 0};
            for (const auto& [j, wy] : rowTaps)
                for (const auto& [i, wx] : columnTaps)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += wx * wy * source.value(i, j, c);
            // Alpha is clamped first because it is the upper bound for the colour: sums of 1.04 in
            // red and 1.02 in alpha both become 1, and a red of -0.01 becomes 0.
            const double alpha = std::clamp(sum[3], 0.0, 1.0);
            float* p = out.at(col, r);
            for (int c = 0; c < 3; ++c)
                p[c] = float(std::clamp(sum[c], 0.0, alpha));
            p[3] = float(alpha);
        }
    }
    return out;
}

// The whole pixels of the source's extent scaled.
ci::PixelRect scaledPixels(const FloatImage& source, double sx, double sy)
{
    const ci::Rect unscaled(source.x, source.y, source.width, source.height);
    const ci::Rect extent = ci::AffineTransform::scale(sx, sy).apply(unscaled);
    return ci::pixelsTouchedBy(extent);
}

// One factor per axis, so that a case can reduce one way and enlarge or mirror the other.
struct Scales {
    double x;
    double y;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Scales; otherwise a failing case is shown as raw bytes.
void PrintTo(const Scales& s, std::ostream* os)
{
    *os << s.x << " x " << s.y;
}

class LanczosAccuracy : public testing::TestWithParam<Scales> {};

// Both paths (the fast one on every SIMD target) give the resampling by
// definition, clamped to valid premultiplied colour.
TEST_P(LanczosAccuracy, MatchesTheDirectResampling)
{
    const auto [sx, sy] = GetParam();
    const FloatImage source = zvtest::photoLikeImage(37, 29);
    const ci::PixelRect r = scaledPixels(source, sx, sy);
    FloatImage reference(r.x, r.y, r.width, r.height);
    ci::lanczosScale(source.region(), reference.region(), sx, sy, ci::ConvolutionPath::Reference);
    const FloatImage direct = directScale(source, r.x, r.y, r.width, r.height, sx, sy);
    EXPECT_LT(zvtest::maximumDifference(reference, direct), 1e-4);
    zvtest::forEachSimdTarget([&](const std::string& target) {
        // A new image for each target, so that no target can pass on pixels written by the one
        // before.
        FloatImage fast(r.x, r.y, r.width, r.height);
        ci::lanczosScale(source.region(), fast.region(), sx, sy, ci::ConvolutionPath::Fast);
        EXPECT_LT(zvtest::maximumDifference(fast, direct), 1e-4) << target;
    });
}

// Reductions, an enlargement, mixed axes and mirrored ones. At 0.05 the kernel reaches 3 / 0.05 =
// 60 source pixels to each side, further than the whole 37 by 29 source.
INSTANTIATE_TEST_SUITE_P(Scales, LanczosAccuracy,
                         testing::Values(Scales{0.5, 0.5}, Scales{0.3, 0.3}, Scales{1.7, 1.7}, Scales{0.45, 2.2},
                                         Scales{-0.5, 0.5}, Scales{0.4, -1.25}, Scales{0.05, 0.05}));

// At scale 1 the taps lie at whole distances from the centre, where the kernel is zero except at
// 0, so each pixel keeps its own value. The path argument is left out, which covers the default.
TEST(LanczosScale, ScaleOneCopies)
{
    const FloatImage source = zvtest::photoLikeImage(20, 13);
    FloatImage out(0, 0, 20, 13);
    ci::lanczosScale(source.region(), out.region(), 1, 1);
    EXPECT_LT(zvtest::maximumDifference(out, source), 1e-6);
}

// Detail finer than the reduced grid averages out: stripes of period 2 and 4
// reduced by 0.3 come out as flat grey, where a kernel kept at its own width
// would beat against the pattern.
TEST(LanczosScale, ReductionDoesNotAlias)
{
    for (int period : {2, 4}) {
        FloatImage stripes(0, 0, 120, 90);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) {
                // One white column in each period, so the mean is 1 / period: 0.5 and 0.25.
                const float v = x % period == 0 ? 1.0f : 0.0f;
                float* p = stripes.at(x, y);
                p[0] = p[1] = p[2] = v;
                p[3] = 1;
            }
        FloatImage out(0, 0, 36, 27);
        ci::lanczosScale(stripes.region(), out.region(), 0.3, 0.3);
        // The kernel reaches 3 / 0.3 = 10 source pixels, which is 3 reduced ones. Leaving out a
        // border of 3 keeps its support within the stripes: column 3 is centred on 11.67 and reads
        // no further left than 1.67.
        for (int y = 3; y < 24; ++y)
            for (int x = 3; x < 33; ++x) {
                ASSERT_NEAR(out.at(x, y)[0], 1.0 / period, 0.03) << "period " << period << " at " << x << ", " << y;
                ASSERT_NEAR(out.at(x, y)[3], 1.0, 1e-5);
            }
    }
}

// ---- The filter ----

class LanczosScaleFilter : public testing::Test {
protected:

    static ci::Image scaled(const ci::Image& input, double scale, double aspectRatio = 1)
    {
        auto filter = ci::Filter::filterWithName("CILanczosScaleTransform");
        if (!filter)
            return {};
        filter->setValue(input, "inputImage");
        filter->setValue(scale, "inputScale");
        filter->setValue(aspectRatio, "inputAspectRatio");
        return filter->outputImage();
    }
};

// The order matters: the defaults and the missing output are checked before any input is set, and
// the scale is still the default 1 when the identity is checked.
TEST_F(LanczosScaleFilter, DeclaresCoreImageInputs)
{
    auto filter = ci::Filter::filterWithName("CILanczosScaleTransform");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->valueForKey("inputScale").toNumber(), 1.0);
    EXPECT_EQ(filter->valueForKey("inputAspectRatio").toNumber(), 1.0);
    EXPECT_TRUE(filter->attributes().categories.contains("CICategoryGeometryAdjustment"));
    EXPECT_TRUE(filter->outputImage().isNull()) << "no input image, no output";
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(4, 4));
    filter->setValue(input, "inputImage");
    EXPECT_EQ(filter->outputImage(), input) << "the identity answers the input";
}

// The aspect ratio acts on the width alone: 100 * 0.5 * 2 = 100, while the height is 60 * 0.5 =
// 30. A negative scale turns the extent about the origin, so it ends at 0 instead of starting
// there. At 1e-9 the width would be 1e-7, which has to count as empty just as 0 does.
TEST_F(LanczosScaleFilter, ScalesTheExtent)
{
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(100, 60));
    EXPECT_EQ(scaled(input, 0.5).extent(), ci::Rect(0, 0, 50, 30));
    EXPECT_EQ(scaled(input, 0.5, 2).extent(), ci::Rect(0, 0, 100, 30));
    EXPECT_EQ(scaled(input, -0.5).extent(), ci::Rect(-50, -30, 50, 30));
    EXPECT_TRUE(ci::isEmptyExtent(scaled(input, 0).extent()));
    EXPECT_TRUE(ci::isEmptyExtent(scaled(input, 1e-9).extent()));
}

// Mirroring about the origin takes the centre x + 0.5 to -x - 0.5, the centre of pixel -x - 1. So
// pixel 0 pairs with -1, and 19 with -20, the first column rendered.
TEST_F(LanczosScaleFilter, NegativeScalesMirror)
{
    const FloatImage source = zvtest::photoLikeImage(40, 30);
    const ci::Image input = zvtest::engineImage(source);
    const FloatImage upright = zvtest::renderPixels(scaled(input, 0.5), 0, 0, 20, 15);
    const FloatImage mirrored = zvtest::renderPixels(scaled(input, -0.5), -20, -15, 20, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(mirrored.at(-x - 1, -y - 1)[c], upright.at(x, y)[c], 1e-5);
}

// Through the engine's tiles and regions of interest, the same pixels as
// the plain function over the whole image.
TEST_F(LanczosScaleFilter, RendersTheResamplingThroughTiles)
{
    const FloatImage source = zvtest::photoLikeImage(700, 300);
    for (double scale : {0.3, 1.6}) {
        const ci::PixelRect r = scaledPixels(source, scale, scale);
        const ci::Image image = scaled(zvtest::engineImage(source), scale);
        const FloatImage rendered = zvtest::renderPixels(image, r.x, r.y, r.width, r.height);
        FloatImage expected(r.x, r.y, r.width, r.height);
        ci::lanczosScale(source.region(), expected.region(), scale, scale);
        EXPECT_LT(zvtest::maximumDifference(rendered, expected), 1e-5) << "scale " << scale;
    }
}

} // namespace

}  // namespace LanczosScaleTest
