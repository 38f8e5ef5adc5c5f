// The lasso on a real canvas: the freehand path (storage, Option's straight
// segment, Space scrolling, what commits), the polygon (closing, Shift's
// angles, Option dragging, the keys, the operation it installs and what
// ends it), the mode switch, and the modal operation base: its close sheet
// and the question when another tool is picked.

#include "MarqueeTestSupport.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "tools/ZVHandTool.h"
#include "tools/ZVLassoTool.h"
#include "tools/ZVPolygonalLassoTool.h"
#include "tools/ZVToolsMatrix.h"
#include "tools/ZVToolsPaletteImages.h"
#include "window/ZVViewInterfaceController.h"
#include "window/ZVViewInterfaceOperation.h"

#include <QMessageBox>
#include <QPushButton>

namespace ZVLassoToolTest {

namespace {

using marqueetest::MarqueeFixture;
namespace Key = platform::MacKey;

using marqueetest::MaskCopy;
using marqueetest::copyOf;

// The helpers call the tool's own event methods with view points instead of sending events to the
// widget, so a test decides exactly which events arrive and in what order. Only the last test of
// all goes through real mouse events.
class ZVLassoToolTest : public MarqueeFixture {
protected:
    void SetUp() override
    {
        // Stored options outlive a single test. They are removed before the base sets up and
        // before the lasso is picked, so every test starts from the defaults: freehand, mode 0,
        // anti-aliasing on.
        for (const char* key : {"toolsOptions_lasso_mode", "toolsOptions_lasso_isPolygonal", "toolsOptions_lasso_antialias"})
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
        MarqueeFixture::SetUp();
        // A failed ASSERT or a skip in the base returns only from the base's SetUp. Without this
        // check the lines below would go on with a half-built fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        tools().changeToolTo(ZVToolsController::lassoToolClass);
        lasso = tools().tool<ZVLassoTool>();
        ASSERT_TRUE(lasso);
        // The polygon tool is reached through the lasso, which hands out a reference. Both
        // pointers are borrowed and must not be deleted here.
        polygon = &lasso->polygonalLassoTool();
    }

    // Paths are kept in tool points while events carry view points, so expected corners pass
    // through this conversion before they are compared.
    platform::Point toolPointOf(platform::Point viewPoint) const { return ZVSelectionTool::toolPoint(viewPoint, *view); }
    // Reads the path of the mode selected at the moment of the call. Take a copy before switching
    // modes, otherwise the other tool's points come back.
    std::vector<platform::Point> path() const
    {
        return lasso->isPolygonalSelected() ? polygon->pathPoints() : lasso->pathPoints();
    }
    // A double click is a plain click followed by a second call with clickCount 2, the way the two
    // presses arrive in turn. The turn is ended after the release, so callers look at the state
    // once the commit has settled.
    void click(platform::Point p, quint32 flags = 0, int clickCount = 1)
    {
        ZVViewEvent down = event(ZVViewEvent::Type::LeftMouseDown, p, flags);
        down.clickCount = clickCount;
        lasso->mouseDownAt(p, flags, down, *view);
        ZVViewEvent up = event(ZVViewEvent::Type::LeftMouseUp, p, flags);
        up.clickCount = clickCount;
        lasso->mouseUpAt(p, flags, up, *view);
        endTurn();
    }
    // The flags are always 0 here. A modifier that should be held during the move has to be set
    // with setKey first.
    void moveTo(platform::Point p)
    {
        lasso->mouseMovedTo(p, 0, event(ZVViewEvent::Type::MouseMoved, p), *view);
    }
    // Sends the key-down only. A key that counts while it is held, such as Space, stays down for
    // the tool until a test sends the key-up or the tool ends that state itself.
    void key(quint16 code, const char* characters = "", quint32 flags = 0)
    {
        lasso->keyDownAtPoint({}, flags, toolstest::keyEvent(QString::fromLatin1(characters), code, flags), *view);
        endTurn();
    }
    // What the model makes of the same tool points.
    MaskCopy expectedMask(const std::vector<platform::Point>& points, bool polygonal, std::int32_t mode = 0,
                          bool antialias = true)
    {
        // Makes the selection directly in the model, copies the mask and undoes the step, so the
        // tool can then repeat it from the same start. The mode combines with whatever is selected
        // now, so call this while the selection is the one the tool will begin with.
        const MaskCopy before = copyOf(*selection);
        if (polygonal)
            selection->selectPolygonalPoints(points, mode, antialias);
        else
            selection->selectPoints(points, mode, antialias);
        // The turn ends before the copy and the undo, so that both see one finished step.
        endTurn();
        MaskCopy made = copyOf(*selection);
        undo->undo();
        endTurn();
        // If the undo did not restore the selection, the tool would start from another state than
        // the model did, and the masks compared later would mean nothing.
        EXPECT_EQ(copyOf(*selection), before);
        return made;
    }
    ZVViewInterfaceController* chain() const
    {
        return dynamic_cast<ZVViewInterfaceController*>(view->viewInterfaceController());
    }

    ZVLassoTool* lasso = nullptr;
    ZVPolygonalLassoTool* polygon = nullptr;
};

// Freehand.

TEST_F(ZVLassoToolTest, ThePathStoresEachChangeOfPointOnceInStepsOfTwenty)
{
    // Every point is added twice in a row and the second call is dropped as equal to the last one
    // stored: 40 calls leave 20 points, which exactly fill the first step of storage.
    for (int i = 0; i < 20; ++i) {
        lasso->addPoint({double(i), 1});
        lasso->addPoint({double(i), 1});
    }
    EXPECT_EQ(lasso->lassoSelectionInfo().pointsCount, 20);
    EXPECT_EQ(lasso->lassoSelectionInfo().pointsCapacity, 20);
    lasso->addPoint({0, 1}); // equal to an earlier point, not to the last one
    EXPECT_EQ(lasso->lassoSelectionInfo().pointsCount, 21);
    // The 21st point does not fit into 20 places, so the storage grows by a whole step to 40.
    EXPECT_EQ(lasso->lassoSelectionInfo().pointsCapacity, 40);
    lasso->removeLastPoint();
    EXPECT_EQ(lasso->lassoSelectionInfo().pointsCount, 20);
    lasso->removeAllPoints();
    EXPECT_EQ(lasso->lassoSelectionInfo().pointsCapacity, 0);
    // Removing from an empty path must leave the count at 0 and not take it below.
    lasso->removeLastPoint();
    EXPECT_EQ(lasso->lassoSelectionInfo().pointsCount, 0);
}

TEST_F(ZVLassoToolTest, AFreehandDragIsOneSelectionStepCombinedByModeAndAntialiasing)
{
    const std::vector<platform::Point> viewPoints = {{50, 50}, {150, 60}, {160, 160}, {70, 150}};
    std::vector<platform::Point> points;
    for (const platform::Point p : viewPoints)
        points.push_back(toolPointOf(p));
    // The combining modes need something to combine with. Each pass must begin with this same
    // rectangle, which is why the undo at the end of a pass is checked against it.
    selection->selectRect({100, 100, 100, 100}, 0);
    endTurn();
    struct Case {
        std::int32_t mode;
        bool antialias;
    };
    // Every mode from 1 to 3 occurs, but only mode 1 runs with both anti-aliasing settings. The
    // model gets the same mode number as the tool, so the test checks that the two agree, not what
    // a number does.
    for (const Case c : {Case{1, true}, Case{1, false}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " antialias " << c.antialias);
        lasso->setOptionValue(c.mode, ZVSelectionTool::modeOptionName);
        lasso->setAntialias(c.antialias);
        // Computed before the press, because the model's trial step and its undo have to be over
        // before the drag begins.
        const MaskCopy expected = expectedMask(points, false, c.mode, c.antialias);
        press(*lasso, viewPoints[0]);
        for (std::size_t i = 1; i < viewPoints.size(); ++i)
            dragTo(*lasso, viewPoints[i]);
        // Read while the button is still down, since the release commits. The release then comes
        // at the place of the last drag, so it brings no new position.
        EXPECT_EQ(path(), points);
        release(*lasso, viewPoints.back());
        EXPECT_EQ(copyOf(*selection), expected);
        EXPECT_EQ(undo->undoActionName(), "Selection");
        // One step takes the selection back to the rectangle.
        undo->undo();
        endTurn();
        EXPECT_EQ(selectedRect(), (platform::Rect{100, 100, 100, 100}));
        // A finished drag must take its operation out of the view's chain again, or the view would
        // go on behaving as if a lasso were in progress.
        EXPECT_FALSE(chain()->hasDelegateWithName(ZVLassoTool::interfaceDelegateName));
    }
}

TEST_F(ZVLassoToolTest, ClicksOnePointPathsAndSpaceOnlyDragsMakeNoSelection)
{
    click({50, 50});
    EXPECT_FALSE(selection->hasSelection());
    // A drag that never leaves its pixel.
    press(*lasso, {50, 50});
    // The path compares points after the conversion to tool points, so 0.2 of a view point at this
    // zoom is no change and the press point stays alone.
    dragTo(*lasso, {50.2, 50.2});
    release(*lasso, {50.2, 50.2});
    EXPECT_FALSE(selection->hasSelection());
    // Space held all along scrolls and adds nothing.
    setZoom(4);
    press(*lasso, {200, 200});
    key(Key::Space);
    // The event helper is given only a type and a position, so the deltas that scrolling goes by
    // are filled in by hand. Here they match the pointer's way from 200 to 300 on both axes.
    ZVViewEvent drag = event(ZVViewEvent::Type::LeftMouseDragged, {300, 300});
    drag.deltaX = 100;
    drag.deltaY = 100;
    lasso->mouseDraggedTo({300, 300}, 0, drag, *view);
    EXPECT_EQ(path().size(), 1u);
    release(*lasso, {300, 300});
    EXPECT_FALSE(selection->hasSelection());
}

TEST_F(ZVLassoToolTest, OptionMakesTheLastSegmentStraightAndSpaceScrollsWithoutPoints)
{
    press(*lasso, {10, 10});
    dragTo(*lasso, {20, 10});
    dragTo(*lasso, {30, 10});
    // Option goes down in the middle of the drag, with three points stored. From now on a drag
    // event moves the last point instead of adding one.
    setKey(*lasso, Key::Option, true);
    EXPECT_TRUE(lasso->lassoSelectionInfo().drawStraightLine);
    dragTo(*lasso, {30, 20});
    dragTo(*lasso, {30, 30});
    // Still three points: {30, 10} was replaced by {30, 20} and that by {30, 30}, which leaves one
    // straight segment from {20, 10}.
    EXPECT_EQ(path(), (std::vector{toolPointOf({10, 10}), toolPointOf({20, 10}), toolPointOf({30, 30})}));
    setKey(*lasso, Key::Option, false);
    // With Option up again the next drag appends. {30, 30} stays as the end of the straight
    // segment and {40, 30} becomes the fourth point.
    dragTo(*lasso, {40, 30});
    EXPECT_EQ(path(), (std::vector{toolPointOf({10, 10}), toolPointOf({20, 10}), toolPointOf({30, 30}),
                                   toolPointOf({40, 30})}));

    setZoom(4);
    const platform::Rect visible = view->visibleRect();
    key(Key::Space);
    EXPECT_TRUE(lasso->lassoSelectionInfo().handToolMode);
    // During a drag the lasso claims Space for itself, so the key scrolls the canvas while the
    // path stays open.
    EXPECT_TRUE(lasso->wantsToHandleSpaceClickForView(*view));
    ZVViewEvent drag = event(ZVViewEvent::Type::LeftMouseDragged, {300, 300});
    drag.deltaX = -40;
    drag.deltaY = 30;
    lasso->mouseDraggedTo({300, 300}, 0, drag, *view);
    EXPECT_EQ(path().size(), 4u) << "no point while Space is held";
    EXPECT_NE(view->visibleRect(), visible) << "the canvas scrolled";
    // The release point is added with Space still down.
    const platform::Point last = toolPointOf({300, 300});
    lasso->mouseUpAt({300, 300}, 0, event(ZVViewEvent::Type::LeftMouseUp, {300, 300}), *view);
    endTurn();
    EXPECT_TRUE(selection->hasSelection());
    // No key-up for Space was sent, so the release itself has to end the hand mode. Otherwise the
    // next drag would scroll instead of drawing.
    EXPECT_FALSE(lasso->lassoSelectionInfo().handToolMode);
    Q_UNUSED(last);
}

TEST_F(ZVLassoToolTest, TheLassoKeySwitchesModesAndIconsAndCommitsAnOpenPolygon)
{
    tools().toolsWindow();
    // The cell is looked up anew at each call, so the comparison sees the image as it is after the
    // switch.
    const auto cellImage = [&] { return tools().toolsMatrix()->cellWithTag(3)->image(); };
    EXPECT_TRUE(lasso->shouldAntialiasSelection()) << "anti-aliasing starts on";
    // The key goes through the tools controller and not to the tool. As the lasso is already
    // selected, its own key switches the mode instead of picking the tool.
    tools().wantsToHandleKeyEvent(toolstest::keyEvent("l", Key::L));
    EXPECT_TRUE(lasso->isPolygonalSelected());
    EXPECT_EQ(cellImage(), toolCellIcon(UmbraImages::imageNamed("PolyLassoSmall")));
    EXPECT_EQ(lasso->iconForAnimation(), UmbraImages::imageNamed("PolyLasso"));
    EXPECT_TRUE(lasso->optionValue(ZVLassoTool::isPolygonalOptionName).toBool());

    click({50, 50});
    click({150, 50});
    click({150, 150});
    EXPECT_TRUE(lasso->isSelectionInfoInAction());
    const std::vector<platform::Point> corners = path();
    // Runs while the polygon is open: the trial selection and its undo must leave the corners
    // alone. The default mode 0 and anti-aliasing on match the tool's options, which SetUp has
    // reset.
    const MaskCopy expected = expectedMask(corners, true);
    // Leaving polygon mode with three corners open commits them. The mask checked below is the
    // polygon's, although the tool is already back in freehand mode.
    tools().wantsToHandleKeyEvent(toolstest::keyEvent("l", Key::L));
    endTurn();
    EXPECT_FALSE(lasso->isPolygonalSelected());
    EXPECT_EQ(cellImage(), toolCellIcon(UmbraImages::imageNamed("LassoCursor")));
    EXPECT_EQ(lasso->iconForAnimation(), UmbraImages::imageNamed("LassoBig"));
    EXPECT_FALSE(polygon->isSelectionInfoInAction());
    EXPECT_EQ(copyOf(*selection), expected);
    EXPECT_EQ(undo->undoActionName(), "Selection");
}

// Polygonal.

class ZVPolygonalLassoTest : public ZVLassoToolTest {
protected:
    void SetUp() override
    {
        ZVLassoToolTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Comes after the base SetUp, which finds the lasso. The stored options were cleared
        // there, so the mode has to be set for each test.
        lasso->setPolygonal(true);
    }
};

// The reach is 5 divided by the zoom, with a floor of 2 image pixels: 5 at zoom 1, 2.5 at zoom 2
// and exactly 2 at zoom 2.5. At zoom 4 it would be 1.25 and at zoom 8 0.625, and both are raised
// to 2.
TEST_F(ZVPolygonalLassoTest, TheCloseRadiusIsFiveViewPointsButNeverBelowTwoPixels)
{
    struct Case {
        float zoom;
        double inside, outside; // distances from the first corner, image pixels
    };
    for (const Case c : {Case{1, 4.9, 5}, Case{2, 2.4, 2.5}, Case{2.5, 1.9, 2}, Case{4, 1.9, 2}, Case{8, 1.9, 2}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom);
        setZoom(c.zoom);
        click({100, 100});
        // Scaling x with the zoom keeps the second corner at least 100 image pixels from the
        // first, far outside the reach at every zoom, so this click adds a corner and does not
        // close.
        click({200 * c.zoom, 100});
        const platform::Point first = path().front();
        // The offset is applied on both axes. At zoom 1 that is about 6.9 pixels away in a
        // straight line and it still closes, so the area is a square around the corner and not a
        // circle.
        EXPECT_TRUE(polygon->shouldCloseSelectionWithPoint({first.x + c.inside, first.y - c.inside}));
        EXPECT_FALSE(polygon->shouldCloseSelectionWithPoint({first.x + c.outside, first.y}));
        // The square is half open: at zoom 1 a point 5 to the right is out, while a point 5 to the
        // left is in.
        EXPECT_TRUE(polygon->shouldCloseSelectionWithPoint({first.x - c.outside, first.y}));
        // Escape drops the two corners, so the next zoom starts with no polygon open.
        key(Key::Escape);
        EXPECT_FALSE(polygon->isSelectionInfoInAction());
    }
}

TEST_F(ZVPolygonalLassoTest, ClicksCommandClicksAndDoubleClicksCloseThePolygonOnce)
{
    // Every case starts from the same three corners and then runs its close function. The corners
    // list is what the mask must be made of, so it shows whether the closing click counts as a
    // corner.
    struct Case {
        const char* name;
        std::function<void()> close;
        std::vector<platform::Point> corners; // view points
    };
    // The first case clicks 2 to the right of the first corner and 1 above it, inside the reach of
    // 5 at zoom 1. The click closes and adds no fourth corner.
    const Case cases[] = {
        {"click on the first corner", [this] { click({52, 49}); },
         {{50, 50}, {150, 50}, {150, 150}}},
        {"command-click anywhere",
         [this] {
             // Command is set with setKey because click passes no flags. Away from the first
             // corner the click first adds its own corner and then closes, which gives four.
             setKey(*lasso, Key::Command, true);
             click({60, 140});
             setKey(*lasso, Key::Command, false);
         },
         {{50, 50}, {150, 50}, {150, 150}, {60, 140}}},
        {"command-click on the first corner",
         [this] {
             // On the first corner Command adds nothing: the polygon closes with its three corners
             // and no duplicate.
             setKey(*lasso, Key::Command, true);
             click({50, 50});
             setKey(*lasso, Key::Command, false);
         },
         {{50, 50}, {150, 50}, {150, 150}}},
        {"double click",
         [this] {
             // The first click adds {60, 140}. The second, with clickCount 2, closes without
             // storing the same place again.
             click({60, 140});
             click({60, 140}, 0, 2);
         },
         {{50, 50}, {150, 50}, {150, 150}, {60, 140}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<platform::Point> corners;
        for (const platform::Point p : c.corners)
            corners.push_back(toolPointOf(p));
        const MaskCopy expected = expectedMask(corners, true);
        click({50, 50});
        click({150, 50});
        click({150, 150});
        c.close();
        EXPECT_FALSE(polygon->isSelectionInfoInAction());
        EXPECT_EQ(copyOf(*selection), expected);
        EXPECT_EQ(undo->undoActionName(), "Selection");
        EXPECT_FALSE(chain()->hasDelegateWithName(ZVPolygonalLassoTool::interfaceDelegateName));
        // Brings back the empty selection. In new mode a click on a canvas with a selection only
        // drops it, so without the undo the next case would lose its first corner.
        undo->undo();
        endTurn();
    }
}

TEST_F(ZVPolygonalLassoTest, ShiftTurnsTheRubberBandToTheNearestFortyFiveDegreesKeepingItsLength)
{
    click({100, 100});
    const platform::Point last = path().back();
    setKey(*lasso, Key::Shift, true);
    struct Case {
        double dx, dy;       // from the last corner, tool points
        double ex, ey;       // the band's end
    };
    // Each side of a 45 degree band of length 10, about 7.07. For {7, 7.5} the length is about
    // 10.26, hence the factor 1.0253 and an end near 7.25 on both axes.
    const double d = 10 / std::sqrt(2.0);
    // Only the direction changes. {10, 1} lies about 5.7 degrees off the axis and is turned onto
    // it, but keeps its length, the root of 101, so it ends at 10.05 and not at 10.
    const Case cases[] = {
        {10, 1, 10.05, 0}, {1, 10, 0, 10.05}, {7, 7.5, d * 1.0253, d * 1.0253}, {-10, -1, -10.05, 0},
        // 22.5° exactly between 0° and 45° goes to 45°.
        {10 * std::sin(22.5 * M_PI / 180), 10 * std::cos(22.5 * M_PI / 180), d, d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        // Called directly with tool points, which leaves out the rounding and conversion of view
        // events. That Shift is down is known from the setKey above.
        polygon->_updateMousePointWithNewPoint({last.x + c.dx, last.y + c.dy});
        const platform::Point end = polygon->polygonalSelectionInfo().mousePoint;
        // The tolerance covers the rounding of the expected numbers, such as 7.250 against 7.254
        // for the diagonal case.
        EXPECT_NEAR(end.x - last.x, c.ex, 0.02);
        EXPECT_NEAR(end.y - last.y, c.ey, 0.02);
    }
    setKey(*lasso, Key::Shift, false);
}

TEST_F(ZVPolygonalLassoTest, OptionDragsAddACornerAtEveryDragEvent)
{
    click({50, 50});
    click({150, 50});
    press(*lasso, {150, 150});
    // Pressing only begins the click and stores nothing yet, so {150, 150} never becomes a corner.
    // With Option down each drag event stores its position.
    setKey(*lasso, Key::Option, true);
    dragTo(*lasso, {140, 150});
    dragTo(*lasso, {130, 150});
    setKey(*lasso, Key::Option, false);
    dragTo(*lasso, {120, 150});
    release(*lasso, {120, 150});
    // {140, 150} and {130, 150} come from the Option drags. After Option is up the drag to {120,
    // 150} stores nothing, and the release there adds the last corner.
    EXPECT_EQ(path(), (std::vector{toolPointOf({50, 50}), toolPointOf({150, 50}), toolPointOf({140, 150}),
                                   toolPointOf({130, 150}), toolPointOf({120, 150})}));
}

TEST_F(ZVPolygonalLassoTest, InNewModeTheFirstClickOnlyDropsTheSelection)
{
    selection->selectRect({300, 200, 20, 20}, 0);
    endTurn();
    // The same spot is clicked twice to show that only the state differs: the first click finds a
    // selection and drops it, the second finds none and sets the first corner.
    click({50, 50});
    EXPECT_FALSE(selection->hasSelection());
    EXPECT_FALSE(polygon->isSelectionInfoInAction());
    click({50, 50});
    EXPECT_TRUE(polygon->isSelectionInfoInAction());
}

TEST_F(ZVPolygonalLassoTest, DeleteReturnEscapeAndCommandDEndOrShortenThePolygon)
{
    click({50, 50});
    click({150, 50});
    // While corners are open the tool asks for Delete and the Command key itself, so that they act
    // on the polygon.
    EXPECT_TRUE(lasso->wantsToHandleDeleteEvent({}));
    EXPECT_TRUE(lasso->wantsToHandleCommandKey());
    key(Key::Delete);
    EXPECT_EQ(path().size(), 1u);
    key(Key::Delete);
    EXPECT_FALSE(polygon->isSelectionInfoInAction()) << "deleting the only corner cancels";
    // Cancelling by deletion has to clear the operation from the chain just as a commit does.
    EXPECT_FALSE(chain()->hasDelegateWithName(ZVPolygonalLassoTool::interfaceDelegateName));

    // Both keys cancel. Three corners would be enough for a selection, so finding none shows that
    // they were dropped on purpose. The casts give both tuples the same type, which the
    // initializer list needs.
    for (const auto& [code, characters, flags] :
         {std::tuple{quint16(Key::Escape), "\x1b", 0u}, std::tuple{quint16(Key::D), "d", quint32(platform::CommandKeyMask)}}) {
        click({50, 50});
        click({150, 50});
        click({150, 150});
        key(code, characters, flags);
        EXPECT_FALSE(polygon->isSelectionInfoInAction());
        EXPECT_FALSE(selection->hasSelection());
    }
    click({50, 50});
    click({150, 50});
    click({150, 150});
    // The same three corners as in the loop, but Return commits them.
    key(Key::Return, "\r");
    EXPECT_FALSE(polygon->isSelectionInfoInAction());
    EXPECT_TRUE(selection->hasSelection());
}

TEST_F(ZVPolygonalLassoTest, AnOpenPolygonInstallsItsOperationWhichToolAndDocumentChangesCommit)
{
    EXPECT_FALSE(chain()->shouldDisableEditingMenuItems());
    click({50, 50});
    // Autoscrolling runs from the first corner on although no button is held, since the band
    // follows the bare pointer between clicks.
    EXPECT_TRUE(polygon->isAutoscrolling());
    auto* operation = dynamic_cast<ZVPolygonalLassoToolInterfaceOperation*>(
        chain()->delegateWithName(ZVPolygonalLassoTool::interfaceDelegateName));
    ASSERT_TRUE(operation);
    EXPECT_TRUE(chain()->shouldDisableEditingMenuItems());
    EXPECT_TRUE(chain()->shouldDisableCanvasAndLayersDragging());
    EXPECT_TRUE(chain()->shouldDisableLayersManagement());
    EXPECT_FALSE(operation->showEndOperationAlertWhenClosingDocument());
    ZVDocumentCloseInfo info;
    info.document = document.get();
    // False does not refuse the close. It means that no operation holds it back with a question,
    // so the caller can go on at once; true would mean that a sheet is up and the answer comes
    // later.
    EXPECT_FALSE(chain()->canCloseDocumentWithInfo(info)) << "closing asks nothing";

    // A zoom change moves the band's end to where the pointer is now.
    moveTo({100, 100});
    // The band's end is kept in tool points. After a zoom the resting pointer lies over another
    // image point, so the end has to be worked out again, and going back to zoom 1 must give the
    // first value exactly.
    const platform::Point before = polygon->polygonalSelectionInfo().mousePoint;
    setZoom(2);
    view->viewInterfaceController()->viewZoomChanged();
    EXPECT_NE(polygon->polygonalSelectionInfo().mousePoint, before);
    setZoom(1);
    view->viewInterfaceController()->viewZoomChanged();
    EXPECT_EQ(polygon->polygonalSelectionInfo().mousePoint, before);

    click({150, 50});
    click({150, 150});
    // Picking another tool commits the three corners and asks nothing, then takes the operation
    // away, which enables the menu items again.
    tools().changeToolTo(ZVToolsController::rectangularSelectionToolClass);
    endTurn();
    EXPECT_FALSE(polygon->isSelectionInfoInAction());
    EXPECT_FALSE(polygon->isAutoscrolling());
    EXPECT_TRUE(selection->hasSelection());
    EXPECT_FALSE(chain()->shouldDisableEditingMenuItems());

    tools().changeToolTo(ZVToolsController::lassoToolClass);
    // The commit above left a selection, and in new mode the first click would only drop it.
    // Without this line the polygon would get two corners instead of three.
    selection->deselect();
    endTurn();
    click({50, 50});
    click({150, 50});
    click({150, 150});
    // Called on the tool directly in place of a real change of document. It must commit in the
    // same way as a change of tool.
    lasso->documentWillChange();
    endTurn();
    EXPECT_FALSE(polygon->isSelectionInfoInAction());
    EXPECT_TRUE(selection->hasSelection());
}

TEST_F(ZVPolygonalLassoTest, TheCloseLabelAndFinishCursorShowExactlyWhenAClickWouldClose)
{
    click({50, 50});
    moveTo({52, 52});
    EXPECT_NE(labelText(), "Close") << "one corner cannot close";
    click({150, 50});
    moveTo({100, 100});
    EXPECT_NE(labelText(), "Close");
    // The images are compared by their pixels, so two cursors built separately still count as
    // equal.
    EXPECT_EQ(lasso->cursorForView(*view).pixmap().toImage(),
              ZVLassoToolsFather::polygonalCursor(0).pixmap().toImage());
    // Two corners are enough for the label. The pointer is 2 away on both axes, inside the reach
    // of 5, and the band jumps from the pointer to the exact corner to show what the click will
    // do.
    moveTo({52, 52});
    EXPECT_EQ(labelText(), "Close");
    EXPECT_EQ(polygon->polygonalSelectionInfo().mousePoint, path().front()) << "the band ends on the first corner";
    EXPECT_EQ(lasso->cursorForView(*view).pixmap().toImage(),
              ZVPolygonalLassoTool::finishCursor().pixmap().toImage());
    EXPECT_EQ(lasso->cursorForView(*view).hotSpot(), QPoint(6, 16));
    moveTo({100, 100});
    EXPECT_NE(labelText(), "Close");
    // The pointer stays at {100, 100}: the label has to follow the key alone, without a mouse
    // move.
    setKey(*lasso, Key::Command, true);
    EXPECT_EQ(labelText(), "Close") << "with Command any click closes";
    setKey(*lasso, Key::Command, false);
    key(Key::Space);
    EXPECT_EQ(lasso->cursorForView(*view).pixmap().toImage(),
              polygon->_handTool()->cursorForView(*view).pixmap().toImage());
    // The key helper sends no key-up, so it is given here to leave the hand mode before Escape is
    // tried.
    lasso->keyUpAtPoint({}, 0, toolstest::keyEvent(" ", Key::Space, 0, ZVViewEvent::Type::KeyUp), *view);
    key(Key::Escape);
    EXPECT_NE(labelText(), "Close");
    EXPECT_FALSE(polygon->isAutoscrolling());
    EXPECT_EQ(ZVLassoToolsFather::freehandCursor(0).hotSpot(), QPoint(4, 17));
}

// The operation base.

// Ctrl+D is Don't Apply's shortcut. A key event would reach it only while
// the alert's window is active, which the server grants and takes back in
// its own time when other windows come and go: the button is checked for
// the shortcut and pressed through it.
void pressControlD(QMessageBox& alert)
{
    for (QAbstractButton* button : alert.buttons()) {
        if (button->text() != QStringLiteral("Don't Apply"))
            continue;
        // In a void helper a failed ASSERT leaves only this function, so the calling test goes on
        // to its own waits and fails there too.
        ASSERT_EQ(button->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        // The button goes down now and is released by a timer, so the click takes effect after
        // this function has returned. Callers have to wait for the result in the event loop.
        button->animateClick();
        return;
    }
    ADD_FAILURE() << "no Don't Apply button";
}

// Each call is written to one string, so a single comparison checks which calls came, how often
// and in what order. A second commit would show as commit;commit; and fail.
class TestOperation : public ZVViewInterfaceOperation {
public:
    bool showEndOperationAlertWhenClosingDocument() override { return showAlert; }
    void commitCurrentViewInterfaceOperation() override { calls += "commit;"; }
    void cancelCurrentViewInterfaceOperation() override { calls += "cancel;"; }
    void hideInterfaceIfNeeded() override { calls += "hide;"; }
    void unhideInterfaceIfNeeded() override { calls += "show;"; }
    // The question about a tool change is tied to ownTool. It stays null in the close sheet test,
    // which therefore deals only with closing.
    bool askForConfirmationWhenSwitchingDefaultTool() override { return ownTool != nullptr; }
    ZVViewTool* interfaceOperationDefaultTool() override { return ownTool; }
    QString endOperationAlertToolSwitchMessageText() override { return QStringLiteral("Apply the test edit?"); }
    bool showAlert = true;
    ZVViewTool* ownTool = nullptr;
    QString calls;
};

TEST_F(ZVLassoToolTest, TheOperationsCloseSheetAppliesDropsOrCallsOffTheClose)
{
    auto operation = std::make_shared<TestOperation>();
    chain()->addDelegate(operation, 10, QStringLiteral("test operation"));
    // TestOperation does not override these two, so the answers come from the base class.
    EXPECT_TRUE(chain()->shouldDisableSwitchingToQuickMask());
    EXPECT_TRUE(chain()->shouldDisableSlicesPreview());

    // The document stands first in one call and second in the other. The operation hides its
    // interface for the first and shows it again for the second, without committing or cancelling.
    operation->documentChangedWithInfo({document.get(), nullptr});
    operation->documentChangedWithInfo({nullptr, document.get()});
    EXPECT_EQ(operation->calls, "hide;show;");
    operation->calls.clear();

    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        const char* calls;
        const char* outcome;
    };
    const Case cases[] = {
        {"Apply", [](QMessageBox& alert) { alert.defaultButton()->click(); }, "commit;", "close"},
        {"Don't Apply with Ctrl+D", pressControlD,
         "cancel;", "close"},
        {"Cancel", [](QMessageBox& alert) { alert.escapeButton()->click(); }, "", "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        operation->calls.clear();
        QString outcome;
        ZVDocumentCloseInfo info;
        info.document = document.get();
        info.delegate = this;
        info.closeSelector = [&](const ZVDocumentCloseInfo&) { outcome = "close"; };
        info.cancelSelector = [&](const ZVDocumentCloseInfo&) { outcome = "cancel"; };
        // True means that the sheet is up and the close waits. The decision arrives through one of
        // the two selectors, which write into this pass's outcome, so the pass must not end before
        // one has run.
        ASSERT_TRUE(chain()->canCloseDocumentWithInfo(info));
        QMessageBox* alert = operation->currentAlert();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
        // Don't Apply at the left, Cancel, then Apply at the right.
        QList<QAbstractButton*> buttons = alert->buttons();
        // The list of buttons is not promised in visual order. The x positions are valid only once
        // the window is laid out, hence the wait for exposure before the sort.
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        ASSERT_EQ(buttons.size(), 3);
        EXPECT_EQ(buttons[0]->text(), QStringLiteral("Don't Apply"));
        EXPECT_EQ(buttons[1]->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(buttons[2]->text(), QStringLiteral("Apply"));
        c.answer(*alert);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !outcome.isEmpty(); }));
        // Cancel must leave the log empty: the operation is neither committed nor dropped and
        // stays in the chain for the next pass.
        EXPECT_EQ(operation->calls, c.calls);
        EXPECT_EQ(outcome, c.outcome);
    }

    operation->showAlert = false;
    // No selectors are set, because without a sheet nothing is called back.
    ZVDocumentCloseInfo info;
    info.document = document.get();
    EXPECT_FALSE(chain()->canCloseDocumentWithInfo(info)) << "no sheet, the close goes on";
    chain()->removeDelegateWithName(QStringLiteral("test operation"));
}

TEST_F(ZVLassoToolTest, PickingAnotherToolAsksAboutTheOperationAndCancelBringsItsToolBack)
{
    auto operation = std::make_shared<TestOperation>();
    // Naming the lasso as the operation's own tool also turns the question on, since TestOperation
    // asks only when this pointer is set.
    operation->ownTool = lasso;
    chain()->addDelegate(operation, 10, QStringLiteral("test operation"));
    UmbraPanel* palette = tools().toolsWindow();
    palette->move(760, 40);
    palette->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
    ZVToolsMatrix* matrix = tools().toolsMatrix();
    // The person clicks a cell of the palette (index = tag − 1 = column + 2 × row).
    const auto pick = [&](int tag) {
        // Tag 4 gives index 3, so row 1 and column 1; tag 3 gives index 2, so row 1 and column 0.
        const QPoint centre = matrix->cellFrameAtRow((tag - 1) / 2, (tag - 1) % 2).center().toPoint();
        QTest::mouseClick(matrix, Qt::LeftButton, {}, centre);
    };
    constexpr int lassoTag = 3;
    constexpr int wandTag = 4;

    pick(lassoTag);
    EXPECT_FALSE(operation->currentAlert()) << "the operation's own tool asks nothing";

    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        const char* calls;
        QString toolAfter;
    };
    const Case cases[] = {
        {"Cancel", [](QMessageBox& alert) { QTest::mouseClick(alert.escapeButton(), Qt::LeftButton); }, "",
         ZVToolsController::lassoToolClass},
        {"Don't Apply with Ctrl+D", pressControlD,
         "cancel;", QStringLiteral("ZVMagickWand")},
        {"Apply", [](QMessageBox& alert) { QTest::mouseClick(alert.defaultButton(), Qt::LeftButton); }, "commit;",
         QStringLiteral("ZVMagickWand")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two cases after Cancel can end on the wand, so each pass goes back to the
        // operation's own tool before the log is cleared and the wand is picked.
        tools().switchToToolAndUpdateInterface(ZVToolsController::lassoToolClass);
        operation->calls.clear();
        pick(wandTag);
        // The wand is already selected while the question stands. Cancel therefore has to switch
        // back actively; it cannot simply prevent the change.
        EXPECT_EQ(tools().selectedTool()->className(), QStringLiteral("ZVMagickWand")) << "asked after the switch";
        // The alert is deleted once it is answered. The guarded pointer then turns null, which the
        // wait below uses as its sign, where a plain pointer would dangle.
        QPointer<QMessageBox> alert = operation->currentAlert();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
        EXPECT_EQ(alert->text(), QStringLiteral("Apply the test edit?"));
        EXPECT_EQ(alert->parentWidget(), windowController->documentWindow()) << "a sheet on the document's window";
        c.answer(*alert);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alert; }));
        // Cancel switches back on the next turn.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tools().selectedTool()->className() == c.toolAfter; }));
        // When the wand is to stay, the wait above is met at once. The extra time lets a wrong
        // late switch back to the lasso show itself.
        QTest::qWait(20);
        EXPECT_EQ(tools().selectedTool()->className(), c.toolAfter);
        EXPECT_EQ(tools().selectedCellTag(), c.toolAfter == ZVToolsController::lassoToolClass ? lassoTag : wandTag);
        EXPECT_EQ(operation->calls, c.calls);
        // Cancel's return to the lasso is a tool change too, and it must not raise a second
        // question.
        EXPECT_FALSE(operation->currentAlert()) << "coming back asks nothing";
    }
    chain()->removeDelegateWithName(QStringLiteral("test operation"));
}

} // namespace

namespace {

// Real mouse events on the canvas.

TEST_F(ZVLassoToolTest, MouseEventsOnTheCanvasMakeTheModelsMasksAndShowTheOpenPolygon)
{
    // Widget points are whole pixels, so a spot may shift a little by rounding. The expected
    // points are therefore converted back from the rounded position, not taken from the spot
    // itself.
    const auto widgetPoint = [&](platform::Point p) { return view->widgetPointFromViewPoint(p).toPoint(); };
    const auto viewPointOf = [&](QPoint w) { return view->viewPointFromWidgetPoint(QPointF(w)); };
    const platform::Rect visible = view->visibleRect();
    const platform::Point o{visible.origin.x + 40, visible.origin.y + 40};
    const std::vector<platform::Point> spots = {
        {o.x, o.y}, {o.x + 120, o.y + 10}, {o.x + 140, o.y + 130}, {o.x + 20, o.y + 110}};

    // Freehand: press, moves, release.
    std::vector<platform::Point> points;
    for (const platform::Point p : spots)
        points.push_back(toolPointOf(viewPointOf(widgetPoint(p))));
    const MaskCopy freehand = expectedMask(points, false);
    QTest::mousePress(view, Qt::LeftButton, {}, widgetPoint(spots[0]));
    for (std::size_t i = 1; i < spots.size(); ++i)
        QTest::mouseMove(view, widgetPoint(spots[i]));
    QTest::mouseRelease(view, Qt::LeftButton, {}, widgetPoint(spots.back()));
    endTurn();
    EXPECT_EQ(copyOf(*selection), freehand);
    // With a selection left over, the first polygon click would only drop it and the first corner
    // would be missing.
    selection->deselect();
    endTurn();

    // Polygonal: a click per corner; the open polygon is drawn over the canvas.
    lasso->setPolygonal(true);
    const MaskCopy polygonal = expectedMask(points, true);
    for (const platform::Point p : spots)
        QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(p));
    // Moves the pointer away from the first corner, so the band hangs free and does not snap. The
    // events are then processed so that the canvas is up to date for the picture.
    QTest::mouseMove(view, widgetPoint({o.x + 60, o.y + 150}));
    QApplication::processEvents();
    ASSERT_TRUE(polygon->isSelectionInfoInAction());
    QWidget* window = windowController->documentWindow();
    // Saving a picture does not create its directory. The pictures are for looking at: the result
    // of saving is not checked and does not decide the test.
    QDir().mkpath(QStringLiteral("/tmp/i36-shots"));
    window->grab().save(QStringLiteral("/tmp/i36-shots/open-polygon.png"));
    // Clicking the first corner closes and adds nothing, so the mask must be that of exactly the
    // four spots.
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(spots[0]));
    endTurn();
    EXPECT_FALSE(polygon->isSelectionInfoInAction());
    EXPECT_EQ(copyOf(*selection), polygonal);
    window->grab().save(QStringLiteral("/tmp/i36-shots/closed-polygon.png"));
}

} // namespace

}  // namespace ZVLassoToolTest
