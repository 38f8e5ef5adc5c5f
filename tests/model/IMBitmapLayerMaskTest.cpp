/*
 * Checks how a mask turns its pixels into a value between 0, where the layer shows, and 255, where
 * it is hidden, and how a layer uses that value. The edge type decides what counts outside the
 * mask's pixels and beneath transparent ones: 0 shows and 1 hides. The later tests cover what a
 * mask does not keep for itself, since its name and opacity go to the layer it is attached to, and
 * selection layers, which ignore such changes.
 */
#include "LayerTestSupport.h"

#include "model/IMBitmapLayerMask.h"
#include "model/IMSelectionLayer.h"

#include <gtest/gtest.h>

namespace IMBitmapLayerMaskTest {

using layertest::holderOfSize;
using layertest::Pixel;
using layertest::setPixel;

namespace {

// Builds a mask one pixel high, in which entry i of the row lies at canvas x = origin.x + i. The
// name handed over is not kept, since masks report a null one.
IMBitmapLayerMask::Pointer maskOf(std::vector<Pixel> row, std::int32_t edgeType, platform::Point origin)
{
    auto holder = holderOfSize(int(row.size()), 1);
    for (std::size_t i = 0; i < row.size(); ++i)
        setPixel(holder, int(i), 0, row[i]);
    auto mask = IMBitmapLayerMask::initWithWandContainer(holder, "ignored");
    mask->setEdgeType(edgeType);
    mask->setLayerOrigin(origin);
    return mask;
}

} // namespace

TEST(IMBitmapLayerMask, MaskValueIsTheGreyAsDrawn)
{
    struct Case {
        const char* what;
        std::vector<Pixel> row; // at canvas (-5, -5) onward
        std::int32_t edgeType;
        std::int64_t x, y;
        std::int32_t value;
    };
    // The pixel is drawn over white for edge 0 or black for edge 1, and the value is 255 minus the
    // resulting grey. Colours are already multiplied by alpha, so {128, 128, 128, 128} over white
    // is 128 + 127 = 255 and gives 0, while black with alpha 128 leaves 127 and gives 128. Pure
    // green over black is 0.7154 x 255, about 182, and gives 73. Outside the pixels the background
    // alone counts.
    const Case cases[] = {
        {"edge 0, transparent pixel", {{0, 0, 0, 0}}, 0, -5, -5, 0},
        {"edge 0, outside", {{0, 0, 0, 0}}, 0, 100, 3, 0},
        {"edge 1, transparent pixel", {{0, 0, 0, 0}}, 1, -5, -5, 255},
        {"edge 1, outside left of a negative origin", {{0, 0, 0, 0}}, 1, -6, -5, 255},
        {"selection, fully selected", {{255, 255, 255, 255}, {128, 128, 128, 255}}, 1, -5, -5, 0},
        {"selection, half selected", {{255, 255, 255, 255}, {128, 128, 128, 255}}, 1, -4, -5, 127},
        {"selection, outside", {{255, 255, 255, 255}}, 1, -5, -4, 255},
        {"edge 0, opaque white shows the layer", {{255, 255, 255, 255}}, 0, -5, -5, 0},
        {"edge 0, opaque black hides it", {{0, 0, 0, 255}}, 0, -5, -5, 255},
        {"edge 0, half-transparent white over white", {{128, 128, 128, 128}}, 0, -5, -5, 0},
        {"edge 0, half-transparent black", {{0, 0, 0, 128}}, 0, -5, -5, 128},
        {"edge 1, half-transparent black", {{0, 0, 0, 128}}, 1, -5, -5, 255},
        {"edge 1, pure green weighs 0.7154", {{0, 255, 0, 255}}, 1, -5, -5, 73},
        {"selection layer bytes", {{200, 200, 200, 200}}, 1, -5, -5, 55},
    };
    for (const auto& c : cases) {
        // With the origin at -5, x = -4 is the second pixel and x = -6 is just outside.
        const auto mask = maskOf(c.row, c.edgeType, {-5, -5});
        EXPECT_EQ(mask->maskValueAtLayerX(c.x, c.y), c.value) << c.what;
    }
}

TEST(IMBitmapLayerMask, NewMasksShowOrHideEverything)
{
    const auto shows = IMBitmapLayerMask::layerMaskWithEdgeType(0, false);
    const auto hides = IMBitmapLayerMask::layerMaskWithEdgeType(1, true);
    EXPECT_TRUE(shows->isVisible());
    EXPECT_EQ(shows->layerRect(), (platform::Rect{0, 0, 1, 1}));
    for (auto [x, y] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {1, 0}, {-1, -1}, {500, 500}}) {
        EXPECT_EQ(shows->maskValueAtLayerX(x, y), 0);
        EXPECT_EQ(hides->maskValueAtLayerX(x, y), 255);
    }
    EXPECT_EQ(IMBitmapLayerMask::newLayerMask()->edgeType(), 0);
    EXPECT_TRUE(IMBitmapLayerMask::newLayer()->isMaskLayer());
}

TEST(IMBitmapLayerMask, VisibilityThroughTheMask)
{
    const auto layer = IMBitmapLayer::initWithWandContainer(holderOfSize(4, 4), "");
    // Without a mask nothing is hidden, even at a point outside the 4 x 4 layer.
    EXPECT_TRUE(layer->_pixelIsVisibleByMaskAtLayerX(-3, 2));
    // The mask values are 0, 254 and 255, and a pixel counts as hidden only at the full 255. (0,
    // 1) lies below the row, where edge 1 hides.
    const auto mask = maskOf({{255, 255, 255, 255}, {1, 1, 1, 255}, {0, 0, 0, 255}}, 1, {0, 0});
    layer->setLayerMask(mask);
    EXPECT_TRUE(layer->_pixelIsVisibleByMaskAtLayerX(0, 0));
    EXPECT_TRUE(layer->_pixelIsVisibleByMaskAtLayerX(1, 0));
    EXPECT_FALSE(layer->_pixelIsVisibleByMaskAtLayerX(2, 0));
    EXPECT_FALSE(layer->_pixelIsVisibleByMaskAtLayerX(0, 1));
    mask->setVisible(false);
    EXPECT_TRUE(layer->_pixelIsVisibleByMaskAtLayerX(2, 0));
}

TEST(IMBitmapLayerMask, NameAndOpacityBelongToTheLayer)
{
    const auto layer = IMBitmapLayer::initWithWandContainer(holderOfSize(2, 2), "Portrait");
    const auto mask = IMBitmapLayerMask::newLayerMask();
    EXPECT_TRUE(mask->name().isNull());
    // Without a parent layer the name and the opacity have nowhere to go and are dropped.
    mask->setName("Alone");
    mask->setOpacity(30);
    EXPECT_TRUE(mask->name().isNull());

    layer->setLayerMask(mask);
    mask->setName("Face");
    mask->setOpacity(30);
    EXPECT_EQ(layer->name(), "Face");
    EXPECT_EQ(layer->opacity(), 30);
    EXPECT_TRUE(mask->name().isNull());

    // The mask goes on reporting 100 and 39, whatever was set and although the layer's opacity is
    // now 30.
    mask->setCompositeOperator(62);
    EXPECT_EQ(mask->opacity(), 100);
    EXPECT_EQ(mask->compositeOperator(), 39);
    EXPECT_TRUE(mask->isMaskLayer());
    EXPECT_TRUE(mask->isBitmapLayer());
    EXPECT_EQ(mask->visibleRect(), platform::zeroRect);
}

TEST(IMBitmapLayerMask, CopyKeepsEdgeTypeAndParentUntilAttached)
{
    const auto layer = IMBitmapLayer::initWithWandContainer(holderOfSize(2, 2), "");
    const auto mask = maskOf({{9, 9, 9, 255}}, 1, {3, 4});
    layer->setLayerMask(mask);
    mask->setVisible(false);

    const auto copy = std::dynamic_pointer_cast<IMBitmapLayerMask>(mask->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->edgeType(), 1);
    // The copy names this layer although the layer still holds the first mask. Attaching the copy
    // to another layer changes its parent.
    EXPECT_EQ(copy->maskParentLayer(), layer);
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->layerRect(), (platform::Rect{3, 4, 1, 1}));
    EXPECT_EQ(layertest::pixelAt(copy->layerPixelsHolder(), 0, 0), (Pixel{9, 9, 9, 255}));
    EXPECT_TRUE(copy->name().isNull());
}

TEST(IMSelectionLayer, IsAlwaysDrawnInFull)
{
    const auto layer = IMSelectionLayer::initWithWandContainer(holderOfSize(2, 2), "Selection Layer");
    layer->setVisible(false);
    layer->setOpacity(10);
    layer->setCompositeOperator(62);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->opacity(), 100);
    EXPECT_EQ(layer->compositeOperator(), 39);
    EXPECT_TRUE(layer->isSelectionLayer());
    EXPECT_TRUE(layer->isMaskLayer());
    EXPECT_TRUE(std::dynamic_pointer_cast<IMSelectionLayer>(layer->copy()));
}

}  // namespace IMBitmapLayerMaskTest
