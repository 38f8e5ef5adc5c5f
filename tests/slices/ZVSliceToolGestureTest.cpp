// The slice tool's gestures on a real canvas: the knob hit tests at several
// zooms, the rubber band of a new slice with its modifiers and label, what
// mouse-up makes of it, moves with the 45-degree constraint and snapping,
// dragging slices off the image, knob resizes, and the undo steps each
// gesture leaves (or not).

#include "SliceToolTestSupport.h"

#include "controls/ZVDisappearingItemAnimation.h"
#include "tools/ZVCursors.h"

namespace ZVSliceToolGestureTest {

namespace {

using namespace slicestooltest;
constexpr quint32 shift = ZVModifiers::shift, option = ZVModifiers::option;

class SliceToolGestureTest : public SliceToolFixture {
protected:
    // Adding a slice also selects it, so no separate call is needed. The last argument, false,
    // keeps the adding off the undo stack.
    Slice addSelected(const platform::Rect& rect)
    {
        Slice slice = slices->addSliceWithRect(rect, {}, false);
        return slice;
    }
};

TEST_F(SliceToolGestureTest, KnobsAreHitAtEveryZoomCornersFirstAndLastSelectedFirst)
{
    for (const float zoom : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        show({200, 150}, zoom);
        const Slice slice = addSelected({40, 30, 60, 40});
        // The slice's edges are worked out in view points: 40 and 100 across, 30 and 70 down,
        // times the zoom. At zoom 0.5 it is just 30 by 20 points, so its knobs lie close together.
        const double z = zoom, frameHeight = view->frame().size.height;
        // The knob space: x right, y down from the view's top.
        const auto at = [&](double x, double y) { return platform::Point{x, frameHeight - y}; };
        const double X = 40 * z, Y = 30 * z, R = 100 * z, B = 70 * z, midY = 50 * z, midX = 70 * z;
        qint32 knob = -1;
        // The reach of a knob is in view points, so 3 hits and 4 misses at each of the zooms.
        // Measured in image pixels, the limit would shift with the zoom.
        EXPECT_FALSE(tool->canResizeSlice(slice, at(X - 4, midY), *view, nullptr, &knob)) << "4 points left";
        EXPECT_TRUE(tool->canResizeSlice(slice, at(X - 3, midY), *view, nullptr, &knob)) << "3 points left";
        EXPECT_EQ(knob, ZVSliceTool::LeftKnob);

        // The points lie up to 3 points inside or outside the edges. The ones near the corners are
        // also within reach of a side, and there the corner must win. Opposite corners share a
        // diagonal cursor.
        const struct {
            platform::Point point;
            qint32 knob;
            const QCursor& cursor;
        } knobs[] = {
            {at(X - 1, Y + 2), ZVSliceTool::TopLeftKnob, ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor()},
            {at(R + 3, Y - 3), ZVSliceTool::TopRightKnob, ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor()},
            {at(X, B), ZVSliceTool::BottomLeftKnob, ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor()},
            {at(R - 3, B + 3), ZVSliceTool::BottomRightKnob, ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor()},
            {at(midX, Y + 3), ZVSliceTool::TopKnob, ZVCursorExtensions::zanvoraResizeVerticalCursor()},
            {at(midX, B - 3), ZVSliceTool::BottomKnob, ZVCursorExtensions::zanvoraResizeVerticalCursor()},
            {at(X + 3, midY), ZVSliceTool::LeftKnob, ZVCursorExtensions::zanvoraResizeHorizontalCursor()},
            {at(R - 3, midY), ZVSliceTool::RightKnob, ZVCursorExtensions::zanvoraResizeHorizontalCursor()},
        };
        for (const auto& k : knobs) {
            QCursor cursor;
            // Reset each time, so that a knob left over from the previous point cannot pass for an
            // answer.
            knob = -1;
            ASSERT_TRUE(tool->canResizeSlice(slice, k.point, *view, &cursor, &knob)) << k.knob;
            EXPECT_EQ(knob, k.knob);
            EXPECT_TRUE(ZVCursorExtensions::isSameCursor(cursor, k.cursor)) << k.knob;
        }
        EXPECT_FALSE(tool->canResizeSlice(slice, at(midX, midY), *view)) << "the middle is no knob";
        EXPECT_FALSE(tool->canResizeSlice(nullptr, at(X, Y), *view));

        // Two selected slices sharing the left edge: the one selected last answers.
        const Slice below = addSelected({40, 30, 20, 20});
        slices->selectSlice(slice, false);
        EXPECT_EQ(tool->canResizeSelectedSlicesAtViewPoint(at(X, Y), *view, &knob), slice);
        slices->selectSlice(below, false);
        EXPECT_EQ(tool->canResizeSelectedSlicesAtViewPoint(at(X, Y), *view, &knob), below);
        // The next zoom starts with a new document, without the slices of this one.
        documents.clear();
    }
}

TEST_F(SliceToolGestureTest, TheRubberBandFollowsTheModifiersAndShowsItsSize)
{
    show({200, 150});
    // Without modifiers the pointer's x of 260 is held at the image edge, 200, which leaves a
    // width of 50. Shift takes the smaller of the two distances: 110 and 60 give a square of 60,
    // which ends at 210. Option doubles both distances around the start: 30 and 20 become 60 by
    // 40. With both, the smaller distance, 20, is doubled to a square of 40.
    const struct {
        const char* what;
        platform::Point from, to; // base points, y up
        quint32 flags;
        platform::Rect band;      // base rectangle
        const char* label;
    } cases[] = {
        {"none: stops at the image edge", {150, 50}, {260, 90}, 0, {150, 50, 50, 40}, "W: 50 px, H: 40 px"},
        {"shift: the square may pass the edge", {150, 50}, {260, 110}, shift, {150, 50, 60, 60}, "W: 60 px, H: 60 px"},
        {"shift toward the lower left", {100, 100}, {70, 80}, shift, {80, 80, 20, 20}, "W: 20 px, H: 20 px"},
        {"option: from the centre", {100, 100}, {130, 120}, option, {70, 80, 60, 40}, "W: 60 px, H: 40 px"},
        {"shift-option: a square on the centre", {100, 100}, {130, 120}, shift | option, {80, 80, 40, 40},
         "W: 40 px, H: 40 px"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        down(c.from, c.flags);
        ASSERT_NE(tool->_overlayView(), nullptr);
        dragTo(c.to, c.flags);
        EXPECT_EQ(tool->lastSliceRect(), c.band);
        // The base rectangle has y up and the overlay y down, so the top row is the image height
        // of 150 minus the band's upper edge: a band from 50 to 90 starts at row 60.
        EXPECT_EQ(label(), c.label);
        // The band in the overlay's own pixels (y down).
        const QRect expected(QPoint(int(c.band.origin.x), int(150 - platform::maxY(c.band))),
                             QSize(int(c.band.size.width), int(c.band.size.height)));
        // The overlay need not begin where the view does, so the offset between them is taken
        // through global coordinates. This local hides the shift flag for the rest of the loop
        // body.
        const QPoint shift = tool->_overlayView()->mapFromGlobal(view->mapToGlobal(QPoint(0, 0)));
        EXPECT_EQ(tool->_overlayView()->sliceRect(), expected.translated(shift));
        up(c.to, c.flags);
        EXPECT_EQ(tool->_overlayView(), nullptr) << "the overlay goes at mouse-up";
        // A slice left behind could lie under the next case's press, which would then move it
        // instead of drawing a band.
        slices->removeSlices(slices->slices(), false);
    }
    // The band is a grey frame under a black line dashed 5 on, 3 off (along
    // the top from the pixel after the corner, which the closing side ends on).
    down({20, 130});
    dragTo({60, 100});
    _ZVSliceOverlayView& overlay = *tool->_overlayView();
    QImage drawn(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    overlay.render(&drawn);
    const QRect band = overlay.sliceRect();
    // Sixteen pixels cover two periods of the dash: 0 to 4 are black, 5 to 7 show the grey frame,
    // then the pattern repeats.
    for (int i = 0; i < 16; ++i) {
        const QRgb expected = i % 8 < 5 ? qRgb(0, 0, 0) : qRgb(142, 142, 142);
        EXPECT_EQ(drawn.pixel(band.left() + 1 + i, band.top()), expected) << i;
    }
    EXPECT_EQ(qAlpha(drawn.pixel(band.center())), 0) << "nothing inside";
    up({60, 100});
    slices->removeSlices(slices->slices(), false);

    // The label's corner sits 20 points right of and below the pointer
    // (its window has a margin of 10 for the shadow).
    down({10, 140});
    dragTo({40, 120});
    const QWidget* labelWindow = ZVInfoLabelsController::sharedInstance()->infoLabelWindow();
    ASSERT_NE(labelWindow, nullptr);
    const QPoint pointer = view->mapToGlobal(view->widgetPointFromViewPoint({40, 120}).toPoint());
    // The label's lower-left corner is the one 20 points away. The margin pushes the window 10
    // further left and 10 further down, hence 10 right of the pointer and 30 below it.
    EXPECT_EQ(labelWindow->geometry().left(), pointer.x() + 20 - 10);
    EXPECT_EQ(labelWindow->geometry().top() + labelWindow->geometry().height(), pointer.y() + 20 + 10);
    up({40, 120});
}

TEST_F(SliceToolGestureTest, AModifierChangeDuringTheDragReshapesTheBandAtOnce)
{
    show({200, 150});
    // Sent as real mouse events, so that the view itself records the press as given to the tool.
    // The assertion below checks that state before the key change is sent.
    sendMouse(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, {60, 40}, Qt::LeftButton);
    ASSERT_TRUE(view->mouseDownSentToTool());
    EXPECT_EQ(tool->lastSliceRect(), (platform::Rect{20, 20, 40, 20}));
    // The pointer stays at (60, 40), so the new shape can come from nothing but the modifier. The
    // distances of 40 and 20 become a square of 20.
    ZVViewEvent flags = event(ZVViewEvent::Type::FlagsChanged, {60, 40}, shift);
    flags.keyCode = platform::MacKey::Shift;
    view->viewInterfaceController()->flagsChanged(flags);
    EXPECT_EQ(tool->lastSliceRect(), (platform::Rect{20, 20, 20, 20})) << "a square as shift goes down";
    // The release carries shift as well, so the square survives into the slice. Its upper edge is
    // 40 in base points, which is 150 - 40 = 110 from the top of the image.
    sendMouse(QEvent::MouseButtonRelease, {60, 40}, Qt::NoButton, Qt::ShiftModifier);
    ASSERT_EQ(slices->slices().size(), 1u);
    EXPECT_EQ(slices->slices().front()->rect, (platform::Rect{20, 110, 20, 20}));
}

TEST_F(SliceToolGestureTest, MouseUpMakesTheSliceOnWholeImagePixels)
{
    // A drag straight down has no width: ceil(zoom) view pixels, back to image pixels.
    for (const auto& [zoom, width] : {std::pair{1.0f, 1.0}, {1.5f, 1.0}, {2.0f, 1.0}, {0.5f, 2.0}}) {
        SCOPED_TRACE(zoom);
        show({200, 150}, zoom);
        gesture(viewPoint(30, 20), viewPoint(30, 60));
        ASSERT_EQ(slices->slices().size(), 1u);
        EXPECT_EQ(slices->slices().front()->rect, (platform::Rect{30, 20, width, 40}));
        EXPECT_EQ(undo().undoActionName(), "New Slice");
        documents.clear();
    }
    show({200, 150});
    const Slice kept = slices->addSliceWithRect({10, 10, 20, 20}, {}, false);
    gesture(viewPoint(100, 100), viewPoint(100, 100));
    EXPECT_EQ(slices->slices().size(), 1u) << "a click adds nothing";
    EXPECT_TRUE(slices->selectedSlices().empty()) << "and deselects all";
    // Shift is needed here: without it the band would be held at the image edge and could not lie
    // wholly outside.
    gesture(viewPoint(-60, -60), viewPoint(-20, -20), shift);
    EXPECT_EQ(slices->slices().size(), 1u) << "wholly outside the image";

    // While the slices are hidden any press starts a new slice, which shows them.
    document->setRulersValue(false, ZVSliceTool::slicesVisibleKey);
    EXPECT_FALSE(sliceDrawingInstalled());
    gesture(viewPoint(15, 15), viewPoint(50, 40));
    ASSERT_EQ(slices->slices().size(), 2u);
    EXPECT_EQ(kept->rect, (platform::Rect{10, 10, 20, 20})) << "the slice under the press did not move";
    EXPECT_TRUE(document->rulersDictionaryValueForKey(ZVSliceTool::slicesVisibleKey).toBool());
    EXPECT_TRUE(sliceDrawingInstalled());
}

TEST_F(SliceToolGestureTest, OptionHeldOverASliceStartsANewOne)
{
    show({200, 150});
    // The key is really held down, because the gesture below passes no option flag. The tool has
    // to learn of it from the keyboard state.
    HeldOption option;
    if (!option.usable())
        GTEST_SKIP() << "needs an X server with the XTest extension";
    const Slice under = slices->addSliceWithRect({10, 10, 50, 50}, {}, false);
    ASSERT_TRUE(option.set(true));
    EXPECT_TRUE(tool->forceNewSliceMode());
    // Over a slice the tool's own cursor must appear, announcing a new slice rather than a move.
    EXPECT_TRUE(ZVCursorExtensions::isSameCursor(tool->cursorForView(*view), tool->cursor()));
    gesture(viewPoint(20, 20), viewPoint(40, 30));
    // Released before the remaining checks, so that the key does not stay down for later gestures.
    // The whole drag ran inside the old slice, which must not have moved.
    ASSERT_TRUE(option.set(false));
    EXPECT_FALSE(tool->forceNewSliceMode());
    ASSERT_EQ(slices->slices().size(), 2u);
    EXPECT_EQ(under->rect, (platform::Rect{10, 10, 50, 50}));
}

TEST_F(SliceToolGestureTest, ShiftConstrainsAMoveTo45DegreesAndTheLabelShowsTheOffset)
{
    show({300, 200});
    const Slice slice = slices->addSliceWithRect({50, 50, 40, 30}, {}, false);
    const platform::Point start = viewPoint(60, 60);
    // The offsets have y up, while slice origins have y down, so moving up lowers the origin. 30
    // by 10 is about 18 degrees and nearest to horizontal, so the 10 is dropped. 30 by 28 is about
    // 43 degrees and goes to the diagonal with the smaller distance: 50 + 28 = 78 and 50 - 28 =
    // 22.
    const struct {
        const char* what;
        double dx, dy; // view points, y up
        quint32 flags;
        platform::Point origin;
        const char* label;
    } cases[] = {
        {"30 right, 10 up: horizontal", 30, 10, shift, {80, 50}, "\u0394X: 30 px, \u0394Y: 0 px"},
        {"30 right, 28 up: diagonal", 30, 28, shift, {78, 22}, "\u0394X: 28 px, \u0394Y: -28 px"},
        {"without shift", 30, 10, 0, {80, 40}, "\u0394X: 30 px, \u0394Y: -10 px"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        slices->setRect({50, 50, 40, 30}, slice);
        // A shift press on a selected slice deselects it instead of starting a move, so the slice
        // left selected by the previous case must be deselected first.
        slices->deselect();
        down(start, c.flags);
        EXPECT_EQ(tool->mode(), ZVSliceTool::MoveMode);
        dragTo({start.x + c.dx, start.y + c.dy}, c.flags);
        EXPECT_EQ(slice->rect.origin, c.origin);
        EXPECT_EQ(label(), QString::fromUtf8(c.label));
        up({start.x + c.dx, start.y + c.dy}, c.flags);
    }
    // Snapping to the image edge pulls a slice at x = 0 back.
    platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("ZVSnapToDocumentBounds"));
    slices->setRect({0, 100, 40, 30}, slice);
    down(viewPoint(10, 110));
    // The pointer goes 2 points right, yet the left edge is pulled back to 0. The label must give
    // the distance the slice really moved, 0, not the pointer's.
    dragTo({viewPoint(10, 110).x + 2, viewPoint(10, 110).y});
    EXPECT_EQ(slice->rect.origin, (platform::Point{0, 100}));
    EXPECT_EQ(label(), QString::fromUtf8("\u0394X: 0 px, \u0394Y: 0 px"));
    up({viewPoint(10, 110).x + 2, viewPoint(10, 110).y});
}

TEST_F(SliceToolGestureTest, TheSelectionMovesTogetherAndShiftClicksAddOrDeselect)
{
    show({300, 200});
    const Slice a = slices->addSliceWithRect({10, 10, 30, 30}, {}, false);
    const Slice b = slices->addSliceWithRect({100, 10, 30, 30}, {}, false);
    const Slice c = slices->addSliceWithRect({10, 100, 30, 30}, {}, false);
    // True selects the slice alone and drops the one selected when it was added. False, further
    // down, adds to the selection.
    slices->selectSlice(a, true);
    gesture(viewPoint(110, 20), viewPoint(110, 20), shift);
    EXPECT_EQ(slices->selectedSlices(), (ZVSliceTool::SliceList{a, b})) << "shift-click adds";
    EXPECT_EQ(b->rect, (platform::Rect{100, 10, 30, 30})) << "a shift-click moves nothing";
    gesture(viewPoint(20, 110), viewPoint(20, 110));
    EXPECT_EQ(slices->selectedSlices(), (ZVSliceTool::SliceList{c})) << "a click on another selects it alone";
    slices->selectSlice(a, false);
    slices->selectSlice(b, false);
    // The mode is settled at the press, so the drag that follows must not move anything, even
    // though it goes 40 pixels each way.
    down(viewPoint(110, 20), shift);
    EXPECT_EQ(tool->mode(), ZVSliceTool::DeselectMode);
    dragTo(viewPoint(150, 60), shift);
    up(viewPoint(150, 60), shift);
    EXPECT_EQ(slices->selectedSlices(), (ZVSliceTool::SliceList{c, a})) << "shift-click on a selected one deselects it";
    EXPECT_EQ(b->rect, (platform::Rect{100, 10, 30, 30})) << "and moves nothing";
    // None of the selection changes so far may leave an undo step, so the first one on the stack
    // is the drag below.
    EXPECT_FALSE(undo().canUndo());

    // A click on a selected slice keeps the selection: both move.
    gesture(viewPoint(20, 20), viewPoint(25, 28));
    // The pointer moves 5 right and 8 down in image pixels. Both selected slices shift by that
    // amount, the unselected one stays, and a single undo takes both back.
    EXPECT_EQ(a->rect.origin, (platform::Point{15, 18}));
    EXPECT_EQ(c->rect.origin, (platform::Point{15, 108}));
    EXPECT_EQ(b->rect.origin, (platform::Point{100, 10}));
    EXPECT_EQ(undo().undoActionName(), "Drag Slices");
    undo().undo();
    EXPECT_EQ(a->rect.origin, (platform::Point{10, 10}));
    EXPECT_EQ(c->rect.origin, (platform::Point{10, 100}));
    EXPECT_EQ(undo().redoActionName(), "Drag Slices");
    undo().redo();
    EXPECT_EQ(a->rect.origin, (platform::Point{15, 18}));
}

TEST_F(SliceToolGestureTest, DraggingTheClickedSliceOffTheImageRemovesTheGroupInOneStep)
{
    show({300, 200});
    const Slice a = slices->addSliceWithRect({10, 10, 30, 30}, {}, false);
    const Slice b = slices->addSliceWithRect({100, 10, 30, 30}, {}, false);
    // b is still selected from being added, so this makes a group of two.
    slices->selectSlice(a, false);
    // Counts the vanishing-puff windows among the top-level widgets. The test compares with the
    // count before the gesture, since earlier ones may still be open.
    const auto puffs = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += dynamic_cast<ZVDisappearingItemAnimation*>(widget) != nullptr;
        return count;
    };
    const int before = puffs();
    down(viewPoint(20, 20));
    dragTo(viewPoint(-100, 20));
    // The move is 120 to the left, so a spans -110 to -80, wholly outside. b spans -20 to 10 and
    // is still partly on the image. The slice under the press decides for the whole group.
    EXPECT_EQ(a->rect.origin.x, -110) << "nothing clips the slices during the move";
    up(viewPoint(-100, 20));
    EXPECT_TRUE(slices->slices().empty()) << "b was still inside, and goes with the group";
    EXPECT_EQ(puffs(), before + 1);
    EXPECT_EQ(undo().undoActionName(), "Remove Slice");
    undo().undo();
    // The undo restores the places from before the drag, not the positions at the moment of
    // release.
    EXPECT_EQ(rects(), (std::vector<platform::Rect>{{10, 10, 30, 30}, {100, 10, 30, 30}}));
    EXPECT_FALSE(undo().canUndo()) << "one step";
}

TEST_F(SliceToolGestureTest, KnobsResizeFlipAndKeepTheAspectWithoutDrift)
{
    show({400, 300});
    const Slice slice = slices->addSliceWithRect({100, 100, 200, 100}, {}, false);
    const double H = 300;
    // Leaves the button down, so a case can drag on from here. Each use must end with its own
    // up().
    const auto resize = [&](platform::Point grab, platform::Point to, quint32 flags = 0) {
        down(grab, flags);
        EXPECT_EQ(tool->mode(), ZVSliceTool::ResizeMode);
        dragTo(to, flags);
    };
    // The left knob, by its middle (image y 150).
    resize({100, H - 150}, {320, H - 150});
    EXPECT_EQ(slice->rect, (platform::Rect{300, 100, 20, 100})) << "past the right edge it flips";
    dragTo({300, H - 150});
    EXPECT_EQ(slice->rect, (platform::Rect{300, 100, 1, 100})) << "onto it: width 1";
    up({300, H - 150});
    // One undo covers the whole gesture, flip included, because the step runs from the press to
    // the release.
    undo().undo();
    EXPECT_EQ(slice->rect, (platform::Rect{100, 100, 200, 100}));

    // Shift on the bottom-right corner: 2:1 on the pointer's side of the fixed top-left corner.
    resize({300, H - 200}, {340, H - 260}, shift);
    EXPECT_EQ(slice->rect, (platform::Rect{100, 100, 240, 120}));
    const platform::Rect once = slice->rect;
    // The size must be worked out from the rectangle at the press. Scaling the current one again
    // would let rounding build up with every move.
    dragTo({340, H - 260}, shift);
    EXPECT_EQ(slice->rect, once) << "the same pointer again: no drift";
    EXPECT_EQ(label(), "W: 240 px, H: 120 px");
    // The pointer is now 40 left of the fixed corner and 160 below it. The factors are 0.2 and
    // 1.6, so the slice is 40 by 20, reaching left from x = 100 with its top still at 100.
    dragTo({60, H - 260}, shift);
    EXPECT_EQ(slice->rect, (platform::Rect{60, 100, 40, 20})) << "left of the fixed corner";
    up({60, H - 260}, shift);
    EXPECT_EQ(undo().undoActionName(), "Resize Slice");
    undo().undo();
    EXPECT_EQ(slice->rect, (platform::Rect{100, 100, 200, 100}));

    // Resized back to where it was: no step.
    resize({300, H - 150}, {310, H - 150});
    dragTo({300, H - 150});
    up({300, H - 150});
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(SliceToolGestureTest, GesturesThatChangeNothingRegisterNoStepAndUndoSkipsRemovedSlices)
{
    show({300, 200});
    const Slice a = slices->addSliceWithRect({10, 10, 30, 30}, {}, false);
    gesture(viewPoint(20, 20), viewPoint(20, 20));
    EXPECT_FALSE(undo().canUndo()) << "a click on a slice";
    // The slice does move in between. What counts is that the rectangles at the release equal
    // those at the press.
    down(viewPoint(20, 20));
    dragTo(viewPoint(50, 50));
    dragTo(viewPoint(20, 20));
    up(viewPoint(20, 20));
    EXPECT_FALSE(undo().canUndo()) << "a move back to the start";
    // The step is named in the singular for one slice and in the plural for the two dragged below.
    gesture(viewPoint(20, 20), viewPoint(30, 20));
    EXPECT_EQ(undo().undoActionName(), "Drag Slice");

    // Two slices dragged, then one removed without undo: the undo moves the other back.
    const Slice b = slices->addSliceWithRect({100, 10, 30, 30}, {}, false);
    // b is selected from being added, and a joins it, so the drag by 5 records both: a goes from
    // 20 to 25 and b from 100 to 105.
    slices->selectSlice(a, false);
    gesture(viewPoint(110, 20), viewPoint(115, 20));
    EXPECT_EQ(undo().undoActionName(), "Drag Slices");
    // The recorded step still names a, which is no longer in the list. Undo has to pass over it
    // and still put b back.
    slices->removeSlices({a}, false);
    undo().undo();
    EXPECT_EQ(b->rect.origin, (platform::Point{100, 10}));
    ASSERT_TRUE(undo().canRedo()) << "the reverse step is there for the slice that is left";
    // The redo was recorded while just b was left, so it must bring b to 105 again without needing
    // a.
    undo().redo();
    EXPECT_EQ(b->rect.origin, (platform::Point{105, 10}));
}

} // namespace

}  // namespace ZVSliceToolGestureTest
