/*
 * Feeds the filter images one pixel high, renders the result as floats and compares it pixel by
 * pixel. The helpers form a chain: rowImage builds the inputs, masked runs the filter, renderRow
 * reads the output back and expectPixels compares. The cases cover the lookup by name, the
 * multiplication by the mask's alpha and the extent of the output.
 */
#include "model/ZVApplySelectionMaskFilter.h"

#include "ci/Context.h"
#include "ci/Geometry.h"
#include "ci/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ZVApplySelectionMaskFilterTest {

namespace {

using Pixel = std::array<float, 4>; // premultiplied red, green, blue, alpha

// One row of pixels at the origin.
ci::Image rowImage(const std::vector<Pixel>& pixels)
{
    // The bitmap is copied, so callers may pass a temporary list. The row length in bytes is the
    // whole list: two pixels of four floats make 32.
    return ci::Image::imageWithBitmapCopy(pixels.data(), std::ptrdiff_t(pixels.size() * sizeof(Pixel)),
                                          int(pixels.size()), 1, ci::PixelFormat::RGBAf);
}

std::vector<Pixel> renderRow(const ci::Image& image, int width)
{
    // The fill of -1 matches no expected component, so a pixel that the render leaves unwritten
    // fails the comparison.
    std::vector<Pixel> pixels(std::size_t(width), Pixel{-1, -1, -1, -1});
    static const ci::Context context;
    // Renders a fixed strip from the origin instead of the image's extent, so that pixels beside
    // the image are checked as well.
    context.render(image, pixels.data(), std::ptrdiff_t(width * sizeof(Pixel)), ci::Rect(0, 0, width, 1),
                   ci::PixelFormat::RGBAf);
    return pixels;
}

ci::Image masked(const ci::Image& image, const ci::Image& mask)
{
    auto filter = ZVApplySelectionMaskFilter::filterWithName();
    filter->setValue(image, "inputImage");
    filter->setValue(mask, "inputMaskImage");
    return filter->outputImage();
}

void expectPixels(const std::vector<Pixel>& actual, const std::vector<Pixel>& expected)
{
    // Stops here on a size mismatch, since the loop indexes both lists by the size of the first.
    ASSERT_EQ(actual.size(), expected.size());
    // The small tolerance allows for float rounding in the multiplication.
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[i][c], expected[i][c], 1e-6) << "pixel " << i << " component " << c;
}

} // namespace

TEST(ZVApplySelectionMaskFilter, IsRegisteredUnderItsClassName)
{
    // Registration has to come before the lookup by name on the next line.
    ZVApplySelectionMaskFilter::registerFilter();
    const auto filter = ci::Filter::filterWithName("ZVApplySelectionMaskFilter");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->attributes().displayName, "Apply selection mask Filter");
    EXPECT_EQ(filter->attributes().categories,
              (QStringList{"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryInterlaced", "CICategoryNonSquarePixels"}));
    EXPECT_EQ(filter->inputKeys(), (QStringList{"inputImage", "inputMaskImage"}));
    // Without a mask there is no output.
    filter->setValue(rowImage({{1, 1, 1, 1}}), "inputImage");
    EXPECT_TRUE(filter->outputImage().isNull());
}

TEST(ZVApplySelectionMaskFilter, MultipliesEveryComponentByTheMasksAlpha)
{
    // The first pixel is partly transparent and premultiplied. Under a mask alpha of 0.5 its 0.8,
    // 0.4, 0.2, 0.8 become 0.4, 0.2, 0.1, 0.4: colour and alpha shrink together, so the result
    // stays premultiplied.
    const std::vector<Pixel> image{{0.8f, 0.4f, 0.2f, 0.8f}, {0.5f, 0.5f, 0.5f, 1.0f}};
    struct Case {
        const char* name;
        Pixel mask;
        std::vector<Pixel> expected;
    };
    const Case cases[] = {
        {"an opaque mask keeps the image", {0, 0, 0, 1}, image},
        {"only the alpha counts", {1, 0, 0, 1}, image},
        {"a transparent mask clears it", {0, 0, 0, 0}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"half a mask halves it", {0.25f, 0.25f, 0.25f, 0.5f}, {{0.4f, 0.2f, 0.1f, 0.4f}, {0.25f, 0.25f, 0.25f, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mask pixel is repeated so that the mask covers both image pixels; a shorter one
        // would clear the second.
        const ci::Image output = masked(rowImage(image), rowImage({c.mask, c.mask}));
        expectPixels(renderRow(output, 2), c.expected);
    }
}

TEST(ZVApplySelectionMaskFilter, NothingShowsOutsideTheMask)
{
    const ci::Image image = rowImage({{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
    // Moves a one-pixel mask to x = 1, over the middle of the three image pixels. A whole-pixel
    // shift with nearest sampling keeps it fully opaque.
    const ci::Image mask = rowImage({{1, 1, 1, 1}}).imageByApplyingTransform(ci::AffineTransform::translation(1, 0),
                                                                            ci::Sampling::Nearest);
    const ci::Image output = masked(image, mask);
    // The output is cut down to the mask's extent, and the opaque image pixels at x = 0 and 2
    // render as zero.
    EXPECT_EQ(output.extent(), (ci::Rect{1, 0, 1, 1}));
    expectPixels(renderRow(output, 3), {{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}});
}

}  // namespace ZVApplySelectionMaskFilterTest
