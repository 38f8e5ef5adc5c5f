// Layer trees built in memory composite to the pixels computed by hand:
// stacking and opacity, nested and pass-through groups, clipping runs, layer
// masks, the floating selection, the quick-mask tint, the overlay layer,
// stopping points, and the renderer's kept images. The canvas is 8 × 6.

#include "RenderTestSupport.h"

#include "model/IMCIImageHolderLayer.h"
#include "model/IMMask.h"
#include "model/IMSelectionMoveLayer.h"

namespace rendertest {
namespace ZVRendererCompositeTest {
namespace {

const platform::Rect kCanvas(0, 0, 8, 6);
const platform::Rect kLeftHalf(0, 0, 4, 6);
const Pixel kClear{0, 0, 0, 0};
const Pixel kRed{1, 0, 0, 1};
const Pixel kBlue{0, 0, 1, 1};
const Pixel kWhite{1, 1, 1, 1};

Pixel grey(float value, float alpha = 1)
{
    return {value * alpha, value * alpha, value * alpha, alpha};
}

Bytes greyBytes(int value)
{
    return bgra(value, value, value, 255);
}

using Composite = RendererFixture;

TEST_F(Composite, NothingVisibleGivesNil)
{
    const auto layer = solidLayer(kCanvas, bgra(255, 0, 0, 255));
    addOnTop(layer);
    EXPECT_TRUE(renderer->viewImageForVisibleRect({0, 0, 0, 0}, 1).isNull());
    layer->setVisible(false);
    EXPECT_TRUE(renderer->viewImageForVisibleRect({0, 0, 8, 6}, 1).isNull());
    layer->setVisible(true);
    layer->setOpacity(0);
    EXPECT_TRUE(renderer->viewImageForVisibleRect({0, 0, 8, 6}, 1).isNull());
    // A layer entirely outside the rectangle, or met by less than a pixel.
    layer->setOpacity(100);
    EXPECT_TRUE(renderer->imageForLayerVisibleRect(layer, {20, 0, 4, 4}, 1, 10).isNull());
    EXPECT_TRUE(renderer->imageForLayerVisibleRect(layer, {7.5, 0, 4, 4}, 1, 10).isNull());
}

TEST_F(Composite, LayersStackBottomUpWithTheirOpacity)
{
    addOnTop(solidLayer(kCanvas, bgra(255, 0, 0, 255)));
    const auto top = solidLayer({2, 1, 3, 2}, bgra(0, 0, 102, 102)); // blue 0.4 at alpha 0.4
    addOnTop(top);

    Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(0, 0), kRed, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(2, 1), {0.6f, 0, 0.4f, 1}, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(4, 2), {0.6f, 0, 0.4f, 1}, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(5, 2), kRed, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(2, 3), kRed, kByteTolerance));

    top->setOpacity(50);
    out = composite();
    EXPECT_TRUE(pixelNear(out.at(3, 2), {0.8f, 0, 0.2f, 1}, kByteTolerance));
    // The image of the layer alone carries its opacity too.
    const Bitmap alone = render(renderer->imageForLayer(top));
    EXPECT_TRUE(pixelNear(alone.at(3, 2), {0, 0, 0.2f, 0.2f}, kByteTolerance));
    EXPECT_TRUE(pixelNear(alone.at(0, 0), kClear));
}

// A grey 0.6 background; a group holding white over the left half and, above
// it, an opaque 0.4 grey in Multiply over the whole canvas.
class Groups : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        addOnTop(solidLayer(kCanvas, greyBytes(153)));
        group = IMGroupLayer::create();
        group->addSublayer(solidLayer(kCanvas, greyBytes(102), 37));
        group->addSublayer(solidLayer(kLeftHalf, greyBytes(255)));
    }
    IMGroupLayer::Pointer group;
};

TEST_F(Groups, APassThroughGroupBlendsItsChildrenIntoWhatLiesBeneath)
{
    addOnTop(group);
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), grey(0.4f), kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), grey(0.24f), kByteTolerance));
    // Asked for alone it answers nil: its children went into the composite.
    EXPECT_TRUE(renderer->imageForLayer(group).isNull());
}

TEST_F(Groups, AGroupThatCannotPassThroughIsFlattenedFirst)
{
    // Pass Through at opacity 90: the multiply sees only the white, then the
    // flattened 0.4 grey goes over the background at 90 %.
    group->setCompositeOperator(63);
    group->setOpacity(90);
    addOnTop(group);
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), grey(0.42f), kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), grey(0.42f), kByteTolerance));
    EXPECT_TRUE(pixelNear(render(renderer->imageForLayer(group)).at(6, 1), grey(0.4f, 0.9f), kByteTolerance));
}

TEST_F(Groups, APassThroughGroupInsideAFlattenedGroupIsFlattenedToo)
{
    const auto outer = IMGroupLayer::create();
    outer->setOpacity(90);
    outer->addSublayer(group); // Pass Through at 100 %, but its ancestor is not
    addOnTop(outer);
    EXPECT_FALSE(renderer->_canGroupLayerUsePassThroughCompositeMode(*group));
    EXPECT_TRUE(renderer->_canGroupLayerUsePassThroughCompositeMode(*group, false));
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), grey(0.42f), kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), grey(0.42f), kByteTolerance));
}

TEST_F(Groups, AGroupWithAVisibleMaskIsFlattenedAndMasked)
{
    group->setLayerMask(solidMask(kLeftHalf, 255, 1));
    addOnTop(group);
    EXPECT_FALSE(renderer->_canGroupLayerUsePassThroughCompositeMode(*group));
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), grey(0.4f), kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), grey(0.6f), kByteTolerance));
    group->layerMask()->setVisible(false);
    EXPECT_TRUE(renderer->_canGroupLayerUsePassThroughCompositeMode(*group));
}

TEST_F(Composite, DissolveAtTheBottomDissolvesAgainstTransparency)
{
    const auto layer = solidLayer(kCanvas, bgra(0, 0, 128, 128), 62);
    addOnTop(layer);
    const Bitmap first = composite();
    int shown = 0, clear = 0;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Pixel p = first.at(x, y);
            if (pixelNear(p, kBlue, kByteTolerance))
                ++shown;
            else if (pixelNear(p, kClear))
                ++clear;
        }
    }
    EXPECT_EQ(shown + clear, 48);
    EXPECT_GT(shown, 0);
    EXPECT_GT(clear, 0);
    EXPECT_EQ(composite().pixels, first.pixels);
    // Panning: a view of part of the canvas shows the same pattern there.
    const platform::Rect part(3, 2, 4, 3);
    const Bitmap panned = render(renderer->viewImageForVisibleRect({3, 6 - 2 - 3, 4, 3}, 1.0f), part);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(panned.at(x, y), first.at(x + 3, y + 2));

    // The same at the bottom of a flattened group.
    model->rootLayer()->removeAllSublayers();
    const auto group = IMGroupLayer::create();
    group->setCompositeOperator(39);
    group->addSublayer(layer);
    addOnTop(group);
    EXPECT_EQ(composite().pixels, first.pixels);
}

class Clipping : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        base = solidLayer(kLeftHalf, bgra(255, 0, 0, 255));
        clip = solidLayer(kCanvas, bgra(0, 0, 255, 255));
        clip->setIsClippingMaskLayer(true);
        addOnTop(base);
        addOnTop(clip);
    }
    IMBitmapLayer::Pointer base;
    IMBitmapLayer::Pointer clip;
};

TEST_F(Clipping, TheClippedStackTakesTheBaseLayersAlpha)
{
    Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), kBlue, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), kClear));

    // A half transparent base: the clipped stack is half transparent there too.
    model->rootLayer()->removeSublayer(base);
    base = solidLayer(kLeftHalf, bgra(102, 0, 0, 102));
    model->rootLayer()->addSublayer(base);
    out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), {0, 0, 0.4f, 0.4f}, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), kClear));
}

TEST_F(Clipping, ClippingLayersDrawOnlyThroughAVisibleBase)
{
    base->setVisible(false);
    EXPECT_TRUE(renderer->viewImageForVisibleRect({0, 0, 8, 6}, 1).isNull());

    // At the bottom of a group, with nothing below it, it is never drawn.
    base->setVisible(true);
    const auto group = IMGroupLayer::create();
    group->addSublayer(clip);
    addOnTop(group);
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), kRed, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), kClear));
}

TEST_F(Clipping, AHiddenClippingLayerInTheRunIsSkipped)
{
    clip->setVisible(false);
    const auto second = solidLayer(kCanvas, bgra(0, 255, 0, 255), 44); // green in Screen
    second->setIsClippingMaskLayer(true);
    addOnTop(second);
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), {1, 1, 0, 1}, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), kClear));
    // Not a clipping layer any more: the run stops below it and it is drawn in full.
    second->setIsClippingMaskLayer(false);
    EXPECT_TRUE(pixelNear(composite().at(6, 1), {0, 1, 0, 1}, kByteTolerance));
}

class Masks : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        layer = solidLayer(kCanvas, bgra(255, 0, 0, 255));
        addOnTop(layer);
    }
    IMBitmapLayer::Pointer layer;
};

TEST_F(Masks, TheMaskGreyMultipliesTheLayerAndTheEdgeTypeDecidesOutside)
{
    layer->setLayerMask(solidMask(kLeftHalf, 102, 0));
    Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), {0.4f, 0, 0, 0.4f}, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), kRed, kByteTolerance));

    layer->layerMask()->setEdgeType(1);
    out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), {0.4f, 0, 0, 0.4f}, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), kClear));

    layer->layerMask()->setVisible(false);
    EXPECT_TRUE(pixelNear(composite().at(1, 1), kRed, kByteTolerance));
}

TEST_F(Masks, AMaskWithoutPixelsInTheRectangleHidesOrShowsByItsEdge)
{
    layer->setLayerMask(solidMask({0, 0, 2, 2}, 0, 1));
    const platform::Rect away(4, 2, 4, 4);
    EXPECT_TRUE(renderer->imageForLayerVisibleRect(layer, away, 1, 10).isNull());
    layer->layerMask()->setEdgeType(0);
    const Bitmap out = render(renderer->imageForLayerVisibleRect(layer, away, 1, 10), away);
    EXPECT_TRUE(pixelNear(out.at(1, 1), kRed, kByteTolerance));
}

TEST_F(Masks, EachStoppingPointGivesTheChainSoFar)
{
    layer->setLayerMask(solidMask(kLeftHalf, 102, 0));
    layer->setOpacity(50);
    auto left = [&](std::int32_t placement) {
        return render(renderer->imageForLayerVisibleRect(layer, kCanvas, 1, placement)).at(1, 1);
    };
    EXPECT_TRUE(pixelNear(left(0), kRed, kByteTolerance));
    EXPECT_TRUE(pixelNear(left(4), kRed, kByteTolerance));
    EXPECT_TRUE(pixelNear(left(6), {0.4f, 0, 0, 0.4f}, kByteTolerance));
    EXPECT_TRUE(pixelNear(left(7), {0.4f, 0, 0, 0.4f}, kByteTolerance));
    EXPECT_TRUE(pixelNear(left(8), {0.2f, 0, 0, 0.2f}, kByteTolerance));
    EXPECT_TRUE(pixelNear(left(10), {0.2f, 0, 0, 0.2f}, kByteTolerance));
}

TEST_F(Masks, TheFloatingSelectionIsDrawnOverItsLayer)
{
    auto moved = IMSelectionMoveLayer::initWithWandContainer(holderOfSize(2, 2, bgra(0, 255, 0, 255)), QString());
    moved->setLayerOrigin({5, 3});
    layer->_setAttachedSelectionMoveLayer(moved);
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(5, 3), {0, 1, 0, 1}, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(4, 3), kRed, kByteTolerance));
    // Before placement 2 it is not in yet.
    EXPECT_TRUE(pixelNear(render(renderer->imageForLayerVisibleRect(layer, kCanvas, 1, 1)).at(5, 3), kRed,
                          kByteTolerance));
    EXPECT_TRUE(pixelNear(render(renderer->imageForLayerVisibleRect(layer, kCanvas, 1, 2)).at(5, 3), {0, 1, 0, 1},
                          kByteTolerance));
}

TEST_F(Composite, TheQuickMaskTintsTheCanvasWhereTheMaskIsNotWhite)
{
    addOnTop(solidLayer(kCanvas, greyBytes(255)));
    // Selected (white) on the left three columns; the rest has no mask pixels.
    auto mask = IMMask::initWithWandContainer(holderOfSize(3, 6, bgra(255, 255, 255, 255)), QStringLiteral("Quick Mask"));
    renderer->quickMask = mask;
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), kWhite, kByteTolerance));
    // 0.7 of (1, 0.1, 0) over white.
    EXPECT_TRUE(pixelNear(out.at(6, 1), {1, 0.37f, 0.3f, 1}, kByteTolerance));

    // Read back at zoom 1 the tint is there too, and the two agree.
    const Bitmap readBack = render(renderer->imageForRenderingRect(kCanvas));
    EXPECT_EQ(readBack.pixels, out.pixels);
}

TEST_F(Composite, TheOverlayLayerGoesOnTopAndStaysWhenLayerRenderingIsDisabled)
{
    addOnTop(solidLayer(kCanvas, greyBytes(255)));
    model->setOverlayLayer(solidLayer({1, 1, 2, 2}, bgra(0, 0, 255, 255)));
    EXPECT_TRUE(renderer->overlayLayer());
    Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), kBlue, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(4, 4), kWhite, kByteTolerance));

    renderer->setLayerRenderingDisabled(true);
    out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), kBlue, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(4, 4), kClear));

    model->setOverlayLayer(nullptr);
    EXPECT_TRUE(renderer->viewImageForVisibleRect({0, 0, 8, 6}, 1).isNull());
}

TEST_F(Composite, ReadBackAtZoomOneEqualsTheViewComposite)
{
    addOnTop(solidLayer(kCanvas, bgra(255, 0, 0, 255)));
    addOnTop(solidLayer({3, 0, 4, 4}, bgra(0, 102, 0, 153), 40));
    const platform::Rect area(2, 1, 5, 3);
    const Bitmap readBack = render(renderer->imageForRenderingRect(area), area);
    // The view asks in Core Image space: y counted from the bottom.
    const Bitmap view = render(renderer->viewImageForVisibleRect({2, 6 - 1 - 3, 5, 3}, 1.0f), area);
    EXPECT_EQ(readBack.pixels, view.pixels);
    EXPECT_EQ(readBack.pixels, render(renderer->viewImageForVisibleRect({0, 0, 8, 6}, 1.0f), area).pixels);
}

TEST_F(Composite, AFractionalRectangleTakesWholePixelsUnmoved)
{
    const auto holder = holderOfSize(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            setPixel(holder, x, y, bgra(51 * (x % 6), 51 * y, 0, 255));
    const auto layer = IMBitmapLayer::initWithWandContainer(holder, QStringLiteral("pattern"));
    layer->setLayerOrigin({1, 1});
    addOnTop(layer);
    const ci::Image image = renderer->imageForLayerVisibleRect(layer, {1.5, 1.25, 3, 2.5}, 1.0f, 10);
    // Layer pixels 0...3 by 0...2: canvas (1, 1) to (5, 4).
    EXPECT_EQ(image.extent(), ci::Rect(1, 6 - 4, 4, 3));
    const Bitmap out = render(image);
    EXPECT_TRUE(pixelNear(out.at(1, 1), fromBytes(bgra(0, 0, 0, 255))));
    EXPECT_TRUE(pixelNear(out.at(4, 3), fromBytes(bgra(153, 102, 0, 255))));
    EXPECT_TRUE(pixelNear(out.at(5, 3), kClear));
}

TEST_F(Composite, ImageHolderLayersAreDrawnByTheirImage)
{
    addOnTop(solidLayer(kCanvas, greyBytes(255)));
    const auto holder = IMCIImageHolderLayer::create();
    holder->setCIImage(solidImage(ci::Rect(0, 0, 2, 2), kRed)); // the bottom-left corner of the canvas
    holder->setCompositeOperator(37);
    addOnTop(holder);
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(0, 5), kRed, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(0, 3), kWhite, kByteTolerance));
}

TEST_F(Composite, ALayerOfUnknownKindAssertsAndDrawsNothing)
{
    addOnTop(solidLayer(kCanvas, greyBytes(255)));
    addOnTop(IMEditableLayer::create());
    AssertionCounter assertions;
    const Bitmap out = composite();
    EXPECT_EQ(assertions.count, 1);
    EXPECT_TRUE(pixelNear(out.at(3, 3), kWhite, kByteTolerance));
}

TEST_F(Composite, UnchangedLayersKeepTheirImageAcrossPasses)
{
    const auto layer = solidLayer(kCanvas, bgra(255, 0, 0, 255));
    addOnTop(layer);
    composite();
    const ci::Image kept = layer->_cachedCIImage();
    ASSERT_FALSE(kept.isNull());
    EXPECT_FALSE(layer->isDirty());
    composite();
    EXPECT_EQ(layer->_cachedCIImage(), kept);

    // A changed layer is drawn from its pixels anew.
    setPixel(layer->layerPixelsHolder(), 0, 0, bgra(0, 0, 255, 255));
    layer->setDirty(true);
    const Bitmap out = composite();
    EXPECT_NE(layer->_cachedCIImage(), kept);
    EXPECT_TRUE(pixelNear(out.at(0, 0), kBlue, kByteTolerance));

    // A taller canvas moves the kept image with it.
    model->setImageSize({8, 10});
    const Bitmap taller = composite();
    EXPECT_TRUE(pixelNear(taller.at(0, 0), kBlue, kByteTolerance));
    EXPECT_TRUE(pixelNear(taller.at(0, 7), kClear));

    // Not drawn in a pass: its image goes at the end of that pass.
    layer->setVisible(false);
    composite();
    EXPECT_TRUE(layer->_cachedCIImage().isNull());
}

} // namespace
}  // namespace ZVRendererCompositeTest
} // namespace rendertest
