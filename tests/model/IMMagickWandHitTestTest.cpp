/*
 * Checks which layers a canvas point hits on a 20 × 10 image, with a threshold given in percent.
 * Layers are placed at known positions, then layer opacity, pixel alpha, mask grey and visibility
 * are varied around that threshold. The last test stacks a group over a full-canvas layer and
 * compares the first hit, the list of hits and the pixel colour at chosen points.
 */
#include "ImageModelTestSupport.h"

#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMRootLayer.h"

#include <gtest/gtest.h>

namespace IMMagickWandHitTestTest {

namespace {

using imagemodeltest::bitmapLayer;
using layertest::Pixel;

class HitTestTest : public imagemodeltest::ImageModelFixture {
protected:
    void SetUp() override
    {
        ImageModelFixture::SetUp();
        model = std::make_unique<IMMagickWand>();
        model->newImageWithSize({20, 10}, 72, 1, nullptr, true);
        // A new image brings one layer of its own; without it the hit lists hold just what a test
        // adds.
        model->rootLayer()->removeAllSublayers();
    }

    std::unique_ptr<IMMagickWand> model;
};

// An opaque layer at (2, 2) of 4 × 4 with a one-pixel mask of the grey.
IMBitmapLayer::Pointer maskedLayer(int grey, int alpha = 255)
{
    auto layer = bitmapLayer(4, 4, {255, 255, 255, 255}, {2, 2});
    auto mask = IMBitmapLayerMask::initWithWandContainer(
        layertest::holderOfSize(1, 1, {std::uint8_t(grey), std::uint8_t(grey), std::uint8_t(grey), std::uint8_t(alpha)}),
        QString());
    // The mask's one pixel lies on canvas (3, 3), so (2, 2) is inside the layer but beside the
    // mask.
    mask->setLayerOrigin({3, 3});
    layer->setLayerMask(mask);
    return layer;
}

TEST_F(HitTestTest, OpacityThresholds)
{
    auto layer = bitmapLayer(4, 4, {0, 0, 0, 255}, {2, 2});
    EXPECT_TRUE(model->isLayer(layer, {2, 2}, 50));
    layer->setOpacity(40);
    EXPECT_FALSE(model->isLayer(layer, {2, 2}, 50));
    layer->setOpacity(100);
    // Alpha 128 is 50 %.
    layertest::setPixel(layer->layerPixelsHolder(), 1, 1, {0, 0, 0, 128});
    EXPECT_TRUE(model->isLayer(layer, {3, 3}, 50));
    // 126 / 255 is 49.4 %, just under the threshold, where 128 / 255 is 50.2 %.
    layertest::setPixel(layer->layerPixelsHolder(), 1, 1, {0, 0, 0, 126});
    EXPECT_FALSE(model->isLayer(layer, {3, 3}, 50));
    // Right and bottom edges are outside.
    EXPECT_FALSE(model->isLayer(layer, {6, 3}, 0));
    EXPECT_FALSE(model->isLayer(layer, {3, 6}, 0));
    // Fractions fall into the pixel they lie in: the layer spans 2 up to 6, so 5.5 is still its
    // last column and row.
    EXPECT_TRUE(model->isLayer(layer, {5.5, 5.5}, 0));
    layer->setVisible(false);
    EXPECT_FALSE(model->isLayer(layer, {3, 3}, 0));
}

TEST_F(HitTestTest, MaskGreyHidesAboveTheThreshold)
{
    struct Case {
        int grey;
        bool hit;
    };
    for (const Case c : {Case{128, true}, Case{126, false}, Case{255, true}, Case{0, false}}) {
        const auto layer = maskedLayer(c.grey);
        EXPECT_EQ(model->isLayer(layer, {3, 3}, 50), c.hit) << "grey " << c.grey;
        // Outside the mask's pixels the layer shows.
        EXPECT_TRUE(model->isLayer(layer, {2, 2}, 50)) << "grey " << c.grey;
    }
}

TEST_F(HitTestTest, ListOrderGroupFirstAndPixelColour)
{
    auto group = IMGroupLayer::create();
    auto inner = bitmapLayer(4, 4, {0, 0, 255, 255}, {2, 2});
    group->addSublayer(inner);
    auto lower = bitmapLayer(20, 10, {255, 0, 0, 255});
    model->rootLayer()->addSublayer(group);
    model->rootLayer()->addSublayer(lower);

    EXPECT_EQ(model->firstLayerUnderPoint({3, 3}, 50), group);
    // The group counts as hit through its child and is listed before it; at (10, 8) it has no
    // content, so the lower layer stands alone.
    EXPECT_EQ(model->layersAtPoint({3, 3}, 50), (IMLayerList{group, inner, lower}));
    EXPECT_EQ(model->layersAtPoint({10, 8}, 50), (IMLayerList{lower}));

    // y counted from the bottom: (3, 10 − 3) is canvas (3, 3), the group; a
    // group has no pixel colour.
    EXPECT_FALSE(model->getNSColorOfPixelAt({3, 7}).has_value());
    const auto colour = model->getNSColorOfPixelAt({10, 1}); // canvas (10, 9)
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(colour->blue(), 255);
    EXPECT_EQ(colour->red(), 0);
}

} // namespace

}  // namespace IMMagickWandHitTestTest
