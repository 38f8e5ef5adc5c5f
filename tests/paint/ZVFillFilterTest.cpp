// The fill filter on small layers: opacity, the mask and its offset,
// preserved transparency, a clear fill colour and Multiply, by hand.

#include "paint/ZVFillFilter.h"
#include "paint/ZVPaintFilters.h"

#include "../ci/EngineTestSupport.h"
#include "model/IMMagickWand.h"

#include <gtest/gtest.h>

#include <optional>

namespace ZVFillFilterTest {

using citest::Pixel;

namespace {

constexpr int kSide = 8;
// Composite codes for IMMagickWand::ciFilterFromCompositeOp, which turns a code into the blending
// filter the fill runs through.
constexpr int kNormal = 39;
constexpr int kMultiply = 37;
const ci::Rect kBounds(0, 0, kSide, kSide);

// Opaque, so its premultiplied and straight channel values are the same and the expected sums need
// no division by alpha.
const Pixel kLayerColor{0.8f, 0.6f, 0.4f, 1};

// Opaque white over x 1 ... 2, y 1 ... 2, transparent elsewhere.
ci::Image smallMask()
{
    return citest::makeImage(kSide, kSide, [](int x, int y) {
        // Both ranges are half-open, so four pixels are covered: (1, 1), (2, 1), (1, 2) and (2,
        // 2).
        const bool in = x >= 1 && x < 3 && y >= 1 && y < 3;
        return in ? Pixel{1, 1, 1, 1} : Pixel{0, 0, 0, 0};
    });
}

// One set of filter inputs. The defaults cover the whole layer with an opaque fill in normal mode;
// a test changes just the fields it is about.
struct Fill {
    ci::Image layer = citest::solidImage(kSide, kSide, kLayerColor);
    ci::Image mask = citest::solidImage(kSide, kSide, {1, 1, 1, 1});
    ci::Color color{0.5, 1, 0.25, 1};
    double opacity = 1;
    int blendCode = kNormal;
    double originX = 0;
    double originY = 0;
    // Left empty, the key is not set at all and the filter's own default applies; false is a value
    // that is passed on.
    std::optional<bool> preserveTransparency;

    ci::Image output() const
    {
        // The filter is looked up by name, so registration has to come first. Repeating it on
        // every call lets a test run alone.
        registerPaintFilters();
        auto filter = ci::Filter::filterWithName("ZVFillFilter");
        EXPECT_NE(filter, nullptr);
        filter->setValue(layer, "inputImage");
        filter->setValue(mask, "inputMaskImage");
        filter->setValue(color, "fillColor");
        filter->setValue(opacity, "fillOpacity");
        filter->setValue(IMMagickWand::ciFilterFromCompositeOp(blendCode), "compositeFilter");
        filter->setValue(originX, "originX");
        filter->setValue(originY, "originY");
        if (preserveTransparency)
            filter->setValue(*preserveTransparency, "preserveTransparency");
        return filter->outputImage();
    }
    // Renders the whole layer square whatever the output's extent, so pixels the fill must not
    // touch can be checked too.
    citest::FloatBitmap rendered() const { return citest::renderFloats(output(), kBounds); }
};

void expectPixel(const Pixel& actual, const Pixel& expected, const char* where)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[std::size_t(c)], expected[std::size_t(c)], 1e-5f) << where << " channel " << c;
}

TEST(ZVFillFilter, RegistersOutsideTheBuiltInsAndNeedsItsInputs)
{
    registerPaintFilters();
    const ci::FilterDescription* d = ci::Filter::attributesForFilterName("ZVFillFilter");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->displayName, "Fill Filter");
    EXPECT_FALSE(d->categories.contains("CICategoryBuiltIn"));
    EXPECT_FALSE(ci::Filter::filterNamesInCategory("CICategoryBuiltIn").contains("ZVFillFilter"));
    EXPECT_EQ(d->input("compositeFilter")->className(), "CIFilter");
    EXPECT_NE(ZVFillFilter::filterWithName("anything"), nullptr);

    auto filter = ci::Filter::filterWithName("ZVFillFilter");
    filter->setValue(citest::solidImage(2, 2, kLayerColor), "inputImage");
    filter->setValue(citest::solidImage(2, 2, {1, 1, 1, 1}), "inputMaskImage");
    filter->setValue(ci::Color(1, 0, 0, 1), "fillColor");
    filter->setValue(1, "fillOpacity");
    filter->setValue(0, "originX");
    filter->setValue(0, "originY");
    // The compositing filter is the one input still unset, and the output must be null rather than
    // the bare layer or fill.
    EXPECT_TRUE(filter->outputImage().isNull()) << "no compositing filter yet";
    filter->setValue(IMMagickWand::ciFilterFromCompositeOp(kNormal), "compositeFilter");
    EXPECT_FALSE(filter->outputImage().isNull());
}

TEST(ZVFillFilter, OpacityZeroAndAClearColourLeaveTheLayer)
{
    // Zero opacity and a clear colour both bring the fill's alpha to 0, so normal compositing
    // gives 0 + d · (1 − 0) = d for a layer pixel d.
    Fill transparentFill;
    transparentFill.opacity = 0;
    Fill clearColor;
    clearColor.color = ci::Color::clear();
    for (const Fill* fill : {&transparentFill, &clearColor}) {
        const citest::FloatBitmap out = fill->rendered();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                expectPixel(out.atCI(x, y), kLayerColor, "unchanged");
    }
}

TEST(ZVFillFilter, AnOpaqueMaskGivesTheFillColourWhereItCovers)
{
    Fill fill;
    fill.mask = smallMask();
    const citest::FloatBitmap out = fill.rendered();
    expectPixel(out.atCI(1, 1), {0.5f, 1, 0.25f, 1}, "inside");
    expectPixel(out.atCI(2, 2), {0.5f, 1, 0.25f, 1}, "inside");
    expectPixel(out.atCI(3, 3), kLayerColor, "outside");
    expectPixel(out.atCI(0, 5), kLayerColor, "outside");
}

TEST(ZVFillFilter, TheMaskIsMovedByTheOrigin)
{
    Fill fill;
    fill.mask = smallMask();
    // The two offsets differ, so swapped axes would show. Mask columns 1 and 2 land on 5 and 6,
    // rows 1 and 2 on 3 and 4.
    fill.originX = 4;
    fill.originY = 2;
    const citest::FloatBitmap out = fill.rendered();
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool moved = x >= 5 && x < 7 && y >= 3 && y < 5;
            expectPixel(out.atCI(x, y), moved ? Pixel{0.5f, 1, 0.25f, 1} : kLayerColor, moved ? "moved" : "else");
        }
    }
}

TEST(ZVFillFilter, PreservedTransparencyKeepsTheLayersAlphaAndExtent)
{
    Fill fill;
    // A shape: opaque at x < 2, half transparent at x 2 ... 3, clear elsewhere.
    fill.layer = citest::makeImage(kSide, kSide, [](int x, int) {
        // Premultiplied values: 0.1 at alpha 0.5 is a straight 0.2.
        return x < 2 ? Pixel{0.2f, 0.2f, 0.2f, 1} : x < 4 ? Pixel{0.1f, 0.1f, 0.1f, 0.5f} : Pixel{0, 0, 0, 0};
    });
    fill.color = ci::Color(1, 0, 0, 1);
    fill.preserveTransparency = true;
    const ci::Image output = fill.output();
    EXPECT_EQ(output.extent(), kBounds);
    const citest::FloatBitmap out = fill.rendered();
    for (int y = 0; y < kSide; ++y) {
        expectPixel(out.atCI(0, y), {1, 0, 0, 1}, "opaque part");
        // The fill is scaled by the layer's alpha: red 1 × 0.5 = 0.5 with alpha 0.5. Being opaque
        // itself, it leaves nothing of the layer's grey.
        expectPixel(out.atCI(3, y), {0.5f, 0, 0, 0.5f}, "half transparent part");
        expectPixel(out.atCI(6, y), {0, 0, 0, 0}, "outside the shape");
    }

    fill.preserveTransparency = false;
    expectPixel(fill.rendered().atCI(6, 0), {1, 0, 0, 1}, "without preserving, the fill covers");
}

TEST(ZVFillFilter, MultiplyAtHalfOpacity)
{
    Fill fill;
    fill.blendCode = kMultiply;
    fill.opacity = 0.5;
    // Fill f = colour × 0.5 (premultiplied, alpha 0.5) over an opaque layer d:
    // f·d + d·(1 − 0.5); alpha 0.5 + 1 − 0.5.
    const Pixel expected{0.25f * 0.8f + 0.4f, 0.5f * 0.6f + 0.3f, 0.125f * 0.4f + 0.2f, 1};
    // Red is 0.25 × 0.8 + 0.4 = 0.6, green 0.3 + 0.3 = 0.6 and blue 0.05 + 0.2 = 0.25. Multiply's
    // further term, f · (1 − layer alpha), is zero because the layer is opaque.
    expectPixel(fill.rendered().atCI(4, 4), expected, "multiply");
}

} // namespace

}  // namespace ZVFillFilterTest
