/*
 * Checks that masks, quick masks and the floating selection content answer fixed values for
 * properties that an ordinary bitmap layer lets callers set. The tests call setters with values
 * that differ from the expected answers, so a setter that took effect would make them fail.
 */
#include "LayerTestSupport.h"

#include "model/IMMask.h"
#include "model/IMQuickMaskLayer.h"
#include "model/IMSelectionMoveLayer.h"

#include <gtest/gtest.h>

namespace IMMaskTest {

TEST(IMMask, AnswersTheMaskOperationsWithConstants)
{
    const auto mask = IMMask::initWithWandContainer(layertest::holderOfSize(3, 3), "Saved");
    // None of these five calls may show in the getters: opacity 50 still reads 100, for example,
    // and edge type 0 still reads -1.
    mask->setVisible(false);
    mask->setOpacity(50);
    mask->setCompositeOperator(62);
    mask->setEdgeType(0);
    const auto layer = IMBitmapLayer::create();
    mask->setMaskParentLayer(layer);

    EXPECT_TRUE(mask->isVisible());
    EXPECT_EQ(mask->opacity(), 100);
    EXPECT_EQ(mask->compositeOperator(), 39);
    EXPECT_EQ(mask->edgeType(), -1);
    EXPECT_FALSE(mask->maskParentLayer());
    EXPECT_TRUE(mask->isMaskLayer());
    EXPECT_FALSE(mask->isQuickMask());
    EXPECT_EQ(mask->name(), "Saved");
    EXPECT_TRUE(mask->description().startsWith("Mask layer <"));

    const auto copy = mask->copy();
    EXPECT_TRUE(std::dynamic_pointer_cast<IMMask>(copy));
    // The cast to IMMask would also accept a subclass, so this second cast makes sure that a plain
    // mask does not copy into a quick mask.
    EXPECT_FALSE(std::dynamic_pointer_cast<IMQuickMaskLayer>(copy));
    EXPECT_EQ(copy->name(), "Saved");
    EXPECT_EQ(copy->layerSize(), (platform::Size{3, 3}));
}

TEST(IMQuickMaskLayer, IsAQuickMask)
{
    const auto quickMask = IMQuickMaskLayer::create();
    EXPECT_TRUE(quickMask->isQuickMask());
    EXPECT_TRUE(quickMask->isMaskLayer());
    EXPECT_EQ(quickMask->edgeType(), -1);
    EXPECT_TRUE(std::dynamic_pointer_cast<IMQuickMaskLayer>(quickMask->copy()));
}

TEST(IMSelectionMoveLayer, IsAlwaysTheFloatingContent)
{
    const auto content = IMSelectionMoveLayer::initWithWandContainer(layertest::holderOfSize(2, 2), "anything");
    // The name passed to the initializer is dropped in favour of the constant one; setName and
    // create() below give the same result.
    EXPECT_EQ(content->name(), "SELECTION_CONTENT_LAYER");
    content->setName("Other");
    content->setOpacity(10);
    content->setCompositeOperator(62);
    content->setVisible(false);
    EXPECT_EQ(content->name(), "SELECTION_CONTENT_LAYER");
    EXPECT_EQ(content->opacity(), 100);
    EXPECT_EQ(content->compositeOperator(), 39);
    EXPECT_TRUE(content->isVisible());
    EXPECT_TRUE(content->isSelectionMoveLayer());
    EXPECT_FALSE(content->isMaskLayer());

    // Its own mask, like any bitmap layer's.
    content->setHasLayerMask(true);
    EXPECT_TRUE(content->layerMask());
    EXPECT_EQ(IMSelectionMoveLayer::create()->name(), "SELECTION_CONTENT_LAYER");
}

}  // namespace IMMaskTest
