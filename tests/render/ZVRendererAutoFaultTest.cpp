/*
 * Drives whole view passes at times the tests choose and checks when a layer's pixels are paged
 * out and when they return. Each pass reads the fixture's clock, notes a time for the layers it
 * uses, and pages out those whose noted time is too old. Hidden layers still in the tree get two
 * seconds; layers outside it, masks included, get ten.
 */
#include "RenderTestSupport.h"
#include "model/ZVUndoStoreManager.h"

#include <cstring>

namespace ZVRendererAutoFaultTest {

using namespace rendertest;

namespace {

// Layers' pixels as bytes, rows packed.
std::vector<std::uint8_t> bytesOf(const ZVLayerPixelsHolder::Pointer& holder)
{
    const auto buffer = holder->_imageBuffer();
    std::vector<std::uint8_t> out;
    for (std::size_t y = 0; y < buffer->bufferHeight(); ++y) {
        // Rows are stepped by rowBytes but only width * 4 bytes are copied, so padding never
        // enters a comparison.
        const auto* row = static_cast<const std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes();
        out.insert(out.end(), row, row + buffer->bufferWidth() * 4);
    }
    return out;
}

// View passes under a clock the test moves.
class AutoFaultTest : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // The lambda reads the member on every call, so assigning it moves the clock without
        // installing a new one.
        renderer->_setAutoFaultClock([this] { return now; });
    }
    void TearDown() override
    {
        // Queued work must finish before the base fixture is torn down, or it could run on into
        // the next test.
        ZVUndoStoreManager::sharedUndoStoreOperationQueue().waitUntilAllOperationsAreFinished();
        RendererFixture::TearDown();
    }

    void passAt(double time)
    {
        now = time;
        composite();
    }

    // A layer with distinct bytes in every pixel.
    IMBitmapLayer::Pointer numberedLayer()
    {
        auto layer = solidLayer(canvas(), bgra(0, 0, 0, 0));
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x)
                setPixel(layer->layerPixelsHolder(), x, y, bgra(x * 30, y * 40, 7, 200));
        }
        return layer;
    }

    double now = 1000.0;
};

} // namespace

TEST_F(AutoFaultTest, LayerVisibleInTheTreeIsNeverPagedOut)
{
    auto layer = numberedLayer();
    addOnTop(layer);
    // The gaps of 11, 89 and 3900 seconds all exceed both limits, so only being drawn again in
    // each pass keeps the layer.
    for (double t : {1000.0, 1011.0, 1100.0, 5000.0})
        passAt(t);
    EXPECT_FALSE(layer->_isLayerFault());
    EXPECT_EQ(renderer->_autoFaultTimeForLayer(layer.get()), 5000.0);
}

TEST_F(AutoFaultTest, HiddenLayerIsPagedOutAfterTwoSecondsAndBackWithItsBytes)
{
    auto layer = numberedLayer();
    const std::vector<std::uint8_t> before = bytesOf(layer->layerPixelsHolder());
    addOnTop(layer);
    passAt(1000.0); // last drawn
    layer->setVisible(false);
    passAt(1001.0);
    passAt(1001.9);
    EXPECT_FALSE(layer->_isLayerFault());
    // Passes that skip the hidden layer leave its time at the last draw, so the age here is 1.9
    // seconds and at the next pass 2.1.
    EXPECT_EQ(renderer->_autoFaultTimeForLayer(layer.get()), 1000.0);
    passAt(1002.1);
    EXPECT_TRUE(layer->_isLayerFault());
    EXPECT_FALSE(renderer->_autoFaultTimeForLayer(layer.get()));
    // Not noted again while paged out.
    passAt(1004.0);
    EXPECT_FALSE(renderer->_autoFaultTimeForLayer(layer.get()));

    // Shown again: the pass that draws it brings the pixels back.
    layer->setVisible(true);
    const Bitmap out = composite();
    EXPECT_FALSE(layer->_isLayerFault());
    // Pixel (3, 2) was written as 3 * 30 = 90 and 2 * 40 = 80.
    EXPECT_TRUE(pixelNear(out.at(3, 2), fromBytes(bgra(90, 80, 7, 200)), kByteTolerance));
    EXPECT_EQ(bytesOf(layer->layerPixelsHolder()), before);
    passAt(1010.0);
    EXPECT_EQ(renderer->_autoFaultTimeForLayer(layer.get()), 1010.0);
}

TEST_F(AutoFaultTest, LayerOutOfTheTreeOrDrawnThroughAnotherIsPagedOutAfterTenSeconds)
{
    auto removed = numberedLayer();
    auto masked = numberedLayer();
    auto mask = solidMask(canvas(), 255, 0);
    masked->setLayerMask(mask);
    addOnTop(removed);
    addOnTop(masked);
    passAt(1000.0);
    ASSERT_TRUE(renderer->_autoFaultTimeForLayer(mask.get()));
    // Kept alive here as undo would keep it.
    model->rootLayer()->removeSublayer(removed);

    // An age of exactly ten seconds is still kept; the pass at 10.5 crosses the limit.
    passAt(1010.0);
    EXPECT_FALSE(removed->_isLayerFault());
    EXPECT_FALSE(mask->_isLayerFault());
    passAt(1010.5);
    EXPECT_TRUE(removed->_isLayerFault());
    // The mask's image is reused pass after pass, so it is not drawn anew.
    EXPECT_TRUE(mask->_isLayerFault());
    EXPECT_FALSE(masked->_isLayerFault());
}

TEST_F(AutoFaultTest, GroupsAndLayersWithPagingOffAreNotPagedOut)
{
    auto group = IMGroupLayer::create();
    auto off = numberedLayer();
    off->setAutoFaultingDisabled(true);
    addOnTop(group);
    addOnTop(off);
    group->setVisible(false);
    off->setVisible(false);
    passAt(1000.0);
    passAt(1100.0);
    EXPECT_FALSE(off->_isLayerFault());
    // With paging off the layer is not even given a time.
    EXPECT_FALSE(renderer->_autoFaultTimeForLayer(off.get()));
    // A group is known but stays.
    EXPECT_EQ(renderer->_autoFaultTimeForLayer(group.get()), 1000.0);
}

TEST_F(AutoFaultTest, RenderingOneLayerPagesNothingOut)
{
    auto layer = numberedLayer();
    addOnTop(layer);
    passAt(1000.0);
    layer->setVisible(false);
    passAt(1001.0);
    // Set directly, because passAt would run a view pass, and that could page the layer out at an
    // age of 100 seconds.
    now = 1100.0;
    layer->setVisible(true);
    // Marked dirty so the layer is drawn from its pixels, not answered from a kept image.
    layer->setDirty(true);
    renderer->imageForLayerVisibleRect(layer, canvas(), 1.0f, ZVRenderer::kFinishedImagePlacement);
    EXPECT_FALSE(layer->_isLayerFault());
    EXPECT_EQ(renderer->_autoFaultTimeForLayer(layer.get()), 1100.0);
}

}  // namespace ZVRendererAutoFaultTest
