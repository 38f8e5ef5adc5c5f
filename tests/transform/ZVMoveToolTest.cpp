// The move tool driven on a real canvas: drags, snapping, the Shift
// constraint, scrolling and modifiers mid-drag, nudges and the move's undo.

#include "MoveToolTestSupport.h"

#include "controls/ZVDisappearingItemAnimation.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace ZVMoveToolTest {

using namespace movetooltest;

namespace {

using Point = platform::Point;

// The tests below take the tool, the canvas view and helpers such as press, moveTo, drag and
// origin from the fixture. Positions are given in image pixels with y down, and at() turns them
// into pointer positions.
class MoveTool : public MoveToolFixture {};

// A text layer drawn as a blank of its size, whose text covers only part of it.
class StandInTextLayer : public IMBitmapLayer {
public:
    StandInTextLayer(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMBitmapLayer(key, std::move(holder), name)
    {
    }
    // The pixel holder only gets the frame's size, so the origin is set in a separate step. The
    // text rectangle counts from that origin: with a frame at (10, 10) and text at (7, 7), the
    // text starts at (17, 17) in the image.
    static std::shared_ptr<StandInTextLayer> make(const platform::Rect& frame, const platform::Rect& textRect)
    {
        auto layer = std::make_shared<StandInTextLayer>(
            ConstructionKey{}, ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize(frame.size)),
            QStringLiteral("text"));
        layer->setLayerOrigin(frame.origin);
        layer->textRect = textRect;
        return layer;
    }
    bool isTextLayer() const override { return true; }
    // Drawn from its text, it keeps its frame.
    bool trimLayerCreateNewPixelsHolderIfNeeded(bool) override { return false; }
    // Answers with the stored rectangle, so a test chooses text bounds that differ from the
    // layer's frame.
    platform::Rect TT_rasterizedRect() const override { return textRect; }

    platform::Rect textRect; // relative to the origin
};

} // namespace

// Layer a is selected and linked to b, so one drag must carry both. Layer d and the group's
// children are neither selected nor linked and have to stay where they are.
TEST_F(MoveTool, ADragMovesTheSelectedLayersWithTheirLinkedLayersAndGroupMembersByTheirOriginsOnly)
{
    auto child1 = solid("child 1", {10, 10, 20, 20});
    auto child2 = solid("child 2", {40, 10, 20, 20});
    auto a = solid("a", {10, 60, 20, 20});
    auto b = solid("b", {60, 60, 20, 20});
    auto d = solid("d", {100, 100, 20, 20});
    showDocument({200, 150}, {group("G", {child1, child2}), a, b, d});
    ZVLinkedLayersGroup::newGroup()->addLayers({a, b});
    select({a});
    // The holder and its buffer are kept to be compared by identity later: a move may change the
    // origin but must not swap or redraw the pixels.
    const auto pixels = a->layerPixelsHolder();
    const ZVImageBuffer::Pointer buffer = pixels->_imageBuffer();

    press(at(15, 65));
    EXPECT_TRUE(tool->isUpdatingThumbnails());
    // The first move is only a waypoint. The result must be the whole way from press to release,
    // (30 - 15, 75 - 65) = (15, 10), without the waypoint's (7, 5) added on top.
    moveTo(at(22, 70));
    moveTo(at(30, 75));
    release(at(30, 75));
    EXPECT_FALSE(tool->isUpdatingThumbnails());

    EXPECT_EQ(origin(a), (Point{25, 70}));
    EXPECT_EQ(origin(b), (Point{75, 70}));
    EXPECT_EQ(origin(d), (Point{100, 100}));
    EXPECT_EQ(origin(child1), (Point{10, 10}));
    EXPECT_EQ(a->layerPixelsHolder(), pixels);
    EXPECT_EQ(a->layerPixelsHolder()->_imageBuffer(), buffer);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move Layers"));

    // A group brings its children.
    select({model().layersList().front()});
    // Only the group is selected and the drag starts over child 1. Both children shift by (-5,
    // 20), so child 1 goes from (10, 10) to (5, 30), while the linked pair is left alone.
    drag(at(15, 15), -5, 20);
    EXPECT_EQ(origin(child1), (Point{5, 30}));
    EXPECT_EQ(origin(child2), (Point{35, 30}));
    EXPECT_EQ(origin(a), (Point{25, 70}));

    // The group's move and the linked layers' move are separate steps, so the first undo brings
    // back the children and the second one a and b.
    undo().undo();
    EXPECT_EQ(origin(child1), (Point{10, 10}));
    undo().undo();
    EXPECT_EQ(origin(a), (Point{10, 60}));
    EXPECT_EQ(origin(b), (Point{60, 60}));
}

TEST_F(MoveTool, ADragSnapsToAnotherLayersEdgeButNotWhileShiftIsHeld)
{
    platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("ZVSnapToLayers"));
    auto a = solid("a", {10, 10, 20, 20});
    auto target = solid("target", {50, 10, 20, 20});
    showDocument({200, 150}, {a, target});
    select({a});

    // The right edge ends 2 short of the target's left edge.
    drag(at(15, 15), 18, 0);
    // The drag alone would put the origin at 28 and the right edge at 48. Snapping adds the 2
    // missing to the target's left edge at 50, which makes the origin 30.
    EXPECT_EQ(origin(a), (Point{30, 10}));

    undo().undo();
    EXPECT_EQ(origin(a), (Point{10, 10}));
    // The drag is purely horizontal, so the Shift constraint has nothing to alter, and an origin
    // of 28 shows that snapping was off.
    drag(at(15, 15), 18, 0, Qt::ShiftModifier);
    EXPECT_EQ(origin(a), (Point{28, 10}));
}

TEST_F(MoveTool, ATextLayerSnapsByTheRectangleOfItsText)
{
    platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("ZVSnapToLayers"));
    // The text spans x 17 to 37 inside a layer spanning 10 to 70, so snapping by the frame and
    // snapping by the text give different results.
    auto text = StandInTextLayer::make({10, 10, 60, 60}, {7, 7, 20, 20});
    auto target = solid("target", {100, 130, 20, 20});
    showDocument({200, 150}, {text, target});
    select({text});
    // The text's left edge ends 2 short of the target's right edge; the
    // layer's own left edge would have snapped the other way.
    drag(at(20, 20), 101, 0);
    // Dragged by 101, the layer's origin is at 111 and the text's left edge at 118. Snapping to
    // the target's right edge at 120 adds 2, giving 113.
    EXPECT_EQ(origin(text), (Point{113, 10}));
}

TEST_F(MoveTool, ShiftKeepsADragOnTheNearestMultipleOf45Degrees)
{
    auto a = solid("a", {50, 50, 20, 20});
    showDocument({200, 150}, {a});
    select({a});
    const QPoint start = at(60, 60);
    const double zoom = view->zoom();
    // Turns an offset in image pixels into a pointer position: scaled by the zoom, rounded to
    // whole widget pixels, and negated vertically because widget y runs down while the cases count
    // up.
    const auto by = [&](double dx, double up) {
        return start + QPoint(int(std::lround(dx * zoom)), -int(std::lround(up * zoom)));
    };
    struct Case {
        double dx, up;
        Point expected; // layer origin, y down
    };
    // Offset (10, 3) lies at about 17 degrees, below the 22.5 halfway mark, so it becomes
    // horizontal. Offset (10, 6) lies at about 31 degrees and becomes a diagonal whose length is
    // the smaller part, 6, so the origin goes to (56, 44).
    const Case cases[] = {
        {10, 3, {60, 50}},  // horizontal only
        {10, 10, {60, 40}}, // diagonal by 10 and 10
        {10, 6, {56, 44}},  // diagonal by 6 and 6
        {0, 0, {50, 50}},   // back on the start
    };
    // A single press serves all the cases. Each move is measured from that press, not from the
    // move before, so the cases do not add up.
    press(start, Qt::ShiftModifier);
    for (const Case& c : cases) {
        moveTo(by(c.dx, c.up), Qt::ShiftModifier);
        EXPECT_EQ(origin(a), c.expected) << c.dx << ", " << c.up;
    }
    release(start, Qt::ShiftModifier);
    EXPECT_EQ(origin(a), (Point{50, 50}));
}

TEST_F(MoveTool, ShiftPressedMidDragAppliesWithoutAPointerMove)
{
    auto a = solid("a", {50, 50, 20, 20});
    showDocument({200, 150}, {a});
    select({a});
    const QPoint start = at(60, 60);
    const double zoom = view->zoom();
    const QPoint to = start + QPoint(int(std::lround(10 * zoom)), -int(std::lround(3 * zoom)));
    press(start);
    moveTo(to);
    EXPECT_EQ(origin(a), (Point{60, 47}));
    // Only the modifier changes here, so the tool has to work out the offset again from the last
    // pointer position. Shift drops the 3 upwards, and letting go of it brings them back.
    flagsChanged(Qt::ShiftModifier);
    EXPECT_EQ(origin(a), (Point{60, 50}));
    flagsChanged(Qt::NoModifier);
    EXPECT_EQ(origin(a), (Point{60, 47}));
    release(to);
}

TEST_F(MoveTool, ScrollingDuringADragKeepsTheLayersUnderThePointer)
{
    auto a = solid("a", {1400, 1100, 200, 200});
    // The document is this large so that the canvas has room to scroll.
    showDocument({3000, 2400}, {a});
    select({a});
    const QPoint start = at(1500, 1200);
    const double zoom = view->zoom();
    press(start);
    // One move before the wheel gets the drag under way, so the origin recorded next is already
    // that of a dragged layer.
    moveTo(start + QPoint(10, 0));
    const Point before = origin(a);
    const platform::Point scrollBefore = view->clipView()->bounds().origin;
    // The angle delta of -240 is two notches of a common wheel, turned down, with the left button
    // still held as it is in mid-drag.
    QWheelEvent wheel(QPointF(start + QPoint(10, 0)), QPointF(view->mapToGlobal(start + QPoint(10, 0))), QPoint(),
                      QPoint(0, -240), Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    const platform::Point scrollAfter = view->clipView()->bounds().origin;
    // Without this check the test could pass with nothing scrolled, since both differences would
    // then be zero.
    ASSERT_NE(scrollAfter, scrollBefore) << "the canvas did not scroll";
    // The clip view's y runs up: scrolling down lowers its origin.
    const double scrolledImagePixels = (scrollBefore.y - scrollAfter.y) / zoom;
    const Point after = origin(a);
    // The layer's origin moves in the image by what was scrolled, converted from view to image
    // pixels, with a tolerance of one pixel for rounding.
    EXPECT_NEAR(after.y - before.y, scrolledImagePixels, 1.0);
    EXPECT_EQ(after.x, before.x);
    // What is under the pointer is the same pixel of the layer.
    const QPoint pointer = view->mapFromGlobal(QCursor::pos());
    // The pointer is taken through widget, view and base coordinates and then flipped, so that its
    // y runs down like the layer's origin. The press was 100 pixels below the layer's top, and
    // that distance must survive the scroll.
    const Point base = view->basePointFromPoint(view->viewPointFromWidgetPoint(pointer));
    const Point image = view->flippedPoint(base);
    EXPECT_NEAR(image.y - after.y, 1200 - 1100 + 1, 1.0);
    release(pointer);
}

// Undo.

TEST_F(MoveTool, TenNudgesAreOneStepBackToWhereTheFirstBegan)
{
    auto a = solid("a", {50, 50, 20, 20});
    showDocument({200, 150}, {a});
    select({a});
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Right);
    // A plain arrow key moves by 1 pixel, so ten of them take x from 50 to 60. With Shift an arrow
    // moves by 10, as the next nudge shows.
    EXPECT_EQ(origin(a), (Point{60, 50}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move Layer"));
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(origin(a), (Point{60, 60}));
    // The Shift nudge has joined the same step although its direction and size differ, so one undo
    // goes all the way back and leaves nothing to undo. Redo goes straight to the final place.
    undo().undo();
    EXPECT_EQ(origin(a), (Point{50, 50}));
    EXPECT_FALSE(undo().canUndo());
    undo().redo();
    EXPECT_EQ(origin(a), (Point{60, 60}));
}

TEST_F(MoveTool, ADragThenANudgeOfTheSameLayerIsOneStep)
{
    auto a = solid("a", {50, 50, 20, 20});
    showDocument({200, 150}, {a});
    select({a});
    drag(at(55, 55), 20, 5);
    key(Qt::Key_Left);
    // The drag ends at (70, 55) and the nudge takes 1 off x. The merged step remembers the place
    // before the drag, so undo goes to (50, 50) and not to (70, 55).
    EXPECT_EQ(origin(a), (Point{69, 55}));
    undo().undo();
    EXPECT_EQ(origin(a), (Point{50, 50}));
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(MoveTool, APressWithoutADragRegistersAStepThatChangesNothingUnlessItMerges)
{
    auto a = solid("a", {50, 50, 20, 20});
    auto b = solid("b", {100, 50, 20, 20});
    showDocument({200, 150}, {a, b});
    select({a});
    press(at(55, 55));
    release(at(55, 55));
    // A press and release in place still registers a step, although the layer has not moved.
    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move Layer"));
    // The same layer again merges into that step.
    press(at(55, 55));
    release(at(55, 55));
    // Two presses were made, but one undo empties the history, which shows that the second merged
    // into the first.
    undo().undo();
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(origin(a), (Point{50, 50}));
    // Another layer is a new step.
    select({b});
    press(at(105, 55));
    release(at(105, 55));
    select({a});
    press(at(55, 55));
    release(at(55, 55));
    // The history now holds a step for b and one for a. Undoing a's step must leave b's behind.
    undo().undo();
    EXPECT_TRUE(undo().canUndo());
}

TEST_F(MoveTool, TheSelectionFollowsADragButNotANudge)
{
    // Two layers: a nudge of one layer with a selection would cut its pixels.
    auto a = solid("a", {50, 50, 40, 40});
    auto b = solid("b", {150, 100, 10, 10});
    showDocument({200, 150}, {a, b});
    select({a, b});
    selection().selectRect({40, 40, 10, 10}, 0);
    endTurn();
    // The mask's offset and the rectangle are both recorded, since the final undo has to restore
    // the two of them.
    const Point maskBefore = selection().maskOffset();
    const platform::Rect rectBefore = selection().selectionRectInViewCoordinates();

    drag(at(70, 70), 30, 20); // outside the selection: the layer moves
    EXPECT_EQ(origin(a), (Point{80, 70}));
    const platform::Rect rectAfterDrag = selection().selectionRectInViewCoordinates();
    // The rectangle shifts by the same (30, 20) as the layer, with no zoom factor.
    EXPECT_EQ(rectAfterDrag.origin, (Point{rectBefore.origin.x + 30, rectBefore.origin.y + 20}));

    key(Qt::Key_Right);
    EXPECT_EQ(origin(a), (Point{81, 70}));
    EXPECT_EQ(selection().selectionRectInViewCoordinates(), rectAfterDrag);

    // With the selection present, the nudge did not merge into the drag, so two undos are needed.
    // The first must leave the selection where the drag put it.
    undo().undo(); // the nudge
    EXPECT_EQ(origin(a), (Point{80, 70}));
    EXPECT_EQ(selection().selectionRectInViewCoordinates(), rectAfterDrag);
    undo().undo(); // the drag, with the selection
    EXPECT_EQ(origin(a), (Point{50, 50}));
    EXPECT_EQ(selection().maskOffset(), maskBefore);
    EXPECT_EQ(selection().selectionRectInViewCoordinates(), rectBefore);
}

TEST_F(MoveTool, ASelectionDraggedOffTheCanvasGoesWithAPuffAndComesBackWithUndo)
{
    auto a = solid("a", {50, 50, 40, 40});
    showDocument({200, 150}, {a});
    select({a});
    selection().selectRect({10, 10, 10, 10}, 0);
    endTurn();
    const platform::Rect rectBefore = selection().selectionRectInViewCoordinates();

    press(at(70, 70));
    moveTo(at(70, 100));
    // The pointer has gone down 160 in all, so the selection's top edge goes from 10 to 170, past
    // the canvas height of 150.
    moveTo(at(70, 150 + 80)); // the selection's rectangle ends below the canvas
    // Counts the visible puff windows among the application's top-level widgets. The test compares
    // the counts around the release, so a puff left from elsewhere does not disturb it.
    const auto puffs = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (dynamic_cast<ZVDisappearingItemAnimation*>(widget) && widget->isVisible())
                ++count;
        return count;
    };
    const int puffsBefore = puffs();
    release(at(70, 150 + 80));
    EXPECT_FALSE(selection().hasSelection());
    EXPECT_EQ(puffs(), puffsBefore + 1);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move Selection"));

    // One undo has to bring back both the selection and the layer's origin, as the drag moved them
    // together.
    undo().undo();
    EXPECT_TRUE(selection().hasSelection());
    EXPECT_EQ(selection().selectionRectInViewCoordinates(), rectBefore);
    EXPECT_EQ(origin(a), (Point{50, 50}));
}

}  // namespace ZVMoveToolTest
