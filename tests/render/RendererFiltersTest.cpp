// The renderer's own filters beyond the blend table: source over's missing
// and disjoint inputs, Dissolve's pattern, and the filters of the layer walk.

#include "RenderTestSupport.h"

#include <optional>

namespace rendertest {
namespace RendererFiltersTest {
namespace {

// Looks filters up by their registered names, runs them on small synthetic images and checks what
// comes back. The apply helper passes a name and an input map to outputOfFilter, and the tests
// compare the resulting ci::Image directly, by extent, equality or null, or render a rectangle of
// it with renderCIRect and read single pixels. Bitmap coordinates count from the corner of the
// rendered rectangle, with row 0 at the top, while image y runs upwards. The lookup works by name,
// so registration in SetUp has to come before a test body.
class RendererFilters : public ::testing::Test {
protected:
    // GoogleTest calls this before each test of the fixture, so registration runs repeatedly in
    // one process and has to tolerate names that are already registered.
    void SetUp() override { registerRendererFilters(); }

    static ci::Image apply(const QString& name, const ci::ValueMap& inputs) { return outputOfFilter(name, inputs); }
};

// Pixels are premultiplied: the colour channels are already scaled by alpha. Pure blue at half
// alpha is therefore {0, 0, 0.5, 0.5}, not {0, 0, 1, 0.5}.
const Pixel kRed{1, 0, 0, 1};
const Pixel kHalfBlue{0, 0, 0.5f, 0.5f};
const Pixel kClear{0, 0, 0, 0};

TEST_F(RendererFilters, EveryFilterIsRegisteredUnderItsClassNameWithItsDisplayName)
{
    // The first string is the lookup key and the second the text shown to users. They are separate
    // values even where they are spelled alike, as in the last six rows.
    const std::pair<const char*, const char*> names[] = {
        {"ZVSourceOverCompositing", "Custom Source Over Filter"},
        {"ZVMultiplyFilter", "Custom Multiply Filter"},
        {"ZVDarkerColorFilter", "Custom DarkerColor Filter"},
        {"ZVLighterColorFilter", "Custom LighterColor Filter"},
        {"ZVDissolveFilter", "Custom Dissolve Filter"},
        {"ZVOpacityFilter", "Opacity filter"},
        {"ZVQuickMaskFilter", "ZV Quick Mask Filter"},
        {"ZVApplyMaskFilter", "Apply mask Filter"},
        {"ZVPreserveTransparencyFilter", "Preserve Transparency Filter"},
        {"ZVViewZoomFilter", "ZV Zoom Filter"},
        {"ZVBehindCompositing", "ZVBehindCompositing"},
        {"ZVSubtractBlendMode", "ZVSubtractBlendMode"},
        {"ZVDivideBlendMode", "ZVDivideBlendMode"},
        {"ZVReplaceBlendMode", "ZVReplaceBlendMode"},
        {"ZVAffineRescaleClampedFilter", "ZVAffineRescaleClampedFilter"},
        {"ZVQuickCropFilter", "ZVQuickCropFilter"},
    };
    for (const auto& [name, displayName] : names) {
        const ci::FilterDescription* description = ci::Filter::attributesForFilterName(name);
        // An assertion rather than an expectation, because the next lines dereference the
        // description.
        ASSERT_TRUE(description) << name;
        EXPECT_EQ(description->displayName, displayName);
        EXPECT_EQ(description->categories, rendererFilterCategories()) << name;
    }
}

TEST_F(RendererFilters, SourceOverAnswersWhatIsThere)
{
    // Left covers x 0 to 1 and right x 4 to 5, so columns 2 and 3 belong to neither. The union
    // still has to run from 0 to 6.
    const ci::Image left = solidImage(ci::Rect(0, 0, 2, 1), kRed);
    const ci::Image right = solidImage(ci::Rect(4, 0, 2, 1), kHalfBlue);

    // Disjoint extents: one image covering both, each unchanged.
    const ci::Image both = apply("ZVSourceOverCompositing", {{"inputImage", left}, {"inputBackgroundImage", right}});
    EXPECT_EQ(both.extent(), ci::Rect(0, 0, 6, 1));
    const Bitmap out = renderCIRect(both, ci::Rect(0, 0, 6, 1));
    EXPECT_TRUE(pixelNear(out.at(1, 0), kRed));
    // Column 3 lies in the gap, inside the combined extent but in neither image, so it has to stay
    // clear.
    EXPECT_TRUE(pixelNear(out.at(3, 0), kClear));
    EXPECT_TRUE(pixelNear(out.at(4, 0), kHalfBlue));

    // With one input missing the result compares equal to the other input, so the image is handed
    // through as it is. With both missing the result is null.
    EXPECT_EQ(apply("ZVSourceOverCompositing", {{"inputBackgroundImage", right}}), right);
    EXPECT_EQ(apply("ZVSourceOverCompositing", {{"inputImage", left}}), left);
    EXPECT_TRUE(apply("ZVSourceOverCompositing", {}).isNull());
    // The platform's filters answer nil with a missing input.
    EXPECT_TRUE(apply("ZVBehindCompositing", {{"inputImage", left}}).isNull());
    // Multiply does not fall back to the image it was given, unlike source over above: without a
    // background there is no result.
    EXPECT_TRUE(apply("ZVMultiplyFilter", {{"inputImage", left}}).isNull());
}

TEST_F(RendererFilters, ReplaceHidesTheBackgroundEvenWhereTheTopIsTransparent)
{
    // The first pixel of the top is clear. Source over would let red show through there, so
    // equality with the top tells replacing apart from compositing.
    const ci::Image top = rowImage({kClear, kHalfBlue});
    const ci::Image out = apply("ZVReplaceBlendMode", {{"inputImage", top}, {"inputBackgroundImage", solidImage(ci::Rect(0, 0, 2, 1), kRed)}});
    EXPECT_EQ(out, top);
}

// Dissolve's pattern over a 64 × 64 block of top alpha `alpha` over opaque white.
struct DissolveRender {
    Bitmap pixels;
    // Number of pixels that show the top layer at full opacity; the remaining ones are expected to
    // be background.
    int topCount = 0;
};

// Renders the dissolve of a blue top over opaque white and counts the pixels the top won. An empty
// zoom leaves inputZoomLevel out of the map altogether, which is a different case from passing 1.
DissolveRender dissolve(float alpha, const ci::Rect& bounds, std::optional<double> zoom)
{
    // Both images reach from -100 to 300, well past the rectangles the tests render, so image
    // edges do not influence the pattern. The top's blue is premultiplied and so equals its alpha.
    const ci::Image top = solidImage(ci::Rect(-100, -100, 400, 400), {0, 0, alpha, alpha});
    const ci::Image bottom = solidImage(ci::Rect(-100, -100, 400, 400), {1, 1, 1, 1});
    ci::ValueMap inputs{{"inputImage", top}, {"inputBackgroundImage", bottom}};
    if (zoom)
        inputs["inputZoomLevel"] = *zoom;
    DissolveRender result;
    result.pixels = renderCIRect(outputOfFilter("ZVDissolveFilter", inputs), bounds);
    for (int y = 0; y < result.pixels.height; ++y) {
        for (int x = 0; x < result.pixels.width; ++x) {
            const Pixel p = result.pixels.at(x, y);
            // Dissolve chooses between the layers instead of mixing them. With alpha 0.5 a chosen
            // pixel is opaque blue {0, 0, 1, 1}, while an ordinary blend would give {0.5, 0.5, 1,
            // 1}, which matches neither branch and fails.
            if (pixelNear(p, {0, 0, 1, 1}))
                ++result.topCount;
            else
                EXPECT_TRUE(pixelNear(p, {1, 1, 1, 1})) << "neither the top nor the background";
        }
    }
    return result;
}

TEST_F(RendererFilters, DissolveShowsTheOpaqueTopOnAboutAsManyPixelsAsItsAlpha)
{
    const ci::Rect block(0, 0, 64, 64);
    const int half = dissolve(0.5f, block, 1.0).topCount;
    // The block has 64 × 64 = 4096 pixels, so 2048 are expected at alpha 0.5. Integer division
    // makes the limits 1843 and 2252, which leaves about five points either way for an uneven
    // pattern.
    EXPECT_GT(half, 4096 * 45 / 100);
    EXPECT_LT(half, 4096 * 55 / 100);
    // The two ends are exact, without tolerance: alpha 0 must not let a single top pixel through,
    // and alpha 1 must not drop one.
    EXPECT_EQ(dissolve(0.0f, block, 1.0).topCount, 0);
    EXPECT_EQ(dissolve(1.0f, block, 1.0).topCount, 4096);
}

TEST_F(RendererFilters, DissolveIsStableUnderPanningAndRedraws)
{
    const DissolveRender first = dissolve(0.5f, ci::Rect(0, 0, 64, 64), 1.0);
    const DissolveRender again = dissolve(0.5f, ci::Rect(0, 0, 64, 64), 1.0);
    // Compares the whole pixel arrays for exact equality, so one pixel flickering between redraws
    // is enough to fail.
    EXPECT_EQ(first.pixels.pixels, again.pixels.pixels);
    // Moved by (16, 8): the overlapping pixels are the same.
    const DissolveRender panned = dissolve(0.5f, ci::Rect(16, 8, 64, 64), 1.0);
    // The overlap is 64 - 16 = 48 columns by 64 - 8 = 56 rows. Bitmap rows run downwards while
    // image y runs upwards, so moving the window up by 8 pushes shared content down 8 rows: image
    // pixel (16, 63) is first.at(16, 0) and panned.at(0, 8).
    for (int y = 0; y < 56; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Equality here means the pattern is tied to image coordinates. A pattern tied to the
            // rendered rectangle would crawl over the picture while scrolling.
            ASSERT_EQ(panned.pixels.at(x, y + 8), first.pixels.at(x + 16, y)) << x << ", " << y;
        }
    }
    // Without a zoom level the filter behaves as at zoom 1.
    EXPECT_EQ(dissolve(0.5f, ci::Rect(0, 0, 64, 64), std::nullopt).pixels.pixels, first.pixels.pixels);
}

TEST_F(RendererFilters, DissolveCellsAreOneScreenPixelBetweenHalfAndOneAndAHalf)
{
    // At zoom 0.5 a cell is 2 × 2 image pixels.
    const Bitmap cells = dissolve(0.5f, ci::Rect(0, 0, 32, 32), 0.5).pixels;
    int differingNeighbours = 0;
    // Steps of 2 land on the corner of each cell, since one screen pixel at zoom 0.5 spans 1 / 0.5
    // = 2 image pixels and the cells start at even coordinates.
    for (int y = 0; y < 32; y += 2) {
        for (int x = 0; x < 32; x += 2) {
            // Comparing the corner with its three neighbours covers all four pixels of the cell.
            EXPECT_EQ(cells.at(x, y), cells.at(x + 1, y));
            EXPECT_EQ(cells.at(x, y), cells.at(x, y + 1));
            EXPECT_EQ(cells.at(x, y), cells.at(x + 1, y + 1));
        }
    }
    // Below 0.5 the cells are single image pixels again.
    const Bitmap pixels = dissolve(0.5f, ci::Rect(0, 0, 32, 32), 0.4).pixels;
    // Uses the same 16 × 16 = 256 corners as above, but counts the pairs that differ; each
    // comparison adds 0 or 1.
    for (int y = 0; y < 32; y += 2)
        for (int x = 0; x < 32; x += 2)
            differingNeighbours += pixels.at(x, y) != pixels.at(x + 1, y);
    // With 2 × 2 cells the count would be 0. With independent pixels at alpha 0.5 about half of
    // the 256 pairs, 128, would differ, so 50 separates the two cases with a wide margin.
    EXPECT_GT(differingNeighbours, 50);
}

TEST_F(RendererFilters, OpacityScalesEveryChannel)
{
    const ci::Image image = rowImage({{0.5f, 0.25f, 1, 1}, kHalfBlue});
    const Bitmap out = renderCIRect(apply("ZVOpacityFilter", {{"inputImage", image}, {"inputOpacity", 0.5}}),
                                    ci::Rect(0, 0, 2, 1));
    // Alpha is scaled together with the colour because the pixels are premultiplied: {0.5, 0.25,
    // 1, 1} × 0.5 gives {0.25, 0.125, 0.5, 0.5}.
    EXPECT_TRUE(pixelNear(out.at(0, 0), {0.25f, 0.125f, 0.5f, 0.5f}));
    EXPECT_TRUE(pixelNear(out.at(1, 0), {0, 0, 0.25f, 0.25f}));
}

TEST_F(RendererFilters, QuickMaskTintsWhereTheMaskIsNotWhite)
{
    const ci::Color tint(1, 0.1, 0, 0.7);
    // The tint is given unpremultiplied and comes out premultiplied: 1 × 0.7 = 0.7 and 0.1 × 0.7 =
    // 0.07.
    const Pixel full{0.7f, 0.07f, 0, 0.7f};
    const ci::ValueMap canvas{{"inputColor", tint}, {"inputWidth", 4.0}, {"inputHeight", 2.0}};

    // No mask: the whole canvas at the colour's alpha, nothing outside it.
    const ci::Image plain = apply("ZVQuickMaskFilter", canvas);
    EXPECT_EQ(plain.extent(), ci::Rect(0, 0, 4, 2));
    EXPECT_TRUE(pixelNear(renderCIRect(plain, ci::Rect(0, 0, 4, 2)).at(3, 1), full));

    // White, 50 % grey, black; the rest of the canvas has no mask pixels.
    ci::ValueMap masked = canvas;
    // The mask occupies only x 0 to 2 at y 0 of the 4 × 2 canvas, so column 3 and the upper row
    // have no mask pixels.
    masked["inputImage"] = rowImage({{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}});
    const ci::Image image = apply("ZVQuickMaskFilter", masked);
    EXPECT_EQ(image.extent(), ci::Rect(0, 0, 4, 2));
    // The rectangle starts at x = -1, so bitmap column x shows image column x - 1. Bitmap row 1 is
    // image row 0, where the mask lies, and row 0 is the unmasked row above it.
    const Bitmap out = renderCIRect(image, ci::Rect(-1, 0, 6, 2));
    EXPECT_TRUE(pixelNear(out.at(1, 1), kClear));
    // The tint is weighted by one minus the grey: 0.7 × 0.5 = 0.35 and 0.07 × 0.5 = 0.035. White
    // therefore gives nothing and black the full tint.
    EXPECT_TRUE(pixelNear(out.at(2, 1), {0.35f, 0.035f, 0, 0.35f}));
    EXPECT_TRUE(pixelNear(out.at(3, 1), full));
    // Canvas pixels without a mask pixel count as black and get the full tint.
    EXPECT_TRUE(pixelNear(out.at(4, 1), full));
    EXPECT_TRUE(pixelNear(out.at(2, 0), full));
    // Bitmap columns 0 and 5 are image columns -1 and 4, just outside the canvas on either side.
    EXPECT_TRUE(pixelNear(out.at(0, 1), kClear));
    EXPECT_TRUE(pixelNear(out.at(5, 1), kClear));
}

TEST_F(RendererFilters, ApplyMaskMultipliesByTheMaskGreyAndTreatsTheOutsideByItsEdge)
{
    const ci::Image layer = solidImage(ci::Rect(0, 0, 4, 1), {1, 0.5f, 0, 1});
    // Mask over x = 1...2 only: grey 0.5 then black.
    const ci::Image mask = rowImage({{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}}).imageByApplyingTransform(
        ci::AffineTransform::translation(1, 0));

    // The mask covers two of the four columns. The edge colour and the white-edge flag describe
    // the area beyond it and are passed as a matching pair in both calls.
    const ci::Image white = apply("ZVApplyMaskFilter", {{"inputImage", layer}, {"inputMaskImage", mask},
                                                        {"inputColor", ci::Color::white()}, {"inputMaskIsWhiteEdge", true}});
    EXPECT_EQ(white.extent(), layer.extent());
    const Bitmap shown = renderCIRect(white, ci::Rect(0, 0, 4, 1));
    EXPECT_TRUE(pixelNear(shown.at(0, 0), {1, 0.5f, 0, 1}));
    // Grey 0.5 scales all four premultiplied channels: {1, 0.5, 0, 1} becomes {0.5, 0.25, 0, 0.5}.
    // The tolerance is given explicitly for the grey pixel.
    EXPECT_TRUE(pixelNear(shown.at(1, 0), {0.5f, 0.25f, 0, 0.5f}, 1e-3f));
    EXPECT_TRUE(pixelNear(shown.at(2, 0), kClear));
    EXPECT_TRUE(pixelNear(shown.at(3, 0), {1, 0.5f, 0, 1}));

    const ci::Image black = apply("ZVApplyMaskFilter", {{"inputImage", layer}, {"inputMaskImage", mask},
                                                        {"inputColor", ci::Color::black()}, {"inputMaskIsWhiteEdge", false}});
    const Bitmap hidden = renderCIRect(black, ci::Rect(0, 0, 4, 1));
    // Column 0 lies outside the mask: kept with a white edge, hidden with a black one. Column 1
    // lies under the mask, so its value is the same in both renders.
    EXPECT_TRUE(pixelNear(hidden.at(0, 0), kClear));
    EXPECT_TRUE(pixelNear(hidden.at(1, 0), {0.5f, 0.25f, 0, 0.5f}, 1e-3f));
    EXPECT_TRUE(pixelNear(hidden.at(3, 0), kClear));

    // A missing mask gives no image at all, not the unmasked layer.
    EXPECT_TRUE(apply("ZVApplyMaskFilter", {{"inputImage", layer}}).isNull());
}

TEST_F(RendererFilters, PreserveTransparencyTakesTheOriginalsAlpha)
{
    const ci::Image image = rowImage({{1, 0, 0, 1}, {0, 0.5f, 0, 0.5f}, {0, 0, 1, 1}});
    const ci::Image original = rowImage({{0, 0, 0, 0.5f}, {1, 1, 1, 1}, kClear});
    const ci::Image out = apply("ZVPreserveTransparencyFilter", {{"inputImage", image}, {"inputOriginalImage", original}});
    EXPECT_EQ(out.extent(), original.extent());
    const Bitmap pixels = renderCIRect(out, ci::Rect(0, 0, 3, 1));
    // Opaque red takes the original's alpha of 0.5, and its premultiplied colour shrinks with it
    // to 0.5.
    EXPECT_TRUE(pixelNear(pixels.at(0, 0), {0.5f, 0, 0, 0.5f}));
    // The colour is unpremultiplied before the new alpha goes on: green 0.5 at alpha 0.5 is full
    // green, and at alpha 1 it becomes {0, 1, 0, 1}. The white of the original plays no part.
    EXPECT_TRUE(pixelNear(pixels.at(1, 0), {0, 1, 0, 1}));
    // A fully transparent original gives a fully transparent result.
    EXPECT_TRUE(pixelNear(pixels.at(2, 0), kClear));
}

TEST_F(RendererFilters, ClampedRescaleKeepsTheBorderOpaque)
{
    const ci::Image image = solidImage(ci::Rect(0, 0, 100, 100), {0.2f, 0.4f, 0.6f, 1});
    // Plain resampling at the edge would mix in clear pixels from outside the image and leave a
    // translucent rim. The clamped rescale has to avoid that.
    const ci::Image scaled = apply("ZVAffineRescaleClampedFilter",
                                   {{"inputImage", image}, {"inputTransform", ci::AffineTransform::scale(2, 2)}});
    EXPECT_EQ(scaled.extent(), ci::Rect(0, 0, 200, 200));
    const Bitmap out = renderCIRect(scaled, ci::Rect(0, 0, 200, 200));
    // With i at 0 and 199 the three checks reach all four corners, where two edges meet.
    for (int i : {0, 199}) {
        EXPECT_TRUE(pixelNear(out.at(i, 0), {0.2f, 0.4f, 0.6f, 1}));
        EXPECT_TRUE(pixelNear(out.at(0, i), {0.2f, 0.4f, 0.6f, 1}));
        EXPECT_TRUE(pixelNear(out.at(199, i), {0.2f, 0.4f, 0.6f, 1}));
    }
}

TEST_F(RendererFilters, QuickCropKeepsWholePixelsAndFadesHalfPixels)
{
    const ci::Image image = solidImage(ci::Rect(0, 0, 6, 1), kRed);
    // The vector holds x, y, width and height, so the crop runs from x = 1 to 4 and keeps columns
    // 1, 2 and 3.
    const ci::Image exact = apply("ZVQuickCropFilter", {{"inputImage", image}, {"inputRectangle", ci::Vector(1, 0, 3, 1)}});
    const Bitmap kept = renderCIRect(exact, ci::Rect(0, 0, 6, 1));
    EXPECT_TRUE(pixelNear(kept.at(0, 0), kClear));
    for (int x = 1; x < 4; ++x)
        EXPECT_TRUE(pixelNear(kept.at(x, 0), kRed)) << x;
    EXPECT_TRUE(pixelNear(kept.at(4, 0), kClear));

    // An edge a quarter pixel inside a pixel centre: that pixel at half strength.
    const ci::Image soft = apply("ZVQuickCropFilter",
                                 {{"inputImage", image}, {"inputRectangle", ci::Vector(1.25, -1, 3.5, 3)}});
    // The crop spans x from 1.25 to 1.25 + 3.5 = 4.75. The centres of pixels 1 and 4, at 1.5 and
    // 4.5, lie 0.25 inside an edge and come out at half strength. In y it runs from -1 to 2, so
    // the horizontal edges stay away from the row.
    const Bitmap faded = renderCIRect(soft, ci::Rect(0, 0, 6, 1));
    EXPECT_TRUE(pixelNear(faded.at(1, 0), {0.5f, 0, 0, 0.5f}));
    EXPECT_TRUE(pixelNear(faded.at(2, 0), kRed));
    EXPECT_TRUE(pixelNear(faded.at(4, 0), {0.5f, 0, 0, 0.5f}));

    // A wide row: the pixels between the faded ends kept as they are.
    const ci::Image wide = solidImage(ci::Rect(0, 0, 40, 1), kRed);
    const Bitmap wideRow = renderCIRect(
        apply("ZVQuickCropFilter", {{"inputImage", wide}, {"inputRectangle", ci::Vector(2.25, -1, 35.5, 3)}}),
        ci::Rect(0, 0, 40, 1));
    for (int x = 0; x < 40; ++x) {
        // The crop ends at 2.25 + 35.5 = 37.75, so pixels 2 and 37 are the half-strength ends, 3
        // to 36 are full and the rest are clear.
        const float expected = x == 2 || x == 37 ? 0.5f : x > 2 && x < 37 ? 1.0f : 0.0f;
        EXPECT_TRUE(pixelNear(wideRow.at(x, 0), {expected, 0, 0, expected})) << x;
    }

    EXPECT_TRUE(apply("ZVQuickCropFilter", {{"inputRectangle", ci::Vector(0, 0, 1, 1)}}).isNull());
}

TEST_F(RendererFilters, ViewZoomFilterKeepsThePixels)
{
    const ci::Image image = rowImage({kRed, kHalfBlue});
    // The output compares equal to the input, so it is the image itself and not a resampled one.
    EXPECT_EQ(apply("ZVViewZoomFilter", {{"inputImage", image}}), image);
}

} // namespace
}  // namespace RendererFiltersTest
} // namespace rendertest
