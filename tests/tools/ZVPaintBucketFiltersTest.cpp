/*
 * Checks the two paint bucket filters by rendering small synthetic masks and reading back one row
 * of float pixels. Each test builds a mask, runs it through a filter looked up by name, and
 * compares premultiplied components. The plain filter scales the colour by the mask's alpha, while
 * the anti-aliasing one blurs that alpha and maps it through a ramp, with the zoom setting the
 * blur's level.
 */
#include "tools/ZVPaintBucketAAFilter.h"
#include "tools/ZVPaintBucketFillFilter.h"

#include "ci/Context.h"
#include "ci/Geometry.h"
#include "ci/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ZVPaintBucketFiltersTest {

namespace {

using Pixel = std::array<float, 4>; // premultiplied red, green, blue, alpha

constexpr int kSize = 40;

// A kSize square mask: white of the given alpha left of column `edge`,
// transparent from it on.
ci::Image maskImage(float alpha, int edge = kSize)
{
    // Premultiplied white has all four components equal to its alpha. The edge must not exceed
    // kSize, or the loop would write past the row.
    std::vector<Pixel> pixels(kSize * kSize, Pixel{0, 0, 0, 0});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < edge; ++x)
            pixels[std::size_t(y * kSize + x)] = {alpha, alpha, alpha, alpha};
    return ci::Image::imageWithBitmapCopy(pixels.data(), kSize * std::ptrdiff_t(sizeof(Pixel)), kSize, kSize,
                                          ci::PixelFormat::RGBAf);
}

// The middle row.
std::vector<Pixel> middleRow(const ci::Image& image)
{
    // No rendered component should be -1, so a pixel the render leaves untouched fails the
    // comparisons.
    std::vector<Pixel> row(kSize, Pixel{-1, -1, -1, -1});
    static const ci::Context context;
    context.render(image, row.data(), kSize * std::ptrdiff_t(sizeof(Pixel)), ci::Rect(0, kSize / 2, kSize, 1),
                   ci::PixelFormat::RGBAf);
    return row;
}

ci::Image filtered(const QString& name, const ci::Image& mask, double zoom)
{
    // Registration comes before the lookup by name, so each test can run on its own.
    ZVPaintBucketFillFilter::registerFilter();
    ZVPaintBucketAAFilter::registerFilter();
    auto filter = ci::Filter::filterWithName(name);
    EXPECT_TRUE(filter) << name.toStdString();
    filter->setValue(mask, "inputImage");
    // The colour's own alpha of 0.1 must not show in the results: the expected alpha comes from
    // the mask alone.
    filter->setValue(ci::Color(1, 0.5, 0.25, 0.1), "inputColor");
    filter->setValue(zoom, "inputZoom");
    return filter->outputImage();
}

void expectPixel(const Pixel& actual, const Pixel& expected, float tolerance = 1e-3f)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "component " << c;
}

} // namespace

TEST(ZVPaintBucketFilters, PlainKernelIsTheColourTimesMaskAlpha)
{
    const auto row = middleRow(filtered("ZVPaintBucketFillFilter", maskImage(0.5f), 0.3));
    // Half of (1, 0.5, 0.25), with the mask's 0.5 as alpha; the zoom of 0.3 has no influence.
    expectPixel(row[3], {0.5f, 0.25f, 0.125f, 0.5f});
    const auto full = middleRow(filtered("ZVPaintBucketFillFilter", maskImage(1.0f, 10), 1));
    expectPixel(full[9], {1, 0.5f, 0.25f, 1});
    expectPixel(full[10], {0, 0, 0, 0});
    // Without an input image the output is a null image.
    EXPECT_TRUE(ZVPaintBucketFillFilter::filterWithName()->outputImage().isNull());
}

TEST(ZVPaintBucketFilters, AntiAliasingMapsBlurredAlphaThroughTheRamp)
{
    // Far from the mask's edge the blur leaves a uniform alpha as it is.
    struct Case {
        float alpha;
        float expected;
    };
    // The ramp runs from 0 at alpha 0.25 to 1 at 0.5, so 0.375 gives (0.375 - 0.25) / 0.25 = 0.5;
    // values outside it are clamped.
    for (const Case c : {Case{0.2f, 0}, Case{0.25f, 0}, Case{0.375f, 0.5f}, Case{0.5f, 1}, Case{0.8f, 1}}) {
        SCOPED_TRACE(c.alpha);
        const auto row = middleRow(filtered("ZVPaintBucketAAFilter", maskImage(c.alpha), 1));
        const float e = c.expected;
        expectPixel(row[kSize / 2], {e, 0.5f * e, 0.25f * e, e}, 2e-3f);
    }
}

TEST(ZVPaintBucketFilters, AntiAliasedEdgeIsSoftJustOutsideTheFill)
{
    const auto row = middleRow(filtered("ZVPaintBucketAAFilter", maskImage(1.0f, 20), 1));
    // Columns 0 to 19 are filled. Just inside the edge the blurred alpha is still at least 0.5,
    // which the ramp maps to 1, so the softness falls outside the fill.
    EXPECT_NEAR(row[17][3], 1.0f, 1e-3f);
    EXPECT_NEAR(row[19][3], 1.0f, 1e-3f); // the last filled pixel stays opaque
    bool soft = false;
    for (int x = 20; x < 24; ++x)
        soft = soft || (row[std::size_t(x)][3] > 0.02f && row[std::size_t(x)][3] < 0.98f);
    EXPECT_TRUE(soft);
    EXPECT_NEAR(row[30][3], 0.0f, 1e-3f);
}

TEST(ZVPaintBucketFilters, ZoomLevelCountsZeroAsOneAndIsClamped)
{
    EXPECT_DOUBLE_EQ(ZVPaintBucketAAFilter::levelFromZoom(0), 1);
    // Values very close to zero also count as 1, whereas 0.01 is raised to the lower limit of
    // 0.05.
    EXPECT_DOUBLE_EQ(ZVPaintBucketAAFilter::levelFromZoom(0.0005), 1);
    EXPECT_DOUBLE_EQ(ZVPaintBucketAAFilter::levelFromZoom(0.01), 0.05);
    EXPECT_DOUBLE_EQ(ZVPaintBucketAAFilter::levelFromZoom(4), 1);
    EXPECT_DOUBLE_EQ(ZVPaintBucketAAFilter::levelFromZoom(0.5), 0.5);

    const auto mask = maskImage(1.0f, 20);
    const auto atOne = middleRow(filtered("ZVPaintBucketAAFilter", mask, 1));
    const auto atZero = middleRow(filtered("ZVPaintBucketAAFilter", mask, 0));
    const auto atFour = middleRow(filtered("ZVPaintBucketAAFilter", mask, 4));
    // These columns straddle the edge at 20, where a different blur level would show.
    for (int x = 15; x < 26; ++x) {
        expectPixel(atZero[std::size_t(x)], atOne[std::size_t(x)], 1e-5f);
        expectPixel(atFour[std::size_t(x)], atOne[std::size_t(x)], 1e-5f);
    }
    // A preview at half zoom keeps the fill's inside and its far outside.
    const auto atHalf = middleRow(filtered("ZVPaintBucketAAFilter", mask, 0.5));
    EXPECT_NEAR(atHalf[10][3], 1.0f, 1e-2f);
    EXPECT_NEAR(atHalf[34][3], 0.0f, 1e-2f);
}

}  // namespace ZVPaintBucketFiltersTest
