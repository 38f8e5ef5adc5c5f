// The blend-brush filter: its declaration, the masked source-over worked out
// by hand, its domain, and renders of a part equal to the same part of a
// whole render.

#include "../ci/EngineTestSupport.h"

#include "paint/ZVBlendBrushFilter.h"

#include <gtest/gtest.h>

namespace ZVBlendBrushFilterTest {

namespace {

using citest::Pixel;

// Registers the class on each call, so a test can use this helper without any setup and in any
// order. Null images are passed on unchanged, which lets the declaration test check that a missing
// top or bottom gives a null result.
ci::Image blend(const ci::Image& top, const ci::Image& mask, const ci::Image& bottom)
{
    ci::registerFilterClass<ZVBlendBrushFilter>();
    const auto filter = ci::Filter::filterWithName(QStringLiteral("ZVBlendBrushFilter"));
    filter->setValue(top, QStringLiteral("inputImage"));
    filter->setValue(mask, QStringLiteral("inputMaskImage"));
    filter->setValue(bottom, QStringLiteral("inputBackgroundImage"));
    return filter->outputImage();
}

// A mask of alpha m whose colour is not the mask's business.
Pixel maskPixel(float m) { return {0, m, 0.5f * m, m}; }

} // namespace

TEST(BlendBrushFilter, DeclaresItsNameCategoriesAndThreeImageInputs)
{
    ci::registerFilterClass<ZVBlendBrushFilter>();
    const ci::FilterDescription* d = ci::Filter::attributesForFilterName(QStringLiteral("ZVBlendBrushFilter"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->displayName, QStringLiteral("Blend brush filter"));
    EXPECT_EQ(d->categories, QStringList({"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                                          "CICategoryInterlaced", "CICategoryNonSquarePixels"}));
    // The count together with the lookups below proves that the filter takes these three inputs
    // and no others.
    ASSERT_EQ(d->inputs.size(), 3u);
    for (const char* key : {"inputImage", "inputMaskImage", "inputBackgroundImage"}) {
        const ci::InputDescription* input = d->input(QString::fromLatin1(key));
        ASSERT_NE(input, nullptr) << key;
        EXPECT_EQ(input->kind, ci::Value::Kind::Image) << key;
        EXPECT_TRUE(input->required) << key;
    }
    // Nil in, nil out.
    const ci::Image some = citest::solidImage(2, 2, {1, 0, 0, 1});
    EXPECT_TRUE(blend(some, some, {}).isNull());
    EXPECT_TRUE(blend({}, some, some).isNull());
}

TEST(BlendBrushFilter, TheMaskedTopIsLaidOverTheBottom)
{
    // T = (0.8, 0.6, 0, 1); t = T × m; out = t + (1 − t.a) × B.
    const Pixel top{0.8f, 0.6f, 0, 1};
    const Pixel opaque{0.2f, 0.4f, 0.6f, 1};
    // The opaque bottom at half alpha, with its colour halved too because it is premultiplied.
    const Pixel half{0.1f, 0.2f, 0.3f, 0.5f};
    const struct {
        Pixel top;
        float m;
        Pixel bottom;
        Pixel expected;
    } cases[] = {
        {top, 0, opaque, opaque},
        {top, 0.5f, opaque, {0.5f, 0.5f, 0.3f, 1}},
        {top, 1, opaque, top},
        {top, 0, half, half},
        {top, 0.5f, half, {0.45f, 0.4f, 0.15f, 0.75f}},
        {top, 1, half, top},
        // A half-transparent top at a full mask lets half of the bottom through.
        {{0.4f, 0.3f, 0, 0.5f}, 1, half, {0.45f, 0.4f, 0.15f, 0.75f}},
        // A transparent top lets the bottom through whatever the mask.
        {{0, 0, 0, 0}, 0, opaque, opaque},
        {{0, 0, 0, 0}, 0.5f, half, half},
        {{0, 0, 0, 0}, 1, opaque, opaque},
    };
    for (const auto& c : cases) {
        // Reads the centre of a 3 × 3 render, a pixel that has neighbours on all sides, so the
        // edge of the images plays no part.
        const Pixel out = citest::renderFloats(blend(citest::solidImage(3, 3, c.top),
                                                     citest::solidImage(3, 3, maskPixel(c.m)),
                                                     citest::solidImage(3, 3, c.bottom)),
                                               ci::Rect(0, 0, 3, 3))
                              .atCI(1, 1);
        // The tolerance absorbs float rounding, since values such as 0.6 × 0.5 have no exact
        // binary form.
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(out[ch], c.expected[ch], 1e-6) << "m " << c.m << " channel " << ch << " top alpha "
                                                       << c.top[3] << " bottom alpha " << c.bottom[3];
    }
}

TEST(BlendBrushFilter, TheDomainIsTheBottomAndWhereTopAndMaskMeet)
{
    const Pixel red{1, 0, 0, 1};
    const Pixel blue{0, 0, 1, 1};
    // Whole-pixel shifts with nearest sampling move the image without mixing pixels, so colours
    // can be compared exactly. Shifts add up: the mask placed at x = 5 and moved by another 20
    // starts at x = 25, well clear of the top, which ends at 10.
    auto placed = [](const ci::Image& image, double x, double y) {
        return image.imageByApplyingTransform(ci::AffineTransform::translation(x, y), ci::Sampling::Nearest);
    };
    // Bottom 4 × 4 at the origin; top 10 × 2 at (0, 0); mask 10 × 10 at (5, 0).
    const ci::Image bottom = citest::solidImage(4, 4, blue);
    const ci::Image top = citest::solidImage(10, 2, red);
    const ci::Image mask = placed(citest::solidImage(10, 10, maskPixel(1)), 5, 0);
    const ci::Image out = blend(top, mask, bottom);
    // Top and mask share x 5 to 10 and y 0 to 2. The smallest rectangle around that area and the 4
    // × 4 bottom is 10 × 4, so the extent also takes in spots that neither covers.
    EXPECT_EQ(out.extent(), ci::Rect(0, 0, 10, 4));
    // Rendered larger than the extent, so that a pixel outside it, at x = 11, can be read. The
    // pixel at (7, 3) lies inside the extent but above the top's two rows, and must still be
    // transparent.
    const citest::FloatBitmap pixels = citest::renderFloats(out, ci::Rect(0, 0, 12, 6));
    EXPECT_EQ(pixels.atCI(1, 1), blue) << "the bottom, where no mask is";
    EXPECT_EQ(pixels.atCI(7, 1), red) << "top and mask beyond the bottom";
    EXPECT_EQ(pixels.atCI(7, 3), (Pixel{0, 0, 0, 0})) << "mask without top";
    EXPECT_EQ(pixels.atCI(11, 1), (Pixel{0, 0, 0, 0}));

    // Top and mask apart: the bottom's extent alone.
    EXPECT_EQ(blend(top, placed(mask, 20, 20), bottom).extent(), bottom.extent());
}

TEST(BlendBrushFilter, ARenderOfAPartEqualsThatPartOfTheWholeRender)
{
    // Alpha runs from 0 to 1 in tenths, and the colour is multiplied by it to stay premultiplied.
    // At (3, 2) it is 27 % 11 = 5, so 0.5.
    const ci::Image top = citest::makeImage(16, 12, [](int x, int y) {
        const float a = float((x * 7 + y * 3) % 11) / 10;
        return Pixel{a * float(x) / 16, a * float(y) / 12, a * 0.5f, a};
    });
    // Mask steps of a quarter change from one pixel to the next: (3, 2) gives 7 % 5 = 2, so 0.5,
    // and (4, 2) gives 0.75. A render shifted by a pixel would therefore not match.
    const ci::Image mask = citest::makeImage(16, 12, [](int x, int y) { return maskPixel(float((x + 2 * y) % 5) / 4); });
    const ci::Image bottom = citest::makeImage(16, 12, [](int x, int y) {
        return Pixel{float(y) / 12, float(x % 3) / 3, float(x) / 16, 1};
    });
    const ci::Image out = blend(top, mask, bottom);
    const citest::FloatBitmap whole = citest::renderFloats(out, ci::Rect(0, 0, 16, 12));
    // The part starts away from the origin on both axes. Its bitmap is read from its own corner,
    // so (0, 0) there is (3, 2) in the whole render. Equality is exact, without a tolerance.
    const ci::Rect part(3, 2, 5, 4);
    const citest::FloatBitmap cropped = citest::renderFloats(out, part);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(cropped.atCI(x, y), whole.atCI(x + 3, y + 2)) << x << ", " << y;
}

}  // namespace ZVBlendBrushFilterTest
