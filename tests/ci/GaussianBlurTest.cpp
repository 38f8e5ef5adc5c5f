#include "ConvolutionTestImages.h"

#include "ci/Convolution.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <gtest/gtest.h>

#include <mutex>

namespace GaussianBlurTest {

using zvtest::FloatImage;

namespace {

constexpr double kOneLevel = 1.0 / 255;

// The blur by definition: the sampled Gaussian cut at ceil(3 sigma) and
// normalised, applied in double precision, one axis then the other, with the
// image transparent outside.
FloatImage directBlur(const FloatImage& source, int x, int y, int width, int height, double sigma)
{
    const int reach = int(std::ceil(3 * sigma - 1e-9));
    std::vector<double> g(std::size_t(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += g[std::size_t(i + reach)] = std::exp(-i * i / (2 * sigma * sigma));
    for (double& w : g)
        w /= sum;
    const int x0 = x - reach, columns = width + 2 * reach;
    std::vector<double> vertical(std::size_t(columns) * std::size_t(height) * 4, 0.0);
    for (int r = 0; r < height; ++r)
        for (int col = 0; col < columns; ++col)
            for (int t = -reach; t <= reach; ++t)
                for (int c = 0; c < 4; ++c)
                    vertical[(std::size_t(r) * columns + col) * 4 + c]
                        += g[std::size_t(t + reach)] * source.value(x0 + col, y + r + t, c);
    FloatImage out(x, y, width, height);
    for (int r = 0; r < height; ++r)
        for (int col = 0; col < width; ++col)
            for (int c = 0; c < 4; ++c) {
                double v = 0;
                for (int t = -reach; t <= reach; ++t)
                    v += g[std::size_t(t + reach)] * vertical[(std::size_t(r) * columns + col + t + reach) * 4 + c];
                out.at(x + col, y + r)[c] = float(v);
            }
    return out;
}

// The whole output of blurring `source`: its region grown by the reach.
FloatImage blurred(const FloatImage& source, double sigma, ci::ConvolutionPath path)
{
    const int reach = ci::gaussianBlurReach(sigma);
    FloatImage out(source.x - reach, source.y - reach, source.width + 2 * reach, source.height + 2 * reach);
    ci::gaussianBlur(source.region(), out.region(), sigma, {}, path);
    return out;
}

class GaussianBlurAccuracy : public testing::TestWithParam<double> {};

// Both the sampled kernel (small sigmas) and the recursive filter (large
// ones) stay within one level of 8 bits of the true convolution, everywhere
// in the grown extent; the fast path agrees with the plain one on every SIMD
// target.
TEST_P(GaussianBlurAccuracy, MatchesTheDirectConvolution)
{
    const double sigma = GetParam();
    const FloatImage source = zvtest::photoLikeImage(24, 17);
    const FloatImage reference = blurred(source, sigma, ci::ConvolutionPath::Reference);
    const FloatImage direct = directBlur(source, reference.x, reference.y, reference.width, reference.height, sigma);
    EXPECT_LT(zvtest::maximumDifference(reference, direct), kOneLevel);
    zvtest::forEachSimdTarget([&](const std::string& target) {
        const FloatImage fast = blurred(source, sigma, ci::ConvolutionPath::Fast);
        EXPECT_LT(zvtest::maximumDifference(fast, reference), 1e-4) << target;
    });
}

INSTANTIATE_TEST_SUITE_P(Sigmas, GaussianBlurAccuracy, testing::Values(0.5, 2.0, 10.0, 50.0));

// The recursive filter on its own, at sigmas where the sampled kernel runs
// otherwise: it is accurate there too.
TEST(GaussianBlur, RecursiveFilterIsAccurateAtSmallSigmas)
{
    const FloatImage source = zvtest::photoLikeImage(30, 20);
    for (double sigma : {1.5, 2.0, 3.0}) {
        const int reach = ci::gaussianBlurReach(sigma);
        FloatImage out(-reach, -reach, 30 + 2 * reach, 20 + 2 * reach);
        ci::recursiveGaussianBlur(source.region(), out.region(), sigma);
        EXPECT_LT(zvtest::maximumDifference(out, directBlur(source, out.x, out.y, out.width, out.height, sigma)),
                  kOneLevel)
            << "sigma " << sigma;
    }
}

// A tile of a large image is blurred from a region cut out of it: the
// recursive filter repeats the cut edges instead of fading to transparent, so
// tiles match the whole image and an opaque interior stays opaque.
TEST(GaussianBlur, CutRegionsMatchTheWholeImage)
{
    const FloatImage whole = zvtest::photoLikeImage(160, 120);
    for (double sigma : {6.0, 10.0, 25.0}) {
        const int reach = ci::gaussianBlurReach(sigma);
        const int tx = 70, ty = 50, tw = 32, th = 16;
        FloatImage cut(std::max(0, tx - reach), std::max(0, ty - reach), 0, 0);
        cut.width = std::min(160, tx + tw + reach) - cut.x;
        cut.height = std::min(120, ty + th + reach) - cut.y;
        cut.pixels.resize(std::size_t(cut.width) * cut.height * 4);
        for (int py = cut.y; py < cut.y + cut.height; ++py)
            std::copy_n(whole.at(cut.x, py), std::size_t(cut.width) * 4, cut.at(cut.x, py));
        const ci::SourceEdges edges{cut.x > 0, cut.x + cut.width < 160, cut.y > 0, cut.y + cut.height < 120};

        FloatImage tile(tx, ty, tw, th);
        ci::gaussianBlur(cut.region(), tile.region(), sigma, edges);
        EXPECT_LT(zvtest::maximumDifference(tile, directBlur(whole, tx, ty, tw, th, sigma)), kOneLevel)
            << "sigma " << sigma;

        // A region cut on every side out of an opaque plane.
        FloatImage opaque(cut.x, cut.y, cut.width, cut.height);
        std::fill(opaque.pixels.begin(), opaque.pixels.end(), 1.0f);
        ci::gaussianBlur(opaque.region(), tile.region(), sigma, {true, true, true, true});
        for (float v : tile.pixels)
            ASSERT_NEAR(v, 1.0f, 1e-5) << "sigma " << sigma;
    }
}

TEST(GaussianBlur, SigmaZeroCopies)
{
    const FloatImage source = zvtest::photoLikeImage(9, 7);
    FloatImage out(-1, -1, 11, 9);
    ci::gaussianBlur(source.region(), out.region(), 0.0);
    for (int y = -1; y < 8; ++y)
        for (int x = -1; x < 10; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(out.at(x, y)[c], source.value(x, y, c));
}

// ---- The filter ----


std::shared_ptr<ci::Filter> gaussianBlurFilter(const ci::Image& input, double radius)
{
    auto filter = ci::Filter::filterWithName("CIGaussianBlur");
    if (filter) {
        filter->setValue(input, "inputImage");
        filter->setValue(radius, "inputRadius");
    }
    return filter;
}

TEST(GaussianBlurFilter, DeclaresCoreImageInputs)
{
    auto filter = ci::Filter::filterWithName("CIGaussianBlur");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->valueForKey("inputRadius").toNumber(), 10.0);
    const ci::InputDescription* radius = filter->attributes().input("inputRadius");
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->minimum.toNumber(), 0.0);
    EXPECT_EQ(radius->sliderMaximum.toNumber(), 100.0);
    EXPECT_TRUE(filter->attributes().categories.contains("CICategoryBlur"));
    EXPECT_TRUE(filter->outputImage().isNull()) << "no input image, no output";
}

TEST(GaussianBlurFilter, ExtentGrowsByThreeSigma)
{
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(20, 10));
    const ci::Image out = gaussianBlurFilter(input, 2.5)->outputImage();
    EXPECT_EQ(out.extent(), ci::Rect(-7.5, -7.5, 35, 25));
    EXPECT_EQ(gaussianBlurFilter(input, 0)->outputImage(), input) << "radius 0 answers the input";

    const ci::Image infinite = ci::Image::imageWithColor(ci::Color(0.2, 0.4, 0.6, 1));
    EXPECT_TRUE(gaussianBlurFilter(infinite, 4)->outputImage().isInfinite());
}

// A radius that is not a number falls back to the default; an enormous one
// is capped and still renders.
TEST(GaussianBlurFilter, UnusableRadiiStaySafe)
{
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(20, 10));
    EXPECT_EQ(gaussianBlurFilter(input, std::nan(""))->outputImage().extent(), ci::Rect(-30, -30, 80, 70));
    const ci::Image huge = gaussianBlurFilter(input, 1e12)->outputImage();
    EXPECT_EQ(minX(huge.extent()), -3 * ci::maximumBlurRadius);
    const FloatImage rendered = zvtest::renderPixels(huge, 8, 3, 4, 4);
    for (float v : rendered.pixels)
        EXPECT_TRUE(v >= 0 && v < 1e-3);
}

// Through the engine's tiles (cut regions, tile seams) or, for a large
// reach, once over the area a render asks for, the result matches the
// convolution of the whole image, at both kinds of sigma.
TEST(GaussianBlurFilter, RendersTheConvolutionThroughTiles)
{
    const FloatImage source = zvtest::photoLikeImage(300, 140);
    for (double sigma : {2.0, 5.0, 12.0}) {
        const ci::Image out = gaussianBlurFilter(zvtest::engineImage(source), sigma)->outputImage();
        const int reach = ci::gaussianBlurReach(sigma);
        EXPECT_EQ(ci::rendersWholeAreas(zvtest::engineImage(source), reach), reach >= 16) << "sigma " << sigma;
        const FloatImage rendered = zvtest::renderPixels(out, -reach, -reach, 300 + 2 * reach, 140 + 2 * reach);
        const FloatImage direct = directBlur(source, rendered.x, rendered.y, rendered.width, rendered.height, sigma);
        EXPECT_LT(zvtest::maximumDifference(rendered, direct), kOneLevel) << "sigma " << sigma;
        // A part inside, as a canvas asks for what it shows.
        const FloatImage part = zvtest::renderPixels(out, 110, 40, 70, 30);
        EXPECT_LT(zvtest::maximumDifference(part, directBlur(source, 110, 40, 70, 30, sigma)), kOneLevel)
            << "sigma " << sigma;
    }
}

// A sigma whose reach (120) makes tiles read many times their own pixels
// goes once over the area asked for; one of 36 goes by tiles. Both give
// the convolution of the whole image.
TEST(GaussianBlurFilter, RendersWholeAreasOnlyForVeryLargeReaches)
{
    const FloatImage source = zvtest::photoLikeImage(90, 50);
    const ci::Image input = zvtest::engineImage(source);
    EXPECT_FALSE(ci::rendersWholeAreas(input, ci::gaussianBlurReach(12), 108));
    EXPECT_TRUE(ci::rendersWholeAreas(input, ci::gaussianBlurReach(40), 108));
    const ci::Image out = gaussianBlurFilter(input, 40)->outputImage();
    const FloatImage rendered = zvtest::renderPixels(out, -30, -20, 150, 90);
    EXPECT_LT(zvtest::maximumDifference(rendered, directBlur(source, -30, -20, 150, 90, 40)), kOneLevel);
}

void recordedPixel(int x, int y, float* p)
{
    p[0] = float((x * 7 + y * 3) % 11) / 10.0f, p[1] = 0.5f, p[2] = 0.25f, p[3] = 1.0f;
}

// A generator that records which of its pixels the engine asks for.
struct RecordingSource {
    std::mutex mutex;
    std::vector<ci::PixelRect> asked;

    ci::Image image(const ci::Rect& extent)
    {
        auto routine = [this](const ci::KernelOutput& out, std::span<const ci::Sampler>) {
            {
                const std::lock_guard lock(mutex);
                asked.push_back(out.region);
            }
            for (int y = out.region.y; y < out.region.maxY(); ++y)
                for (int x = out.region.x; x < out.region.maxX(); ++x)
                    recordedPixel(x, y, out.pixel(x, y));
        };
        return ci::GeneralKernel("RecordingSource", routine).apply(extent, {}, {});
    }
};

TEST(GaussianBlurFilter, BlurOfACropReadsOnlyWhatItNeeds)
{
    RecordingSource source;
    const ci::Rect crop(50, 50, 40, 30);
    const ci::Image cropped = source.image(ci::Rect(0, 0, 200, 200)).imageByCroppingToRect(crop);
    const ci::Image out = gaussianBlurFilter(cropped, 2)->outputImage();
    const int reach = ci::gaussianBlurReach(2);

    const ci::PixelRect wanted{60, 55, 12, 10};
    const FloatImage rendered = zvtest::renderPixels(out, wanted.x, wanted.y, wanted.width, wanted.height);
    ASSERT_FALSE(source.asked.empty());
    // The wanted pixels and the reach around them, within the crop.
    const ci::PixelRect allowed{wanted.x - reach, 50, wanted.width + 2 * reach, wanted.maxY() + reach - 50};
    for (const ci::PixelRect& r : source.asked) {
        EXPECT_GE(r.x, allowed.x);
        EXPECT_GE(r.y, allowed.y);
        EXPECT_LE(r.maxX(), allowed.maxX());
        EXPECT_LE(r.maxY(), allowed.maxY());
    }

    // And what it read gives the right pixels.
    FloatImage cropPixels(50, 50, 40, 30);
    for (int y = 50; y < 80; ++y)
        for (int x = 50; x < 90; ++x)
            recordedPixel(x, y, cropPixels.at(x, y));
    EXPECT_LT(zvtest::maximumDifference(rendered, directBlur(cropPixels, wanted.x, wanted.y, wanted.width,
                                                              wanted.height, 2)),
              kOneLevel);
}

} // namespace

}  // namespace GaussianBlurTest
