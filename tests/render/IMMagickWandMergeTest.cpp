/*
 * Checks the ways the model turns several layers into one image: merging, saving, printing, the
 * composite for filters, and copying a layer. The fixture stacks three solid layers of different
 * colours, one of them hidden, so a pixel's colour tells which layers took part. Results are read
 * as raw bytes from holders and buffers, or as floats where the result is a Core Image image.
 * Where the memory for a flat image cannot be had, the tests expect an empty answer and an
 * unchanged layer tree.
 */
#include "RenderTestSupport.h"

#include "../model/LayerTestSupport.h"

#include "model/IMQuickMaskLayer.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "support/AddressSpaceLimit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace IMMagickWandMergeTest {

namespace {

using rendertest::bgra;
using rendertest::Bytes;
using rendertest::solidLayer;

// Coordinates start at the holder's own corner. For a merge of (5, 0, 2, 2), holder pixel (0, 0)
// is canvas pixel (5, 0).
Bytes holderPixel(const ZVLayerPixelsHolder::Pointer& holder, int x, int y)
{
    return layertest::pixelAt(holder, x, y);
}

// An 8 × 6 canvas: red (0, 0, 4, 4) on top, a hidden green (6, 4, 2, 2),
// blue (5, 0, 2, 2) at the bottom.
class MergeTest : public rendertest::RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        blue = solidLayer({5, 0, 2, 2}, bgra(0, 0, 255, 255));
        green = solidLayer({6, 4, 2, 2}, bgra(0, 255, 0, 255));
        green->setVisible(false);
        red = solidLayer({0, 0, 4, 4}, bgra(255, 0, 0, 255));
        red->setName(QStringLiteral("Red"));
        // addOnTop inserts at index 0, so the layer added last ends up on top.
        addOnTop(blue);
        addOnTop(green);
        addOnTop(red);
        // The flatten test reads these values back from the save and print holders.
        model->setImageResolution({300, 300});
        model->setImageUnits(1);
    }

    IMBitmapLayer::Pointer red, green, blue;

    // 0 when every flat image of the layers answers none and the layers
    // are as they were, else the first that did not. Plain answers, so it
    // can run in a child process too.
    int flatImagesWithoutTheirMemory(const IMLayerList& layers)
    {
        // The list taken here is compared at the end, so a failed merge that dropped, added or
        // reordered layers gives 5.
        const IMLayerList before = model->layersList();
        if (model->pixelHolderOfMergedLayers(layers, false))
            return 1;
        if (model->mergeLayers(layers))
            return 2;
        if (model->pixelHolderForSaveOperation())
            return 3;
        if (model->flatHolderForPrintOperation())
            return 4;
        // Visibility must be as SetUp left it: red and blue shown, green hidden.
        if (!red->isVisible() || green->isVisible() || !blue->isVisible() || model->layersList() != before)
            return 5;
        return 0;
    }
};

TEST_F(MergeTest, AHiddenLayerStaysOutButWidensTheRectangle)
{
    platform::Rect merged;
    const auto holder = model->pixelHolderOfMergedLayers({red, green}, false, &merged);
    // Red ends at (4, 4) and the hidden green at (8, 6), so their union is the whole canvas.
    EXPECT_EQ(merged, platform::Rect(0, 0, 8, 6));
    // Asserted, since the pixel reads below index into a buffer of this width.
    ASSERT_EQ(holder->getImageWidth(), 8u);
    EXPECT_EQ(holderPixel(holder, 1, 1), bgra(255, 0, 0, 255));
    EXPECT_EQ(holderPixel(holder, 6, 4), bgra(0, 0, 0, 0));  // green is hidden
    EXPECT_EQ(holderPixel(holder, 5, 0), bgra(0, 0, 0, 0));  // blue is not merged
    EXPECT_TRUE(red->isVisible());
    EXPECT_FALSE(green->isVisible());
    EXPECT_TRUE(blue->isVisible());

    // The same layers as a new layer: it takes the name of red, the upper one, and is cut to what
    // has alpha, losing the room green had added.
    const auto layer = model->mergeLayers({red, green});
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->name(), QStringLiteral("Red"));
    EXPECT_EQ(layer->layerRect(), platform::Rect(0, 0, 4, 4)); // trimmed
    EXPECT_EQ(layer->compositeOperator(), 39);
    // The merged layer comes back without a parent; the caller has to insert it.
    EXPECT_FALSE(layer->parentLayer());
    EXPECT_FALSE(model->mergeLayers({}));
}

// No transparent one-pixel stand-in: a save, print, merge or flatten of it
// would replace the person's file or layers with it.
TEST_F(MergeTest, WithoutBuffersThatBigEveryFlatImageAnswersNone)
{
    // Its right edge at 5e9 + 1 makes the merged rectangle too wide, while the image size set
    // below does the same for the whole-canvas save and print.
    const auto far = solidLayer({5e9, 0, 1, 1}, bgra(0, 0, 255, 255));
    addOnTop(far);
    model->setImageSize({5e9, 6});
    EXPECT_EQ(flatImagesWithoutTheirMemory({red, far}), 0);
}

TEST_F(MergeTest, WithoutTheMemoryForTheCanvasEveryFlatImageAnswersNone)
{
    if (!zvtest::canLimitAddressSpace())
        GTEST_SKIP() << "The sanitizer's allocator ends the process instead of failing";
    // 20000 × 20000 pixels need 1.6 GB.
    model->setImageSize({20000, 20000});
    // Not added to the tree: its place in the last corner pixel stretches the merged rectangle to
    // 20000 × 20000, and the image size alone makes save and print as large. The child may use
    // about 268 MB.
    const auto far = solidLayer({19999, 19999, 1, 1}, bgra(0, 0, 255, 255));
    EXPECT_EQ(zvtest::exitCodeOfChildWithAddressSpaceLimit(256 << 20,
                                                           [&] { return flatImagesWithoutTheirMemory({red, far}); }),
              0);
}

TEST_F(MergeTest, GroupsBringTheirChildren)
{
    auto group = IMGroupLayer::create();
    // Blue leaves the root before it joins the group, so it sits in the tree once.
    model->rootLayer()->removeSublayer(blue);
    group->addSublayer(blue);
    model->rootLayer()->addSublayer(group);
    platform::Rect merged;
    const auto holder = model->pixelHolderOfMergedLayers({group}, false, &merged);
    // The group contributes its child's rectangle, not the canvas.
    EXPECT_EQ(merged, platform::Rect(5, 0, 2, 2));
    EXPECT_EQ(holderPixel(holder, 0, 0), bgra(0, 0, 255, 255));
}

TEST_F(MergeTest, FlattenForPrintingIsRGBAAndForSavingBGRA)
{
    const auto save = model->pixelHolderForSaveOperation();
    const auto print = model->flatHolderForPrintOperation();
    // Both holders have the full canvas size, although the visible layers end at x = 7 and y = 4,
    // and both carry the model's resolution and units.
    for (const auto& holder : {save, print}) {
        EXPECT_EQ(holder->getImageSize(), platform::Size(8, 6));
        EXPECT_EQ(holder->resolution(), platform::Size(300, 300));
        EXPECT_EQ(holder->resolutionUnits(), 1);
    }
    EXPECT_EQ(holderPixel(save, 1, 1), (Bytes{0, 0, 255, 255}));   // blue, green, red, alpha
    EXPECT_EQ(holderPixel(print, 1, 1), (Bytes{255, 0, 0, 255}));  // red, green, blue, alpha
    // Blue is {255, 0, 0, 255} here, the very bytes that mean red in the print holder above.
    EXPECT_EQ(holderPixel(save, 5, 1), (Bytes{255, 0, 0, 255}));
    // This pixel lies under the hidden green layer, so it is transparent in print too.
    EXPECT_EQ(holderPixel(print, 6, 5), (Bytes{0, 0, 0, 0}));
}

TEST_F(MergeTest, TheQuickMaskTintStaysOutOfSavesAndMerges)
{
    model->setQuickMaskMode(true, false);
    // A mid-grey quick mask over the whole canvas: the view tints it all.
    const ZVImageBuffer::Pointer grey = ZVImageBuffer::initWithSize({8, 6}, false);
    // Filled row by row because a row may take more than the 32 bytes its 8 pixels need.
    for (std::size_t y = 0; y < 6; ++y)
        std::memset(static_cast<std::uint8_t*>(grey->bytes()) + y * grey->rowBytes(), 128, 8 * 4);
    model->setCurrentMask(
        IMQuickMaskLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(grey), QString()));
    // Without a mask there would be no tint, and the checks below would pass without testing
    // anything.
    ASSERT_TRUE(model->currentMask());
    const auto save = model->pixelHolderForSaveOperation();
    EXPECT_EQ(holderPixel(save, 1, 1), (Bytes{0, 0, 255, 255}));
    // No visible layer covers this pixel, so any tint that got in would show as non-zero bytes.
    EXPECT_EQ(holderPixel(save, 6, 5), (Bytes{0, 0, 0, 0}));
    const auto merged = model->pixelHolderOfMergedLayers({red}, false);
    EXPECT_EQ(holderPixel(merged, 1, 1), bgra(255, 0, 0, 255));
    model->setQuickMaskMode(false, false);
}

TEST_F(MergeTest, TheMergedImageForFiltersIsTheRealComposite)
{
    model->saveMergedImage();
    const ci::Image merged = model->getMergedImage();
    ASSERT_TRUE(merged);
    EXPECT_TRUE(platform::containsRect({0, 0, 8, 6}, merged.extent()));
    // Rendered in the model's orientation, so pixel (1, 1) counts from the top left. These pixels
    // are floats in red, green, blue, alpha order, unlike the bytes of a holder.
    const rendertest::Bitmap pixels = render(merged);
    EXPECT_TRUE(rendertest::pixelNear(pixels.at(1, 1), {1, 0, 0, 1}));
    EXPECT_TRUE(rendertest::pixelNear(pixels.at(5, 0), {0, 0, 1, 1}));
    // The merged image stays available from saveMergedImage until this call drops it.
    model->resetMergedImage();
    EXPECT_FALSE(model->getMergedImage());

    // The thumbnail calls read the merged redraw, which the renderer leaves empty.
    EXPECT_FALSE(model->CIImageForThumbnail());
    EXPECT_TRUE(model->ARGBThumbnailAndInfo().isEmpty());
    const ci::Image transparent = model->transparentBackgroundImage();
    EXPECT_EQ(transparent.extent(), ci::Rect(0, 0, 8, 6));
    // A second call must give an image that compares equal to the first.
    EXPECT_EQ(model->transparentBackgroundImage(), transparent);
}

TEST_F(MergeTest, CopyingWhileASelectionFloatsCopiesTheContentThroughItsMask)
{
    auto content = IMSelectionMoveLayer::initWithWandContainer(rendertest::holderOfSize(2, 2, bgra(0, 200, 0, 255)),
                                                               QString());
    content->setLayerOrigin({1, 1});
    content->setLayerMask(rendertest::solidMask({1, 1, 2, 2}, 255, 1));
    // Buffer coordinates: the top right pixel of the 2 × 2 mask turns black, which hides the
    // content at canvas pixel (2, 1).
    rendertest::setPixel(content->layerMask()->layerPixelsHolder(), 1, 0, bgra(0, 0, 0, 255));
    // With the content attached, copying red yields the floating 2 × 2 content instead of red's
    // own 4 × 4 pixels.
    red->_setAttachedSelectionMoveLayer(content);

    const auto copied = model->bufferForCopyingLayer(red);
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->bufferWidth(), 2u);
    // Bytes 0 to 3 are the first pixel of the top row and bytes 4 to 7 the second, which lies
    // under the black mask pixel.
    const auto* bytes = static_cast<const std::uint8_t*>(copied->bytes());
    EXPECT_EQ((Bytes{bytes[0], bytes[1], bytes[2], bytes[3]}), bgra(0, 200, 0, 255));
    EXPECT_EQ((Bytes{bytes[4], bytes[5], bytes[6], bytes[7]}), bgra(0, 0, 0, 0)); // under black
    // The content itself copies the same way.
    EXPECT_EQ(static_cast<const std::uint8_t*>(model->bufferForCopyingLayer(content)->bytes())[1], 200);
}

} // namespace

}  // namespace IMMagickWandMergeTest
