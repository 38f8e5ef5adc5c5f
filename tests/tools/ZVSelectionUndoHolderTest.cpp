// The selection undo holder over the real selection model and the shared
// undo store: a saved selection comes back byte for byte with its edges.

#include "SelectionTestSupport.h"

#include "model/ZVSelectionUndoHolder.h"
#include "model/ZVUndoStoreManager.h"

#include <cerrno>

namespace ZVSelectionUndoHolderTest {

using platform::Rect;
using selectiontest::Rows;
using selectiontest::rowsOf;
using selectiontest::setMask;

namespace {

// Copies the edges out, so a later change to the selection cannot alter the list the test compares
// with.
std::vector<ZVSelectionEdge> edgesOf(const ZVSelectionController& selection)
{
    return {selection.edges().begin(), selection.edges().end()};
}

ZVSelectionController::Pointer makeSelection()
{
    auto selection = ZVSelectionController::create();
    selection->setImageSize({10, 8});
    return selection;
}

} // namespace

TEST(ZVSelectionUndoHolder, ASavedSelectionComesBackWithItsEdges)
{
    auto selection = makeSelection();
    const Rows soft{{0, 90, 200}, {64, 255, 63}, {1, 130, 0}};
    // Rows three wide placed at x -2 put two columns left of the 10 by 8 image, so the round trip
    // also covers a mask reaching outside it.
    setMask(*selection, soft, {-2, 3});
    const auto edges = edgesOf(*selection);

    const auto holder = ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection);
    EXPECT_FALSE(holder->isEmpty());
    EXPECT_EQ(holder->selectionRect(), (Rect{-2, 3, 3, 3}));
    EXPECT_TRUE(holder->uniqueID().startsWith("ZV_selection_"));
    EXPECT_EQ(ZVSelectionUndoHolder::edgesStoreIDFromID("ID"), "ID_EDGES");

    selection->_selectAll();
    // Created after _selectAll, so the count of 1 below belongs to the restore alone: mask and
    // edges come back under a single change notice.
    selectiontest::SelectionChangedCounter changes(selection.get());
    ASSERT_TRUE(holder->restoreState());
    EXPECT_EQ(selection->maskRect(), (Rect{-2, 3, 3, 3}));
    EXPECT_EQ(rowsOf(*selection), soft);
    EXPECT_EQ(edgesOf(*selection), edges);
    EXPECT_EQ(changes.count, 1);
    // Restored once: it now holds nothing.
    EXPECT_TRUE(holder->isEmpty());
}

TEST(ZVSelectionUndoHolder, TwoHoldersOfOneStateEachBringItBack)
{
    auto selection = makeSelection();
    const Rows soft{{0, 90, 200}, {64, 255, 63}};
    setMask(*selection, soft, {1, 2});
    const auto edges = edgesOf(*selection);
    const auto [first, second] = ZVSelectionUndoHolder::twoSelectionHoldersWithSelectionController(*selection);
    // Different IDs give each holder its own entry in the store, although both save the same
    // bytes.
    EXPECT_NE(first->uniqueID(), second->uniqueID());
    EXPECT_EQ(second->selectionRect(), first->selectionRect());

    // Restoring one leaves the other's bytes in the store.
    for (const auto& holder : {second, first}) {
        // Overwrites the selection before each restore; otherwise the second pass could succeed on
        // what the first one left behind.
        selection->_selectRect({0, 0, 4, 4}, 0);
        ASSERT_TRUE(holder->restoreState());
        EXPECT_EQ(rowsOf(*selection), soft);
        EXPECT_EQ(edgesOf(*selection), edges);
    }

    // The largest value is 63, which counts as no selection, so both holders made from this mask
    // are empty.
    setMask(*selection, {{10, 63}});
    const auto [none, alsoNone] = ZVSelectionUndoHolder::twoSelectionHoldersWithSelectionController(*selection);
    EXPECT_TRUE(alsoNone->isEmpty());
    selection->_selectRect({1, 1, 4, 4}, 0);
    // An empty holder still restores successfully. Its effect is to clear the rectangle selected
    // just above.
    ASSERT_TRUE(alsoNone->restoreState());
    EXPECT_FALSE(selection->hasSelection());
}

TEST(ZVSelectionUndoHolder, NoSelectionRestoresToNoSelection)
{
    auto selection = makeSelection();
    setMask(*selection, {{10, 63}});
    const auto holder = ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection);
    EXPECT_TRUE(holder->isEmpty());

    selection->_selectRect({1, 1, 4, 4}, 0);
    ASSERT_TRUE(holder->restoreState());
    // The faint mask was two values wide but the restored rectangle is 1 by 1, so the faint values
    // themselves are not brought back.
    EXPECT_EQ(selection->maskRect(), (Rect{0, 0, 1, 1}));
    EXPECT_FALSE(selection->hasSelection());
}

TEST(ZVSelectionUndoHolder, AFailedWriteLeavesTheSelectionAsItIs)
{
    auto selection = makeSelection();
    setMask(*selection, {{255, 77, 255}});
    ZVUndoStoreManager* store = ZVUndoStoreManager::sharedUndoStoreManager();
    // Has to be in place before the holder is made, because making it starts the writes. The
    // lambda ignores its argument, so each write it is asked about fails with ENOSPC.
    store->setWriteFaultInjectorForTesting([](std::uint64_t) { return ENOSPC; });
    const auto holder = ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection);
    // Waits before the injector is removed; a write still pending at that moment could otherwise
    // succeed. Removing it matters too, since the store is shared with the other tests.
    store->waitForStoreID(holder->uniqueID());
    store->setWriteFaultInjectorForTesting({});

    selection->_selectRect({1, 1, 2, 2}, 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(holder->restoreState());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Zanvora: Failed to restore selection undo holder undo state\n");
    // A failed restore must not leave the selection half replaced: the 2 by 2 rectangle chosen
    // after saving is still there.
    EXPECT_EQ(selection->maskRect(), (Rect{1, 1, 2, 2}));
}

TEST(ZVSelectionUndoHolder, AHolderWhoseSelectionModelIsGoneRestoresNothing)
{
    auto selection = makeSelection();
    setMask(*selection, {{255}});
    const auto holder = ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection);
    // Drops the test's own reference. The holder must not keep the model alive, or the restore
    // below would still find a target.
    selection.reset();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(holder->restoreState());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Zanvora: Failed to restore selection undo holder undo state\n");
}

TEST(ZVSelectionUndoHolder, TheStoreLetsTheBlocksGoWithTheHolder)
{
    auto selection = makeSelection();
    // Bytes no other test stores, so no block is shared.
    setMask(*selection, {{255, 201, 17, 99, 250}});
    ZVUndoStoreManager* store = ZVUndoStoreManager::sharedUndoStoreManager();
    // The store is shared, so the test compares with a starting count and not with zero.
    const int blocksBefore = store->blockCount();
    auto holder = ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection);
    // Mask and edges are stored under separate IDs, and both must be waited for before blocks are
    // counted. They account for the two extra blocks.
    store->waitForStoreID(holder->uniqueID());
    store->waitForStoreID(ZVSelectionUndoHolder::edgesStoreIDFromID(holder->uniqueID()));
    EXPECT_EQ(store->blockCount(), blocksBefore + 2);
    holder.reset();
    EXPECT_EQ(store->blockCount(), blocksBefore);
}

}  // namespace ZVSelectionUndoHolderTest
