// The selection commands: one undo step each on the document's undo
// manager, reached through the image model's canvas view, and the
// announcement of every change.

#include "SelectionTestSupport.h"

#include "model/IMBitmapLayerMask.h"
#include "model/IMSelectionLayer.h"
#include "model/ZVLayerPixelsHolder.h"

#include <functional>

namespace ZVSelectionControllerCommandsTest {

using platform::Point;
using platform::Rect;
using selectiontest::Rows;
using selectiontest::rowsOf;
using selectiontest::SelectionChangedCounter;

namespace {

// Equality is memberwise over the bounds and the bytes, so a step that restores the mask's shape
// at a wrong place still counts as different.
struct State {
    Rect maskRect;
    Rows rows;
    friend bool operator==(const State&, const State&) = default;
};

State stateOf(const ZVSelectionController& selection)
{
    return {selection.maskRect(), rowsOf(selection)};
}

// The corners enclose 3 × 3 pixels from (2, 2), partly outside the (1, 1, 3, 2) rectangle the
// cases start from, so adding it changes the mask.
const Point square[] = {{2, 2}, {5, 2}, {5, 5}, {2, 5}};
const std::uint8_t map[] = {255, 128, 0, 255};

} // namespace

class ZVSelectionControllerCommands : public selectiontest::SelectionFixture {};

// Each case builds a starting selection, empties the undo stack, runs one command and compares
// whole states before, after, undone and redone. A new command belongs in the table with a set-up
// from which it really changes something.
TEST_F(ZVSelectionControllerCommands, EachCommandIsOneNamedStepThatUndoesAndRedoes)
{
    using Step = std::function<void(ZVSelectionController&)>;
    struct Case {
        const char* actionName;
        Step setUp;
        Step command;
    };
    const Step nothing = [](ZVSelectionController&) {};
    // Mode 0 replaces the selection and mode 1 adds to it, so the cases in mode 1 need this
    // rectangle to add to.
    const Step someRect = [](ZVSelectionController& s) { s._selectRect({1, 1, 3, 2}, 0); };
    const Case cases[] = {
        {"Selection", someRect, [](ZVSelectionController& s) { s.selectRect({2, 0, 4, 4}, 1); }},
        {"Selection", someRect, [](ZVSelectionController& s) { s.selectOvalInRect({0, 0, 5, 4}, 1, true); }},
        {"Selection", nothing, [](ZVSelectionController& s) { s.selectPoints(square, 0, false); }},
        {"Selection", someRect, [](ZVSelectionController& s) { s.selectPolygonalPoints(square, 1, true); }},
        {"Selection", someRect, [](ZVSelectionController& s) { s.selectBitmap(map, {4, 4, 2, 2}); }},
        {"Select All", someRect, [](ZVSelectionController& s) { s.selectAll(); }},
        {"Invert Selection", someRect, [](ZVSelectionController& s) { s.invertSelection(); }},
        {"Deselect", someRect, [](ZVSelectionController& s) { s.deselect(); }},
        {"Reselect",
         [](ZVSelectionController& s) {
             // Reselecting needs a non-empty selection that was replaced by another. The second
             // rectangle replaces the first, and the command then has the first to bring back.
             s._selectRect({1, 1, 3, 2}, 0);
             s._selectRect({5, 5, 2, 2}, 0);
         },
         [](ZVSelectionController& s) { s.reselect(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actionName);
        // The redo of the case before leaves its result selected. Without this, the path case,
        // whose set-up does nothing, would start from the oval.
        selection->_clearCurrentArray();
        c.setUp(*selection);
        // Whatever the set-up registered is dropped here, so that the single undo below can prove
        // that the command made exactly one step.
        undoManager().removeAllActions();
        endTurn();
        const State before = stateOf(*selection);

        c.command(*selection);
        endTurn();
        const State after = stateOf(*selection);
        // A command that changed nothing would pass the undo and redo comparisons below without
        // testing them.
        EXPECT_NE(after, before);
        EXPECT_EQ(undoManager().undoActionName(), c.actionName);

        undoManager().undo();
        EXPECT_EQ(stateOf(*selection), before);
        EXPECT_EQ(undoManager().redoActionName(), c.actionName);
        // The stack was empty before the command, so anything still to undo here would mean that
        // it had registered more than one step.
        EXPECT_FALSE(undoManager().canUndo());

        undoManager().redo();
        EXPECT_EQ(stateOf(*selection), after);
        EXPECT_EQ(undoManager().undoActionName(), c.actionName);
    }
}

TEST_F(ZVSelectionControllerCommands, AnUnknownModeIsStillAStepAndAnnounced)
{
    selection->_selectRect({1, 1, 3, 2}, 0);
    const State before = stateOf(*selection);
    // Counting starts after the set-up, so the one change expected below is that of the unknown
    // mode.
    SelectionChangedCounter changes(selection);
    selection->selectRect({0, 0, 9, 9}, 4);
    endTurn();
    EXPECT_EQ(stateOf(*selection), before);
    EXPECT_EQ(undoManager().undoActionName(), "Selection");
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ZVSelectionControllerCommands, ReselectAlternatesBetweenTheTwoLatestSelections)
{
    // With nothing to go back to, reselecting must not leave an empty step on the undo stack.
    EXPECT_FALSE(selection->canReselect());
    selection->reselect();
    endTurn();
    EXPECT_FALSE(undoManager().canUndo());

    selection->selectRect({1, 1, 2, 2}, 0);
    endTurn();
    EXPECT_FALSE(selection->canReselect()) << "no non-empty selection was replaced yet";
    selection->selectRect({4, 4, 3, 3}, 0);
    endTurn();
    ASSERT_TRUE(selection->canReselect());

    // Each reselect swaps the current selection with the remembered one: (1, 1, 2, 2) comes back
    // while (4, 4, 3, 3) is remembered, and the second call reverses that.
    selection->reselect();
    endTurn();
    EXPECT_EQ(selection->maskRect(), (Rect{1, 1, 2, 2}));
    selection->reselect();
    endTurn();
    EXPECT_EQ(selection->maskRect(), (Rect{4, 4, 3, 3}));
}

TEST_F(ZVSelectionControllerCommands, MovesInARowAreOneStepBackToWhereTheyStarted)
{
    selection->selectRect({2, 2, 3, 3}, 0);
    endTurn();
    // Every move ends its own turn, so the joining into one step has to work across turns. The
    // steps add up to (2, 1), which takes the offset from (2, 2) to (4, 3).
    for (const Point step : {Point{1, 0}, Point{0, 1}, Point{1, 0}}) {
        selection->shiftSelectionMaskByOffset(step, true);
        endTurn();
    }
    EXPECT_EQ(selection->maskOffset(), (Point{4, 3}));
    EXPECT_EQ(undoManager().undoActionName(), "Move Selection");

    undoManager().undo();
    EXPECT_EQ(selection->maskOffset(), (Point{2, 2}));
    // The next step to undo is already the making of the selection, which shows that no move in
    // between kept a step of its own.
    EXPECT_EQ(undoManager().undoActionName(), "Selection");
    EXPECT_EQ(windowController.imageChangedSenders.back(), static_cast<const void*>(selection));

    undoManager().redo();
    EXPECT_EQ(selection->maskOffset(), (Point{4, 3}));
    EXPECT_EQ(stateOf(*selection).rows, (Rows(3, std::vector<int>(3, 255))));
}

TEST_F(ZVSelectionControllerCommands, AMoveOffTheImageDeselectsWithADisappearingEffect)
{
    struct Case {
        const char* name;
        Point pointerInBase;
        Point expectedEffect;
    };
    // The selection (2, 2, 3, 3) moved by 20 lies at (22, 3, 3, 3) flipped.
    const Case cases[] = {
        {"at the pointer inside the moved rectangle", {23, 4}, {77, 88}},
        {"at the moved rectangle's centre otherwise", {0, 0}, {1000 + 47, 2000 + 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selection->selectRect({2, 2, 3, 3}, 0);
        endTurn();
        const State before = stateOf(*selection);
        view.pointerInBase = c.pointerInBase;
        view.pointerOnScreen = {77, 88};
        view.viewZoom = 2;
        view.effects.clear();

        selection->shiftSelectionMaskByOffset({20, 0}, true);
        endTurn();
        EXPECT_EQ(view.effects, (std::vector<Point>{c.expectedEffect}));
        EXPECT_FALSE(selection->hasSelection());
        // With no mask left the offset is the move's own (20, 0), not the (22, 2) the selection
        // would have reached.
        EXPECT_EQ(selection->maskOffset(), (Point{20, 0}));
        EXPECT_EQ(undoManager().undoActionName(), "Move Selection");

        // The move and the deselection share a step, so one undo must bring back both the mask and
        // its old place.
        undoManager().undo();
        EXPECT_EQ(stateOf(*selection), before);
    }
}

TEST_F(ZVSelectionControllerCommands, TheControllerIsAViewDelegateExactlyWhileThereIsASelection)
{
    const QString name = "ZVSelectionControllerViewInterfaceDelegateName";
    EXPECT_EQ(view.delegates.count(name), 0U);
    selection->selectRect({2, 2, 3, 3}, 0);
    // This must stop the test when the entry is missing, because the subscript below would insert
    // an empty one.
    ASSERT_EQ(view.delegates.count(name), 1U);
    EXPECT_EQ(view.delegates[name].delegate, selection);
    EXPECT_EQ(view.delegates[name].priority, 4750);

    // Mode 2 subtracts, and the rectangle covers the whole 10 × 8 canvas, so nothing stays
    // selected although no deselect command ran.
    selection->selectRect({0, 0, 10, 8}, 2);
    EXPECT_FALSE(selection->hasSelection());
    EXPECT_EQ(view.delegates.count(name), 0U);

    selection->selectAll();
    ASSERT_EQ(view.delegates.count(name), 1U);
    // The controller goes with its model, so from here on only the view may be examined.
    model.reset();
    EXPECT_EQ(view.delegates.count(name), 0U) << "the controller leaves the view when its model goes";
}

TEST_F(ZVSelectionControllerCommands, CommandsThatNeedASelectionDoNothingWithoutOne)
{
    SelectionChangedCounter changes(selection);
    selection->invertSelection();
    selection->deselect();
    selection->deselectAndRegisterUndo(false);
    selection->reselect();
    endTurn();
    EXPECT_EQ(changes.count, 0);
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_EQ(view.cursorUpdates, 0);
}

TEST_F(ZVSelectionControllerCommands, DeselectingUpdatesTheCursor)
{
    selection->selectRect({2, 2, 3, 3}, 0);
    selection->deselectAndRegisterUndo(false);
    EXPECT_EQ(view.cursorUpdates, 1);
    EXPECT_FALSE(selection->hasSelection());
}

TEST_F(ZVSelectionControllerCommands, WithoutAViewTheWorkersRunAndAnnounceButRegisterNothing)
{
    model->setView(nullptr);
    SelectionChangedCounter changes(selection);
    selection->selectRect({2, 2, 3, 3}, 0);
    selection->shiftSelectionMaskByOffset({1, 1}, true);
    endTurn();
    EXPECT_TRUE(selection->hasSelection());
    EXPECT_EQ(selection->maskOffset(), (Point{3, 3}));
    // The selection and the move together make a single announcement.
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(undoManager().canUndo());
}

// Unlike an unknown mode, which still registers a step, an empty path is announced without one.
TEST_F(ZVSelectionControllerCommands, APathThatCombinesNothingIsAnnouncedButIsNoStep)
{
    SelectionChangedCounter changes(selection);
    selection->selectPoints({}, 0, false);
    endTurn();
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(ZVSelectionControllerCommands, MapsWithoutUndoAreAnnouncedOnly)
{
    SelectionChangedCounter changes(selection);
    // The last argument turns the undo step off; the call without it in the table above does
    // register one.
    selection->selectBitmap(map, {0, 0, 2, 2}, 0, false);
    endTurn();
    EXPECT_TRUE(selection->hasSelection());
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(ZVSelectionControllerCommands, MovesWithoutUndoDropTheSelectionLayer)
{
    selection->selectRect({2, 2, 3, 3}, 0);
    endTurn();
    // The layer has to exist before the move, or its absence afterwards would prove nothing.
    ASSERT_TRUE(selection->selectionLayer());
    selection->shiftSelectionMaskByOffset({1, 0}, false);
    endTurn();
    EXPECT_FALSE(selection->_selectionLayerExists());
    EXPECT_EQ(selection->maskOffset(), (Point{3, 2}));
    EXPECT_EQ(undoManager().undoActionName(), "Selection");
}

TEST_F(ZVSelectionControllerCommands, TheOutlineIsRedrawnOverItsBoundsInTheOverlay)
{
    view.viewZoom = 2;
    selection->selectRect({2, 2, 3, 3}, 0);
    // The overlay point of (2, 2) is (14, 24); 3 × 2 + 1 wide and high, grown by 2.
    ASSERT_FALSE(view.overlayRects.empty());
    // The origin is 14 − 1 − 2 = 11 and 24 − 1 − 2 = 21; the size is 7 + 2 × 2 = 11.
    EXPECT_EQ(view.overlayRects.back(), (Rect{11, 21, 11, 11}));

    // The change itself redrew the whole overlay once; hiding redraws it again.
    EXPECT_EQ(view.wholeOverlayRedraws, 1);
    selection->setSelectionDrawingDisabled(true);
    EXPECT_TRUE(selection->isSelectionDrawingDisabled());
    EXPECT_EQ(view.wholeOverlayRedraws, 2);
}

TEST_F(ZVSelectionControllerCommands, AMovedSelectionLayerPlacesTheMask)
{
    selection->selectRect({2, 2, 3, 3}, 0);
    auto layer = selection->selectionLayer();
    ASSERT_TRUE(layer);
    // Flipped (2, 3) to (4, 1): two right, two up.
    layer->setLayerOrigin({4, 1});
    selection->setMaskOffsetToSelectionLayer(*layer);
    // Layers count y from the opposite edge of the 8 pixel high canvas: origin 1 and height 3 give
    // 8 − 1 − 3 = 4 for the mask.
    EXPECT_EQ(selection->maskOffset(), (Point{4, 4}));
    EXPECT_EQ(selection->selectionRectInViewCoordinates(), (Rect{4, 1, 3, 3}));
}

TEST_F(ZVSelectionControllerCommands, TheImageModelDrivesTheSelection)
{
    selection->selectRect({1, 1, 2, 2}, 0);
    // A layer mask made while there is a selection takes it.
    const auto mask = IMBitmapLayerMask::layerMaskForMagickWand(model.get());
    // The same flip places the mask layer: 8 − 1 − 2 = 5.
    EXPECT_EQ(mask->layerRect(), (Rect{1, 5, 2, 2}));
    EXPECT_EQ(mask->edgeType(), 1);
    const auto buffer = mask->layerPixelsHolder()->_imageBuffer();
    EXPECT_EQ(static_cast<const std::uint8_t*>(buffer->bytes())[0], 255);

    SelectionChangedCounter changes(selection);
    // Fractional sizes round to the nearest pixel, 20.4 to 20 and 9.6 to 10. The resize drops the
    // selection with one announcement but keeps it for reselecting.
    model->setImageSize({20.4, 9.6});
    EXPECT_EQ(selection->imageSize(), (platform::Size{20, 10}));
    EXPECT_FALSE(selection->hasSelection());
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(selection->canReselect());
}

}  // namespace ZVSelectionControllerCommandsTest
