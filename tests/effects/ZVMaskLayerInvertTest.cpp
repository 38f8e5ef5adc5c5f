// The mask invert: the canvas backed with the edge colour, then inverted.

#include "../ci/EngineTestSupport.h"

#include "ci/Filter.h"
#include "effects/ZVEffectsFilters.h"

#include <gtest/gtest.h>

namespace ZVMaskLayerInvertTest {

namespace {

using citest::Pixel;

ci::Image invert(const ci::Image& mask, bool blackEdge)
{
    registerEffectsFilters();
    return ci::Filter::filterWithName("ZVMaskLayerInvert", {{"inputImage", mask},
                                                            {"inputImageSize", ci::Vector(5, 4)},
                                                            {"inputIsBlackEdge", blackEdge ? 1.0 : 0.0}})
        ->outputImage();
}

} // namespace

TEST(MaskLayerInvert, InvertsTheMaskOverItsEdgeColourWithinTheCanvas)
{
    registerEffectsFilters();
    const ci::FilterDescription* d = ci::Filter::attributesForFilterName("ZVMaskLayerInvert");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->input("inputImage")->type, QStringLiteral("CIAttributeTypeImage"));

    // A 2 × 2 mask at (1, 1) of a 5 × 4 canvas, one opaque grey, one half
    // covered, and one pixel reaching past the canvas at (5, 2).
    const ci::Image mask = citest::makeImage(5, 2, [](int x, int y) -> Pixel {
        if (x == 4 && y == 1)
            return {0.1f, 0.1f, 0.1f, 0.5f};
        if (x == 4 || x == 2 || x == 3)
            return {0, 0, 0, 0};
        return y == 0 && x == 0 ? Pixel{0.2f, 0.2f, 0.2f, 1} : Pixel{0.35f, 0.35f, 0.35f, 0.5f};
    }).imageByApplyingTransform(ci::AffineTransform::translation(1, 1));
    for (const bool blackEdge : {true, false}) {
        const float edge = blackEdge ? 0 : 1;
        const citest::FloatBitmap out = citest::renderFloats(invert(mask, blackEdge), ci::Rect(0, 0, 6, 4));
        const auto near = [&](int x, int y, Pixel expected) {
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(out.atCI(x, y)[std::size_t(k)], expected[std::size_t(k)], 1e-6)
                    << (blackEdge ? "black" : "white") << " edge at " << x << ", " << y;
        };
        near(0, 0, {1 - edge, 1 - edge, 1 - edge, 1});          // outside the mask, inside the canvas
        near(4, 3, {1 - edge, 1 - edge, 1 - edge, 1});
        near(1, 1, {0.8f, 0.8f, 0.8f, 1});                      // opaque: 1 − colour
        const float half = 0.35f + 0.5f * edge;                 // over the edge colour
        near(2, 1, {1 - half, 1 - half, 1 - half, 1});
        near(5, 2, {0.4f, 0.4f, 0.4f, 0.5f});                  // past the canvas: alpha kept
        near(5, 0, {0, 0, 0, 0});
    }
}

}  // namespace ZVMaskLayerInvertTest
