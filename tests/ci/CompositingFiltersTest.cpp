/*
 * Builds compositing, masking and geometry filters by name, renders tiny images through them and
 * compares pixels and extents with values worked out by hand. Pixels are premultiplied throughout,
 * which is why half-opaque blue is written (0, 0, 0.5, 0.5). The pixel tables go through one
 * helper that composites a single pixel over another, while the later tests build their images in
 * place and look at what happens outside an image's edges or when an input is left out.
 */
#include "EngineTestSupport.h"

#include "ci/Filter.h"

#include <gtest/gtest.h>

namespace CompositingFiltersTest {

using namespace ci;
using citest::Pixel;

namespace {

// Both images cover the same single pixel, so the result depends on the blend formula alone and
// not on how extents are combined.
Pixel compositeOnePixel(const char* name, Pixel top, Pixel bottom)
{
    auto filter = Filter::filterWithName(name);
    filter->setValue(citest::solidImage(1, 1, top), "inputImage");
    filter->setValue(citest::solidImage(1, 1, bottom), "inputBackgroundImage");
    return citest::renderFloats(filter->outputImage(), {0, 0, 1, 1}).at(0, 0);
}

// `what` names the filter or case in the failure message, since many pairs pass through this one
// loop.
void expectNear(const Pixel& actual, const Pixel& expected, const std::string& what)
{
    for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 1e-6) << what << " channel " << c;
}

} // namespace

// Premultiplied (top, bottom) pairs, the results worked out by hand.
TEST(CICompositingFilters, TablesOfPixelPairs)
{
    struct Case {
        const char* filter;
        Pixel top, bottom, expected;
    };
    const Pixel clear{0, 0, 0, 0};
    const Pixel opaqueRed{1, 0, 0, 1};
    const Pixel halfBlue{0, 0, 0.5f, 0.5f};
    const Pixel halfGrey{0.25f, 0.25f, 0.25f, 0.5f};
    // Half grey over half blue as an example: blue is 0.25 + 0.5 × 0.5 = 0.5 and alpha 0.5 + 0.5 ×
    // 0.5 = 0.75. Atop, the same pair gives blue 0.25 × 0.5 + 0.5 × 0.5 = 0.375, and alpha stays
    // the background's 0.5.
    const std::vector<Case> cases = {
        // Source over: t + b (1 − t.a).
        {"CISourceOverCompositing", opaqueRed, halfBlue, opaqueRed},
        {"CISourceOverCompositing", halfBlue, opaqueRed, {0.5f, 0, 0.5f, 1}},
        {"CISourceOverCompositing", halfGrey, halfBlue, {0.25f, 0.25f, 0.5f, 0.75f}},
        {"CISourceOverCompositing", clear, halfBlue, halfBlue},
        {"CISourceOverCompositing", halfBlue, clear, halfBlue},
        // Source atop: t b.a + b (1 − t.a).
        {"CISourceAtopCompositing", opaqueRed, halfBlue, {0.5f, 0, 0, 0.5f}},
        {"CISourceAtopCompositing", halfBlue, opaqueRed, {0.5f, 0, 0.5f, 1}},
        {"CISourceAtopCompositing", halfGrey, halfBlue, {0.125f, 0.125f, 0.375f, 0.5f}},
        {"CISourceAtopCompositing", opaqueRed, clear, clear},
        // Minimum of each premultiplied channel.
        {"CIMinimumCompositing", opaqueRed, halfGrey, {0.25f, 0, 0, 0.5f}},
        {"CIMinimumCompositing", halfBlue, halfGrey, {0, 0, 0.25f, 0.5f}},
        {"CIMinimumCompositing", opaqueRed, clear, clear},
    };
    for (const Case& c : cases)
        expectNear(compositeOnePixel(c.filter, c.top, c.bottom), c.expected, c.filter);
}

TEST(CICompositingFilters, ExtentsFollowTheOperation)
{
    // The top image covers 0 to 2 on both axes and the bottom one 10 to 13, with a gap between
    // them.
    const Image top = citest::solidImage(2, 2, {1, 0, 0, 1});
    const Image bottom = citest::solidImage(3, 3, {0, 0, 1, 1}).imageByApplyingTransform(
        AffineTransform::translation(10, 10));
    auto extentOf = [&](const char* name) {
        return Filter::filterWithName(name, {{"inputImage", top}, {"inputBackgroundImage", bottom}})
            ->outputImage()
            .extent();
    };
    EXPECT_EQ(extentOf("CISourceOverCompositing"), Rect(0, 0, 13, 13));
    // Atop multiplies by the background's alpha, so nothing can appear outside the background. The
    // other two report the union of both extents, 0 to 13, even though a minimum against
    // transparency is empty there.
    EXPECT_EQ(extentOf("CISourceAtopCompositing"), Rect(10, 10, 3, 3));
    EXPECT_EQ(extentOf("CIMinimumCompositing"), Rect(0, 0, 13, 13));

    // Source over of images that do not meet: each side unchanged.
    const Image both = Filter::filterWithName("CISourceOverCompositing",
                                              {{"inputImage", top}, {"inputBackgroundImage", bottom}})
                           ->outputImage();
    const citest::FloatBitmap out = citest::renderFloats(both, {0, 0, 13, 13});
    EXPECT_EQ(out.atCI(1, 1), (Pixel{1, 0, 0, 1}));
    EXPECT_EQ(out.atCI(11, 12), (Pixel{0, 0, 1, 1}));
    // A point in the gap: inside the union, yet covered by neither image, so it has to be clear.
    EXPECT_EQ(out.atCI(6, 6), (Pixel{0, 0, 0, 0}));
}

TEST(CICompositingFilters, BlendWithMaskMixesByTheMasksGrey)
{
    const Image red = citest::solidImage(3, 1, {1, 0, 0, 1});
    const Image blue = citest::solidImage(3, 1, {0, 0, 1, 1});
    // Mask: white, 50 % grey, black.
    const Image mask = citest::makeImage(3, 1, [](int x, int) -> Pixel {
        // Gives 1, 0.5 and 0 from left to right; the mask is opaque, so its grey alone sets the
        // mix.
        const float v = 1.0f - float(x) / 2;
        return {v, v, v, 1};
    });
    auto filter = Filter::filterWithName("CIBlendWithMask",
                                         {{"inputImage", red}, {"inputBackgroundImage", blue}, {"inputMaskImage", mask}});
    const citest::FloatBitmap out = citest::renderFloats(filter->outputImage(), {0, 0, 3, 1});
    expectNear(out.at(0, 0), {1, 0, 0, 1}, "white mask");
    expectNear(out.at(1, 0), {0.5f, 0, 0.5f, 1}, "grey mask");
    expectNear(out.at(2, 0), {0, 0, 1, 1}, "black mask");

    // No background: the image masked against transparency; only where image and mask meet.
    auto masked = Filter::filterWithName("CIBlendWithMask", {{"inputImage", red}, {"inputMaskImage", mask}});
    // With the background left out, the mask scales colour and alpha together: half of opaque red
    // is (0.5, 0, 0, 0.5), still premultiplied.
    const Image result = masked->outputImage();
    EXPECT_EQ(result.extent(), Rect(0, 0, 3, 1));
    const citest::FloatBitmap alone = citest::renderFloats(result, {0, 0, 3, 1});
    expectNear(alone.at(1, 0), {0.5f, 0, 0, 0.5f}, "grey mask, no background");
    expectNear(alone.at(2, 0), {0, 0, 0, 0}, "black mask, no background");
}

TEST(CIGeometryFilters, CropTransformAndClamp)
{
    // Red rises with x and green with y in quarters, so a pixel's colour tells which source pixel
    // it came from.
    const Image image = citest::makeImage(4, 4, [](int x, int y) -> Pixel {
        return {float(x) / 4, float(y) / 4, 0, 1};
    });
    auto crop = Filter::filterWithName("CICrop", {{"inputImage", image}, {"inputRectangle", Vector(1, 1, 2, 2)}});
    EXPECT_EQ(crop->outputImage().extent(), Rect(1, 1, 2, 2));

    auto move = Filter::filterWithName(
        "CIAffineTransform", {{"inputImage", image}, {"inputTransform", AffineTransform::translation(2, 0)}});
    const Image moved = move->outputImage();
    EXPECT_EQ(moved.extent(), Rect(2, 0, 4, 4));
    // The render starts at the moved image's corner, so its first pixel must be the source's pixel
    // (0, 0).
    EXPECT_EQ(citest::renderFloats(moved, {2, 0, 4, 4}).atCI(0, 0), (Pixel{0, 0, 0, 1}));

    // Clamp: an infinite image, edge pixels repeated, as opaque as the source's.
    auto clamp = Filter::filterWithName(
        "CIAffineClamp", {{"inputImage", image}, {"inputTransform", AffineTransform::scale(0.5, 0.5)}});
    const Image clamped = clamp->outputImage();
    EXPECT_TRUE(clamped.isInfinite());
    const citest::FloatBitmap out = citest::renderFloats(clamped, {-3, -3, 8, 8});
    EXPECT_EQ(out.atCI(0, 0)[3], 1.0f);
    EXPECT_EQ(out.atCI(7, 7)[3], 1.0f);
    // Scaled by half, the image ends at x = 2, and this pixel lies at x = 4. It shows the source's
    // last column, 3/4, not the 0.625 that averaging the last two columns would give.
    EXPECT_NEAR(out.atCI(7, 0)[0], 0.75, 1e-6); // right edge column of the source
    auto identity = Filter::filterWithName("CIAffineClamp", {{"inputImage", image}});
    // No transform is given, so the source keeps its size. The pixel at x = −2, y = 1 repeats the
    // left edge of row 1: red 0, green 1/4.
    EXPECT_EQ(citest::renderFloats(identity->outputImage(), {-2, 1, 1, 1}).at(0, 0), (Pixel{0, 0.25f, 0, 1}));
}

}  // namespace CompositingFiltersTest
