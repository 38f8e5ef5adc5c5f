/*
 * Checks that ZVLayerUndoHolder can save a layer, and put it back after the layer was moved,
 * resized or repainted. Pixels go into a block of the shared undo store, whole or for one region,
 * while the structure of a group stays in memory and a layer that is still text is skipped. The
 * block may still be unwritten when the holder is returned, so waitForStoreID() comes before
 * checks that depend on the write, whereas restoreState() can follow at once. A holder restores
 * one time and then gives up its block or records. ZVLayerUndoHolderGroup does the same for a list
 * of layers.
 */
#include "ImageModelTestSupport.h"

#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMask.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "model/ZVUndoStoreManager.h"

#include <gtest/gtest.h>

namespace ZVLayerUndoHolderTest {

using imagemodeltest::bitmapLayer;
using imagemodeltest::fillCanvasRect;
using imagemodeltest::pixelAtCanvas;
using layertest::Pixel;
using platform::Rect;

namespace {

// The bytes are blue, green, red, alpha, so red has its 255 in third place.
constexpr Pixel red{0, 0, 255, 255};
constexpr Pixel green{0, 255, 0, 255};
constexpr Pixel blue{255, 0, 0, 255};

// A text layer whose text has not been turned into pixels answers isTextLayer.
class StandInTextLayer : public IMBitmapLayer {
public:
    explicit StandInTextLayer(ZVLayerPixelsHolder::Pointer holder)
        : IMBitmapLayer(ConstructionKey{}, std::move(holder), QStringLiteral("Text")) {}
    bool isTextLayer() const override { return !rasterized; }
    // Set by a test to have the same layer count as plain pixels from then on.
    bool rasterized = false;
};

class ZVLayerUndoHolderTest : public imagemodeltest::ImageModelFixture {
protected:
    static ZVUndoStoreManager& store() { return *ZVUndoStoreManager::sharedUndoStoreManager(); }

    // Every write fails while it lives.
    struct FailingWrites {
        FailingWrites() { store().setWriteFaultInjectorForTesting([](std::uint64_t) { return 28; /* ENOSPC */ }); }
        // Clearing the injector in the destructor lets writes work again at the end of the scope,
        // also when a failed assertion leaves it early.
        ~FailingWrites() { store().setWriteFaultInjectorForTesting({}); }
    };
};

} // namespace

TEST_F(ZVLayerUndoHolderTest, WholeLayerComesBackWithItsPlaceAndSize)
{
    auto layer = bitmapLayer(6, 4, red, {3, 2});
    // Takes canvas coordinates: (4, 3) is pixel (1, 1) of a layer whose origin is (3, 2).
    fillCanvasRect(*layer, 4, 3, 2, 1, green);
    // The store is shared, so the test looks at the difference and not at the total.
    const int blocksBefore = store().blockCount();
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer);
    EXPECT_EQ(holder->savedLayerRect(), (Rect{3, 2, 6, 4}));
    // The state counts as saved once the block is written, so both checks below need this wait.
    store().waitForStoreID(holder->undoHolderStoreID());
    EXPECT_TRUE(holder->isStateSaved());
    EXPECT_EQ(store().blockCount(), blocksBefore + 1);

    // Moved, grown and repainted.
    layer->layerPixelsHolder()->extentImageToWidth(10, 10, -1, -1);
    layer->setLayerOrigin({0, 0});
    layertest::fillRect(layer->layerPixelsHolder(), 0, 0, 10, 10, blue);
    // Cleared so that the check after the restore shows that restoreState() marks the layer dirty
    // itself.
    layer->setDirty(false);

    ASSERT_TRUE(holder->restoreState());
    EXPECT_EQ(layer->layerRect(), (Rect{3, 2, 6, 4}));
    EXPECT_EQ(pixelAtCanvas(*layer, 3, 2), red);
    EXPECT_EQ(pixelAtCanvas(*layer, 4, 3), green);
    EXPECT_EQ(pixelAtCanvas(*layer, 5, 3), green);
    // The last pixel of the saved rectangle: 3 + 6 - 1 = 8 and 2 + 4 - 1 = 5.
    EXPECT_EQ(pixelAtCanvas(*layer, 8, 5), red);
    EXPECT_TRUE(layer->isDirty());
    EXPECT_TRUE(layer->layerPixelsHolder()->isImageBufferDirty());
    EXPECT_FALSE(holder->isStateSaved()) << "a holder restores once";
    EXPECT_EQ(store().blockCount(), blocksBefore) << "the block was released";
}

TEST_F(ZVLayerUndoHolderTest, AWholeLayerWiderThanTwoToTheTwentyFourComesBackToItsLastPixel)
{
    // 2^24 + 1, the first whole number that a float cannot hold; it would round to 16777216.
    constexpr int width = 16777217;
    auto layer = bitmapLayer(width, 1, red);
    fillCanvasRect(*layer, width - 1, 0, 1, 1, green);
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer);
    // Paints over the last red pixel and the green one after it. A restore that stops one pixel
    // short would leave blue at width - 1.
    layertest::fillRect(layer->layerPixelsHolder(), width - 2, 0, 2, 1, blue);

    ASSERT_TRUE(holder->restoreState());
    EXPECT_EQ(layer->layerRect(), (Rect{0, 0, double(width), 1}));
    EXPECT_EQ(pixelAtCanvas(*layer, width - 2, 0), red);
    EXPECT_EQ(pixelAtCanvas(*layer, width - 1, 0), green);
}

TEST_F(ZVLayerUndoHolderTest, RegionKeepsOnlyItsRows)
{
    auto layer = bitmapLayer(8, 8, red, {10, 20});
    // The region is in the layer's own pixels, not in canvas coordinates: columns 2 to 4 and rows
    // 3 and 4, whatever the origin of (10, 20).
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer, {2, 3, 3, 2});
    EXPECT_EQ(holder->region(), (Rect{2, 3, 3, 2}));
    layertest::fillRect(layer->layerPixelsHolder(), 0, 0, 8, 8, blue);

    ASSERT_TRUE(holder->restoreState());
    EXPECT_EQ(layer->layerRect(), (Rect{10, 20, 8, 8}));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inRegion = x >= 2 && x < 5 && y >= 3 && y < 5;
            ASSERT_EQ(layertest::pixelAt(layer->layerPixelsHolder(), x, y), inRegion ? red : blue) << x << ", " << y;
        }
    }
}

TEST_F(ZVLayerUndoHolderTest, RegionRestoreReframesAMovedLayer)
{
    auto layer = bitmapLayer(6, 6, red, {0, 0});
    // Part of the region hangs off the layer: only its inside is kept.
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer, {4, 4, 4, 4});
    layertest::fillRect(layer->layerPixelsHolder(), 0, 0, 6, 6, blue);
    layer->setLayerOrigin({2, 1});

    // The saved frame is (0, 0, 6, 6), and the blue pixels now start at (2, 1). Inside the frame
    // they cover columns 2 to 5 and rows 1 to 5, so trimming the empty edge gives {2, 1, 4, 5}. Of
    // the region, the 2 by 2 pixels that lay on the layer, (4, 4) to (5, 5), come back red.
    ASSERT_TRUE(holder->restoreState());
    // Re-framed at the saved place and size, then trimmed to its pixels.
    EXPECT_EQ(layer->layerRect(), (Rect{2, 1, 4, 5}));
    EXPECT_EQ(pixelAtCanvas(*layer, 4, 4), red);
    EXPECT_EQ(pixelAtCanvas(*layer, 5, 5), red);
    EXPECT_EQ(pixelAtCanvas(*layer, 2, 1), blue) << "the moved pixels outside the region stay";
    EXPECT_EQ(pixelAtCanvas(*layer, 1, 0), (Pixel{0, 0, 0, 0})) << "uncovered by the moved pixels";
}

TEST_F(ZVLayerUndoHolderTest, RegionWhollyOutsideTheLayerStoresNothing)
{
    auto layer = bitmapLayer(4, 4, red, {0, 0});
    const int blocksBefore = store().blockCount();
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer, {10, 10, 5, 5});
    // True without a wait, since there is nothing to write.
    EXPECT_TRUE(holder->isStateSaved());
    EXPECT_EQ(store().blockCount(), blocksBefore);

    // The layer grew by a pixel all round meanwhile; the restore re-frames
    // it to the saved rectangle and copies nothing.
    layer->layerPixelsHolder()->extentImageToWidth(6, 6, -1, -1);
    layertest::fillRect(layer->layerPixelsHolder(), 0, 0, 6, 6, blue);
    layer->setLayerOrigin({-1, -1});
    ASSERT_TRUE(holder->restoreState());
    EXPECT_EQ(layer->layerRect(), (Rect{0, 0, 4, 4}));
    // The restore cuts the one-pixel border off but has no red to put back, so the blue painted in
    // the meantime stays.
    EXPECT_EQ(pixelAtCanvas(*layer, 0, 0), blue);
    EXPECT_EQ(pixelAtCanvas(*layer, 3, 3), blue);
}

TEST_F(ZVLayerUndoHolderTest, MasksGetTheirEdgeTypeBack)
{
    auto owner = bitmapLayer(4, 4, red);
    owner->setLayerMask(IMBitmapLayerMask::initWithWandContainer(layertest::holderOfSize(3, 3, green), ""));
    const auto mask = owner->layerMask();
    mask->setEdgeType(1);
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(mask);
    // Changed after the save, so the 1 found after the restore can only come from the holder.
    mask->setEdgeType(0);
    layertest::fillRect(mask->layerPixelsHolder(), 0, 0, 3, 3, blue);

    ASSERT_TRUE(holder->restoreState());
    EXPECT_EQ(mask->edgeType(), 1);
    EXPECT_EQ(layertest::pixelAt(mask->layerPixelsHolder(), 2, 2), green);

    // A saved mask answers a fixed edge type and keeps it.
    auto saved = IMMask::initWithWandContainer(layertest::holderOfSize(2, 2, green), "Saved");
    auto savedHolder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(saved);
    layertest::fillRect(saved->layerPixelsHolder(), 0, 0, 2, 2, blue);
    ASSERT_TRUE(savedHolder->restoreState());
    EXPECT_EQ(layertest::pixelAt(saved->layerPixelsHolder(), 1, 1), green);
}

TEST_F(ZVLayerUndoHolderTest, GroupStructureComesBack)
{
    auto group = IMGroupLayer::create();
    auto inner = IMGroupLayer::create();
    auto a = bitmapLayer(1, 1, red, {}, "A");
    auto b = bitmapLayer(1, 1, red, {}, "B");
    auto c = bitmapLayer(1, 1, red, {}, "C");
    auto elsewhere = IMGroupLayer::create();
    group->addSublayer(a);
    group->addSublayer(inner);
    inner->addSublayer(b);
    group->addSublayer(c);

    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(group);
    EXPECT_FALSE(holder->isStateSaved()) << "structure stays in memory";

    group->removeSublayer(a);                 // deleted
    elsewhere->addSublayer(b);                // moved out
    // With a gone the group holds inner and c, so moving index 1 to 0 puts c first.
    group->moveSublayerAtIndex(1, 0);         // reordered
    auto added = bitmapLayer(1, 1, red, {}, "Added");
    group->insertSublayer(added, 0);

    ASSERT_TRUE(holder->restoreState());
    // The list compares pointers, so the same layer objects must return in their old order, not
    // copies of them.
    EXPECT_EQ(group->sublayers(), (IMGroupLayer::LayerList{a, inner, c}));
    EXPECT_EQ(inner->sublayers(), IMGroupLayer::LayerList{b});
    EXPECT_EQ(a->parentLayer(), group);
    EXPECT_EQ(b->parentLayer(), inner);
    // A layer has one parent at a time, so putting b back into inner must also take it out of the
    // group it had moved to.
    EXPECT_TRUE(elsewhere->sublayers().empty());
    EXPECT_FALSE(added->parentLayer()) << "layers added after the save are out";

    // The records were dropped: a second restore changes nothing.
    group->removeSublayer(c);
    // The result is not checked here. What counts is that c is not put back.
    holder->restoreState();
    EXPECT_EQ(group->sublayers(), (IMGroupLayer::LayerList{a, inner}));
}

TEST_F(ZVLayerUndoHolderTest, TextLayersAreSkippedWhileStillText)
{
    auto text = std::make_shared<StandInTextLayer>(layertest::holderOfSize(2, 2, red));
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(text);
    EXPECT_FALSE(holder->isStateSaved());
    layertest::fillRect(text->layerPixelsHolder(), 0, 0, 2, 2, blue);
    // Captured to show that skipping a text layer is silent: the restore answers true and prints
    // nothing, whereas a failed one prints a message.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(holder->restoreState());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(layertest::pixelAt(text->layerPixelsHolder(), 0, 0), blue);

    text->rasterized = true;
    // The same layer now answers false to isTextLayer(), so this second holder does save its
    // pixels, which are blue at this moment.
    auto rasterized = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(text);
    layertest::fillRect(text->layerPixelsHolder(), 0, 0, 2, 2, green);
    ASSERT_TRUE(rasterized->restoreState());
    EXPECT_EQ(layertest::pixelAt(text->layerPixelsHolder(), 0, 0), blue);
}

TEST_F(ZVLayerUndoHolderTest, AFailedWriteIsReportedAndLeavesTheLayer)
{
    auto layer = bitmapLayer(3, 3, red, {1, 1});
    ZVLayerUndoHolder::Pointer holder;
    {
        FailingWrites failing;
        holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer);
        // Has to happen inside this scope. A write that ran after the injector was cleared would
        // succeed, and the test would check nothing.
        store().waitForStoreID(holder->undoHolderStoreID());
    }
    EXPECT_FALSE(holder->isStateSaved());
    layertest::fillRect(layer->layerPixelsHolder(), 0, 0, 3, 3, blue);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(holder->restoreState());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Zanvora: Failed to restore layer pixels holder undo state\n");
    // A restore without saved pixels must leave the layer as it is, including what was painted
    // after the save.
    EXPECT_EQ(pixelAtCanvas(*layer, 1, 1), blue);
    // One error in all, for the failed write. The failed restore adds its printed line but no
    // second alert.
    ASSERT_EQ(presenter->errors().size(), 1u);
    EXPECT_EQ(presenter->errors().front().code(), ZVUndoStoreWriteFailedError);
    EXPECT_TRUE(presenter->errors().front().localizedDescription().contains("Layer"));

    // A holder that never saved fails the same way.
    auto unsaved = ZVLayerUndoHolder::initWithLayer(layer);
    testing::internal::CaptureStdout();
    // initWithLayer() makes a holder without saving, so there is no stored state to bring back.
    EXPECT_FALSE(unsaved->restoreState());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Zanvora: Failed to restore layer pixels holder undo state\n");
}

TEST_F(ZVLayerUndoHolderTest, AHolderThatGoesUnrestoredReleasesItsBlock)
{
    const int blocksBefore = store().blockCount();
    {
        auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(bitmapLayer(5, 5, green));
        auto region = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(bitmapLayer(5, 5, blue), {1, 1, 2, 2});
        // Both writes finish before the count is read and before the holders go, so the last check
        // is about releasing stored blocks and not about writes still under way.
        store().waitForStoreID(holder->undoHolderStoreID());
        store().waitForStoreID(region->undoHolderStoreID());
        EXPECT_EQ(store().blockCount(), blocksBefore + 2);
    }
    EXPECT_EQ(store().blockCount(), blocksBefore);
}

TEST_F(ZVLayerUndoHolderTest, HolderGroupsSaveAndRestoreEachLayer)
{
    auto a = bitmapLayer(2, 2, red, {}, "A");
    auto b = bitmapLayer(2, 2, green, {}, "B");
    // Saves the layers right away, with one holder for each in the order of the list.
    auto group = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers({a, b});
    EXPECT_TRUE(group->isGroupHolder());
    EXPECT_EQ(group->layers(), (IMLayerList{a, b}));
    ASSERT_EQ(group->holders().size(), 2u);
    EXPECT_EQ(group->holders()[1]->layer(), b);
    EXPECT_TRUE(group->actionName().isNull());

    layertest::fillRect(a->layerPixelsHolder(), 0, 0, 2, 2, blue);
    layertest::fillRect(b->layerPixelsHolder(), 0, 0, 2, 2, blue);
    // One call puts back both layers, each from its own holder.
    ASSERT_TRUE(group->restoreState());
    EXPECT_EQ(layertest::pixelAt(a->layerPixelsHolder(), 1, 1), red);
    EXPECT_EQ(layertest::pixelAt(b->layerPixelsHolder(), 1, 1), green);

    auto single = ZVLayerUndoHolder::initWithLayer(a);
    EXPECT_FALSE(single->isGroupHolder());
    // A single holder answers the same calls as a group and lists itself, so a caller can walk
    // holders() without telling the two apart.
    EXPECT_EQ(single->holders(), ZVUndoHolderProtocol::HolderList{single});
    EXPECT_EQ(single->layers(), IMLayerList{a});
}

}  // namespace ZVLayerUndoHolderTest
