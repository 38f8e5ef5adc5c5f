#include "ImageModelTestSupport.h"

#include "model/IMRootLayer.h"
#include "model/ZVColor.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVLayerUndoHolderGroup.h"

#include <gtest/gtest.h>

namespace IMMagickWandUndoTest {

using imagemodeltest::bitmapLayer;
using imagemodeltest::fillCanvasRect;
using imagemodeltest::pixelAtCanvas;
using layertest::Pixel;
using platform::Point;

namespace {

// Channels run blue, green, red, alpha, so 255 in the third place gives red and 255 in the first
// place gives blue.
constexpr Pixel red{0, 0, 255, 255};
constexpr Pixel green{0, 255, 0, 255};
constexpr Pixel blue{255, 0, 0, 255};
constexpr Pixel grey{128, 128, 128, 255};

class IMMagickWandUndoTest : public imagemodeltest::ImageModelFixture {
protected:
    void SetUp() override
    {
        ImageModelFixture::SetUp();
        model = makeShownModel(&document);
        model->newImageWithSize({20, 20}, 72, 1, ZVColor::colorWithRed(1, 0, 0, 1).get(), false);
        // The front layer of the new image is filled with opaque red, the colour an undo is
        // expected to bring back in the tests below.
        layer = std::dynamic_pointer_cast<IMBitmapLayer>(model->layersList().front());
    }

    ZVUndoManager& manager() { return *document._realUndoManager(); }

    // Declared before the model and so destroyed after it: the model is handed a plain pointer to
    // this document.
    imagemodeltest::TestDocument document;
    std::unique_ptr<IMMagickWand> model;
    IMBitmapLayer::Pointer layer;
};

} // namespace

TEST_F(IMMagickWandUndoTest, RegionStepUndoesAndRedoesTheSameArea)
{
    // The region covers canvas 2 to 5 on both axes, so (2, 2) and (5, 5) are its first and last
    // pixels.
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer, {2, 2, 4, 4});
    fillCanvasRect(*layer, 2, 2, 4, 4, blue);
    model->registerDefaultUndoWithActionNameUndoHolder("Brush", holder, false);
    endTurn();
    EXPECT_EQ(manager().undoMenuItemTitle(), "Undo Brush");

    manager().undo();
    EXPECT_EQ(pixelAtCanvas(*layer, 2, 2), red);
    EXPECT_EQ(pixelAtCanvas(*layer, 5, 5), red);
    EXPECT_EQ(manager().redoMenuItemTitle(), "Redo Brush");
    // Exactly one entry is expected: the undo notifies the window once, and registering the step
    // does not notify it.
    EXPECT_EQ(windowController.imageChangedSenders, std::vector<const void*>{model.get()});

    // Outside the region nothing is captured: a later change there stays.
    fillCanvasRect(*layer, 15, 15, 1, 1, grey);
    manager().redo();
    EXPECT_EQ(pixelAtCanvas(*layer, 2, 2), blue);
    EXPECT_EQ(pixelAtCanvas(*layer, 5, 5), blue);
    EXPECT_EQ(pixelAtCanvas(*layer, 15, 15), grey);
    EXPECT_EQ(manager().undoActionName(), "Brush");

    manager().undo();
    EXPECT_EQ(pixelAtCanvas(*layer, 3, 3), red) << "the step swaps back and forth";
}

TEST_F(IMMagickWandUndoTest, RedoCaptureFollowsTheCanvasAreaOfAMovedLayer)
{
    model->newImageWithSize({40, 40}, 72, 1, ZVColor::colorWithRed(1, 0, 0, 1).get(), false);
    // The new image brings its own layer, so the pointer fetched in SetUp has to be replaced.
    layer = std::dynamic_pointer_cast<IMBitmapLayer>(model->layersList().front());
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer, {12, 12, 4, 4});
    fillCanvasRect(*layer, 12, 12, 4, 4, blue);
    // Moved by (10, 5); the canvas area of the region now shows green.
    layer->setLayerOrigin({10, 5});
    // With the origin at (10, 5), canvas (12, 12) is layer pixel (2, 7). The green therefore lands
    // in other bytes than the blue, which stays at layer pixels 12 to 15 on both axes.
    fillCanvasRect(*layer, 12, 12, 4, 4, green);
    model->registerDefaultUndoWithActionNameUndoHolder("Brush", holder, false);
    endTurn();

    manager().undo();
    EXPECT_EQ(pixelAtCanvas(*layer, 12, 12), red);
    EXPECT_EQ(pixelAtCanvas(*layer, 15, 15), red);

    // The redo capture was region x − 10, y − 5 in the moved layer: the
    // same canvas area, whose green comes back there.
    manager().redo();
    EXPECT_EQ(layer->layerOrigin(), (Point{10, 5}));
    EXPECT_EQ(pixelAtCanvas(*layer, 12, 12), green);
    EXPECT_EQ(pixelAtCanvas(*layer, 15, 15), green);
}

TEST_F(IMMagickWandUndoTest, HolderGroupsUndoEveryLayer)
{
    auto second = bitmapLayer(10, 10, green, {}, "Second");
    model->rootLayer()->insertSublayer(second, 0);
    // Both layers are saved whole in one group, so a single undo has to bring back both. The
    // checks at (19, 19) and (9, 9) read the last pixel of each layer.
    auto group = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers({layer, second});
    fillCanvasRect(*layer, 0, 0, 20, 20, blue);
    fillCanvasRect(*second, 0, 0, 10, 10, blue);
    model->registerDefaultUndoWithActionName("Fill", group, false);
    endTurn();

    manager().undo();
    EXPECT_EQ(pixelAtCanvas(*layer, 19, 19), red);
    EXPECT_EQ(pixelAtCanvas(*second, 9, 9), green);
    manager().redo();
    EXPECT_EQ(pixelAtCanvas(*layer, 19, 19), blue);
    EXPECT_EQ(pixelAtCanvas(*second, 9, 9), blue);
    EXPECT_EQ(manager().undoActionName(), "Fill");
}

TEST_F(IMMagickWandUndoTest, ThePalettesSelectionAndExpansionTravelWithTheStep)
{
    // The constructor makes this the shared palette, so it must exist before the step is
    // registered.
    imagemodeltest::StandInLayersPalette palette;
    palette.selection = IMLayerList{layer};
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer);
    // With true as the last argument the expansion state is taken at registration, which is why
    // the count is already 1 before any undo.
    model->registerDefaultUndoWithActionNameUndoHolder("Opacity", holder, true);
    EXPECT_EQ(palette.expansionStatesTaken, 1);
    endTurn();

    // Emptied so that the layer list handed back by the undo can only come from the step, not from
    // the palette's current selection.
    palette.selection = IMLayerList{};
    manager().undo();
    EXPECT_EQ(palette.expansionRestores, 1);
    EXPECT_EQ(palette.calls,
              (std::vector<const char*>{"reloadTable", "updateThumbnails", "selectLayers", "scroll"}));
    ASSERT_EQ(palette.selectedAgain.size(), 1u);
    EXPECT_EQ(palette.selectedAgain.front(), IMLayerList{layer}) << "the selection saved with the step";
    EXPECT_TRUE(palette.thumbnailRequests.front().empty()) << "all rows";

    palette.calls.clear();
    manager().redo();
    EXPECT_EQ(palette.expansionRestores, 2) << "the redo step took the state of its own time";
    EXPECT_EQ(palette.selectedAgain.back(), IMLayerList{}) << "the selection when the undo ran";

    // Without the outline state only the table and thumbnails follow.
    auto plain = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer);
    model->registerDefaultUndoWithActionNameUndoHolder("Rename", plain, false);
    endTurn();
    palette.calls.clear();
    manager().undo();
    EXPECT_EQ(palette.calls, (std::vector<const char*>{"reloadTable", "updateThumbnails", "scroll"}));
    EXPECT_EQ(palette.expansionRestores, 2);
}

TEST_F(IMMagickWandUndoTest, AFailedRestoreStillCompletesTheStep)
{
    ZVUndoStoreManager& store = *ZVUndoStoreManager::sharedUndoStoreManager();
    store.setWriteFaultInjectorForTesting([](std::uint64_t) { return 28; /* ENOSPC */ });
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer);
    // The wait comes before the injector is cleared; otherwise the write could still be pending,
    // run without the fault and succeed.
    store.waitForStoreID(holder->undoHolderStoreID());
    store.setWriteFaultInjectorForTesting({});
    fillCanvasRect(*layer, 0, 0, 20, 20, blue);
    model->registerDefaultUndoWithActionNameUndoHolder("Fill", holder, false);
    endTurn();

    // Capturing starts before the undo because the failure message is printed while the undo runs.
    testing::internal::CaptureStdout();
    manager().undo();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Zanvora: Failed to restore layer pixels holder undo state\n");
    EXPECT_EQ(pixelAtCanvas(*layer, 0, 0), blue);
    EXPECT_EQ(presenter->errors().size(), 1u) << "the person is told";
    EXPECT_EQ(manager().redoActionName(), "Fill") << "the redo step is registered all the same";
    manager().redo();
    // The redo state was captured during the undo, with the fault already cleared and the layer
    // still blue, so the redo leaves it blue.
    EXPECT_EQ(pixelAtCanvas(*layer, 0, 0), blue);
    EXPECT_TRUE(manager().canUndo());
}

TEST_F(IMMagickWandUndoTest, NoStepWithoutADocumentWindowOrAfterTheModelWent)
{
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer);
    // Without a view the model has no window controller to lead it to a document.
    model->setView(nullptr);
    model->registerDefaultUndoWithActionNameUndoHolder("Fill", holder, false);
    document.textEditing = true;
    // The view is back, so text editing is now the only thing that keeps the step from being
    // registered.
    model->setView(&view);
    model->registerDefaultUndoWithActionNameUndoHolder("Fill", holder, false);
    document.textEditing = false;
    endTurn();
    EXPECT_FALSE(manager().canUndo());

    // A step whose model has gone does nothing when undone.
    model->registerDefaultUndoWithActionNameUndoHolder("Fill", holder, false);
    endTurn();
    // The step stays on the document's manager after its model is destroyed, so undoing it must
    // not reach for the model and leaves no redo step.
    model.reset();
    manager().undo();
    EXPECT_FALSE(manager().canRedo());
}

}  // namespace IMMagickWandUndoTest
