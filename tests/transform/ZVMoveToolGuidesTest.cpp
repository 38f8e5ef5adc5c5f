// The move tool's guides on a real canvas: the hit bands, the drag with
// Option and Shift, the label, the "Drag Guide" and "Remove Guide" steps, the
// removal onto a ruler, the cursors and the guide entries of the menu.

#include "MoveToolTestSupport.h"

#include "app/ZVPreferencesController.h"
#include "app/ZVShellServices.h"
#include "controls/UmbraPanel.h"
#include "controls/ZVDisappearingItemAnimation.h"
#include "controls/ZVInfoLabelsController.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVGuidesCursors.h"
#include "window/ZVRulerView.h"

#include <QMenu>

namespace ZVMoveToolGuidesTest {

using namespace movetooltest;

namespace {

using Point = platform::Point;

// What the executable's shell answers the rulers of the move tool.
class MoveToolShell : public ZVShellTools {
public:
    ToolKind selectedToolKind() const override { return ToolKind::Move; }
    // Passes on the palette move tool's own answer, and answers false when there is no palette
    // move tool.
    bool hasGuideBeingDragged() const override
    {
        const ZVMoveTool* tool = ZVMoveTool::paletteMoveTool();
        return tool && tool->hasGuideBeingDragged();
    }
};

// Shows a document with chosen guides and reads back what the tool did to them. Guide positions
// are document pixels while mouse points are view points, so a position is multiplied by the zoom
// before it is pressed: 50 at zoom 2 is pressed at 100.
class MoveToolGuides : public MoveToolFixture {
protected:
    // The preferences controller and the shell service are shared between tests. A shell installed
    // by a test is a local of its body, so the service must not keep its address for the next
    // test.
    void TearDown() override
    {
        ZVPreferencesController::releaseSharedInstance();
        ZVShellService<ZVShellTools>::install(nullptr);
        MoveToolFixture::TearDown();
    }
    // Writes the guides straight into the document's ruler values, once the window has its rulers
    // and zoom. The one layer fills the 200 by 150 canvas, so a press that misses the guides still
    // has a layer to act on.
    void showWithGuides(const std::vector<QVariantMap>& guides, float zoom = 1)
    {
        // The label shows only while info labels are on.
        platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("preferences_general_infoLabelsEnabled"));
        // No fade left over from an earlier press.
        ZVInfoLabelsController::sharedInstance()->hideLabelAnimated(false);
        showDocument({200, 150}, {solid("a", {0, 0, 200, 150})});
        controller->setRulersVisible(true);
        view->setZoom(zoom);
        view->updateFrameWithNewZoomValue();
        QCoreApplication::processEvents();
        QVariantList list;
        for (const QVariantMap& guide : guides)
            list.append(guide);
        document->setRulersValue(list, QStringLiteral("ZVGuidesArrayKey"));
        // Empties the undo stack, so undoActionName and undoSteps report just the test's own
        // actions.
        undo().removeAllActions();
        endTurn();
    }
    // Orientation 1 is a vertical guide whose position is its x from the left; 0 is a horizontal
    // one whose position is its y from the top.
    static QVariantMap guide(int orientation, float position)
    {
        return {{ZVMoveTool::guideOrientationKey, orientation}, {ZVMoveTool::guidePositionKey, position}};
    }
    // The guides as (orientation, position) pairs, in list order.
    std::vector<std::pair<int, float>> guides() const
    {
        std::vector<std::pair<int, float>> pairs;
        for (const QVariant& entry : document->guides())
            pairs.emplace_back(entry.toMap().value(ZVMoveTool::guideOrientationKey).toInt(),
                               entry.toMap().value(ZVMoveTool::guidePositionKey).toFloat());
        return pairs;
    }
    // A view point (y up) as a widget point.
    QPoint viewAt(double x, double y) const { return view->widgetPointFromViewPoint({x, y}).toPoint(); }
    // A point of the view with y counted from its top, as a widget point.
    QPoint fromTop(double x, double y) const { return viewAt(x, view->frame().size.height - y); }
    static QString label()
    {
        const auto shown = ZVInfoLabelsController::sharedInstance()->currentlyDisplayedAttributedString();
        return shown ? shown->string : QString();
    }
    // An animation from an earlier removal could still be visible, so compare with a count taken
    // beforehand rather than with a fixed number.
    static int puffs()
    {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (dynamic_cast<ZVDisappearingItemAnimation*>(widget) && widget->isVisible())
                ++count;
        return count;
    }
    // The cache keys match when two pixmaps share the same data, not when separately made pictures
    // merely look alike. ZVGuidesCursors must therefore hand out the same pixmap on repeated
    // calls.
    static bool sameCursor(const QCursor& a, const QCursor& b)
    {
        return a.shape() == b.shape() && a.pixmap().cacheKey() == b.pixmap().cacheKey() && a.hotSpot() == b.hotSpot();
    }
    // Counts by undoing until nothing is left, so afterwards the document is back at its earliest
    // recorded state.
    int undoSteps()
    {
        int steps = 0;
        while (undo().canUndo()) {
            undo().undo();
            ++steps;
        }
        return steps;
    }
};

} // namespace

// Position 10.4 at zoom 2 lies at 20.8 view points. The vertical guide answers from 19 to 23 and
// the horizontal one from 18 to 22, so both bands are five points wide here but centred on 21 and
// 20. The table holds the last miss and the first hit on both sides, with the other coordinate
// well away from the crossing guide.
TEST_F(MoveToolGuides, HitBandsAtZoomTwoAndGuidesThatCannotBeTouched)
{
    showWithGuides({guide(1, 10.4f), guide(0, 10.4f)}, 2);
    ASSERT_FLOAT_EQ(view->zoom(), 2);
    const struct {
        Point fromTop;
        bool hit;
        int orientation;
    } cases[] = {
        {{18, 100}, false, 0}, {{19, 100}, true, 1}, {{23, 100}, true, 1}, {{24, 100}, false, 0},
        {{100, 17}, false, 0}, {{100, 18}, true, 0}, {{100, 22}, true, 0}, {{100, 23}, false, 0},
    };
    for (const auto& c : cases) {
        QVariantMap found;
        EXPECT_EQ(tool->isGuideUnderPoint(c.fromTop, *view, &found), c.hit) << c.fromTop.x << ", " << c.fromTop.y;
        if (c.hit)
            EXPECT_EQ(found.value(ZVMoveTool::guideOrientationKey).toInt(), c.orientation);
    }

    // Locked or hidden, the press moves the layer.
    const auto layer = model().layersList().front();
    select({layer});
    for (const char* key : {"ZVGuidesLockedKey", "ZVGuidesHiddenKey"}) {
        document->setRulersValue(true, QString::fromLatin1(key));
        EXPECT_FALSE(tool->isGuideUnderPoint({21, 100}, *view)) << key;
        const Point before = origin(layer);
        // 21 is the middle of the vertical guide's band, where a free and visible guide would be
        // taken instead.
        press(fromTop(21, 100));
        EXPECT_FALSE(tool->isMovingGuide());
        moveTo(fromTop(41, 100));
        release(fromTop(41, 100));
        // 20 view points at zoom 2 are 10 document pixels.
        EXPECT_EQ(origin(layer).x, before.x + 10) << key;
        // An invalid value clears the key, so the second pass tests hidden guides without the
        // lock.
        document->setRulersValue(QVariant(), QString::fromLatin1(key));
    }
}

// The guides at 50 and 51 are so close that the press could take either, and the one earlier in
// the list wins. A double click counts as two presses and so leaves two undo steps.
TEST_F(MoveToolGuides, TheEarlierOfTwoGuidesMovesWithItsLabelAndOneStepPerPress)
{
    showWithGuides({guide(1, 50), guide(1, 51)});
    // Moves the origin off zero so that label and position differ: the vertical guide at 90 reads
    // 90 - 20 = 70.
    controller->setRulerOffset({20, 30});
    const float zoom = view->zoom();
    press(fromTop(50 * zoom, 40));
    EXPECT_TRUE(tool->isMovingGuide());
    EXPECT_TRUE(tool->hasGuideBeingDragged());
    EXPECT_TRUE(ZVToolsController::services().moveToolIsMovingGuide());
    moveTo(fromTop(90 * zoom, 40));
    EXPECT_EQ(guides(), (std::vector<std::pair<int, float>>{{1, 90}, {1, 51}}));
    // In the rulers' own origin.
    EXPECT_EQ(label(), QStringLiteral("70 px"));
    release(fromTop(90 * zoom, 40));
    EXPECT_FALSE(tool->hasGuideBeingDragged());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Drag Guide"));

    // A horizontal guide's label counts down from the origin.
    document->addGuide(guide(0, 100));
    endTurn();
    press(fromTop(10, 100 * zoom));
    moveTo(fromTop(10, 60 * zoom));
    EXPECT_EQ(guides().back(), (std::pair<int, float>{0, 60}));
    EXPECT_EQ(label(), QStringLiteral("90 px"));
    release(fromTop(10, 60 * zoom));

    // A double click: the preferences on the Rulers pane, and one unchanged step per press.
    ZVPreferencesController::releaseSharedInstance();
    undo().removeAllActions();
    press(fromTop(90 * zoom, 40));
    release(fromTop(90 * zoom, 40));
    const QPoint at = fromTop(90 * zoom, 40);
    QCursor::setPos(view->mapToGlobal(at));
    // Qt delivers the second press of a double click as its own event type, so it is built by
    // hand; the release below ends it.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &twice);
    endTurn();
    ASSERT_TRUE(ZVPreferencesController::exists());
    EXPECT_TRUE(ZVPreferencesController::sharedInstance().window()->isVisible());
    EXPECT_EQ(ZVPreferencesController::sharedInstance().selectedPaneID(), QStringLiteral("rulers"));
    release(at);
    EXPECT_EQ(guides().front(), (std::pair<int, float>{1, 90}));
    // Two steps, though neither press moved anything: the guide is at 90 before and after they are
    // undone.
    EXPECT_EQ(undoSteps(), 2);
    EXPECT_EQ(guides().front(), (std::pair<int, float>{1, 90}));
}

// The guide follows the pointer and the keys held at the moment, so letting Option go gives a
// vertical guide at the pointer's x of 70. The whole drag, turn included, is one step that undoes
// to 50.
TEST_F(MoveToolGuides, OptionTurnsTheGuideWhileHeldAndShiftStepsByTheMarks)
{
    showWithGuides({guide(1, 50)});
    const float zoom = view->zoom();
    press(fromTop(50 * zoom, 40));
    moveTo(fromTop(70 * zoom, 40));
    flagsChanged(Qt::AltModifier);
    ASSERT_EQ(guides().size(), 1u);
    EXPECT_EQ(guides().front().first, 0);
    // Turned, the guide lies at the pointer's height.
    EXPECT_EQ(guides().front().second, 40 / zoom);
    flagsChanged(Qt::NoModifier);
    EXPECT_EQ(guides().front(), (std::pair<int, float>{1, 70}));

    // Shift: on the horizontal ruler's marks from its origin.
    ZVRulerView* ruler = controller->scrollView()->horizontalRulerView();
    const float s = ruler->markSpace();
    ASSERT_GT(s, 1);
    controller->setRulerOffset({3, 0});
    const double x = 70 * zoom + 0.3 * s;
    moveTo(fromTop(x, 40), Qt::ShiftModifier);
    const float q = 3 * zoom;
    // The pointer is measured from the ruler's origin, rounded to the nearest mark, moved back and
    // turned into whole document pixels. If the zoom were 1 and the marks 5 apart, x would be
    // 71.5: 68.5 / 5 = 13.7 rounds to 14, and 14 * 5 + 3 = 73.
    const float expected = std::round((std::round((float(x) - q) / s) * s + q) / zoom);
    EXPECT_EQ(guides().front(), (std::pair<int, float>{1, expected}));
    release(fromTop(x, 40), Qt::ShiftModifier);
    undo().undo();
    EXPECT_EQ(guides().front(), (std::pair<int, float>{1, 50}));
    EXPECT_EQ(undo().redoActionName(), QStringLiteral("Drag Guide"));
    undo().redo();
    EXPECT_EQ(guides().front(), (std::pair<int, float>{1, expected}));

    // A second drag of the same guide: each undo finds it again.
    press(fromTop(expected * zoom, 40));
    moveTo(fromTop(120 * zoom, 40));
    release(fromTop(120 * zoom, 40));
    undo().undo();
    EXPECT_EQ(guides().front(), (std::pair<int, float>{1, expected}));
    // The two drags are separate steps, so this undo has to find the guide at the position the
    // previous undo put back.
    undo().undo();
    EXPECT_EQ(guides().front(), (std::pair<int, float>{1, 50}));
}

TEST_F(MoveToolGuides, DroppedOnARulerTheGuideGoesWithAPuffAndComesBackOnUndo)
{
    showWithGuides({guide(0, 30), guide(1, 50), guide(0, 80)});
    const float zoom = view->zoom();
    ZVRulerView* ruler = controller->scrollView()->verticalRulerView();
    // The point goes through global coordinates to become a widget point of the view, because the
    // view receives the whole drag.
    const QPoint onRuler = view->mapFromGlobal(ruler->mapToGlobal(QPoint(ruler->width() / 2, 100)));
    press(fromTop(50 * zoom, 40));
    moveTo(fromTop(70 * zoom, 40));
    EXPECT_TRUE(sameCursor(tool->cursorForView(*view), ZVGuidesCursors::guidesVerticalCursor()));
    // Turned on the way, it still returns as it was at the press.
    moveTo(onRuler, Qt::AltModifier);
    EXPECT_TRUE(tool->guidesActionContext().shouldRemoveGuide);
    // Option has turned the guide, hence the tool's horizontal remove cursor. The vertical ruler,
    // asked below, shows the vertical one all the same.
    EXPECT_TRUE(sameCursor(tool->cursorForView(*view), ZVGuidesCursors::guidesHorizontalRemoveCursor()));
    MoveToolShell shell;
    // The ruler learns from the shell that the move tool is dragging a guide, so the shell must be
    // installed before the ruler handles the event.
    ZVShellService<ZVShellTools>::install(&shell);
    ruler->handleMouseEvent({});
    EXPECT_TRUE(sameCursor(ruler->cursor(), ZVGuidesCursors::guidesVerticalRemoveCursor()));
    const int puffsBefore = puffs();
    release(onRuler, Qt::AltModifier);
    EXPECT_EQ(puffs(), puffsBefore + 1);
    EXPECT_EQ(guides(), (std::vector<std::pair<int, float>>{{0, 30}, {0, 80}}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Remove Guide"));

    // The guide comes back at the end of the list, not at its old place between the other two.
    undo().undo();
    EXPECT_EQ(guides(), (std::vector<std::pair<int, float>>{{0, 30}, {0, 80}, {1, 50}}));
    undo().redo();
    EXPECT_EQ(guides(), (std::vector<std::pair<int, float>>{{0, 30}, {0, 80}}));
}

// Two guides share position 50, so removing one must not take its twin along. The cursor and the
// menu depend on where the pointer is on the screen, which is why QCursor is moved before they are
// asked.
TEST_F(MoveToolGuides, TheCursorAndTheMenuOverAGuideAndOneOfTwoCoincidentGuidesRemoved)
{
    showWithGuides({guide(1, 50), guide(1, 50), guide(0, 120)});
    const float zoom = view->zoom();
    QCursor::setPos(view->mapToGlobal(fromTop(50 * zoom, 40)));
    EXPECT_TRUE(sameCursor(tool->cursorForView(*view), ZVGuidesCursors::guidesVerticalCursor()));
    QCursor::setPos(view->mapToGlobal(fromTop(100 * zoom, 120 * zoom)));
    EXPECT_TRUE(sameCursor(tool->cursorForView(*view), ZVGuidesCursors::guidesHorizontalCursor()));
    QCursor::setPos(view->mapToGlobal(fromTop(100 * zoom, 60 * zoom)));
    EXPECT_FALSE(sameCursor(tool->cursorForView(*view), ZVGuidesCursors::guidesHorizontalCursor()));

    QCursor::setPos(view->mapToGlobal(fromTop(50 * zoom, 40)));
    ZVViewEvent event;
    event.locationInView = view->viewPointFromWidgetPoint(fromTop(50 * zoom, 40));
    EXPECT_TRUE(tool->wantsCanvasContextualMenuForEvent(event));
    EXPECT_TRUE(tool->acceptsFirstMouse(event));
    std::unique_ptr<QMenu> menu(tool->contextualMenuForView(*view));
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* item : menu->actions())
        titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(titles, (QStringList{"New Guide...", "Remove Guide", "-", "a"}));
    menu->actions()[1]->trigger();
    endTurn();
    EXPECT_EQ(guides(), (std::vector<std::pair<int, float>>{{1, 50}, {0, 120}}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Remove Guide"));
    // Counting the steps also undoes the removal, so the list holds three guides again below.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(guides().size(), 3u);

    // Off a guide the tool leaves the menu to the canvas.
    event.locationInView = view->viewPointFromWidgetPoint(fromTop(100 * zoom, 60 * zoom));
    EXPECT_FALSE(tool->wantsCanvasContextualMenuForEvent(event));
}

// The same event is sent during and after the drag. That it switches tools after the release shows
// the key is valid and that the moving guide alone held it back.
TEST_F(MoveToolGuides, ToolKeysAreIgnoredWhileAGuideMoves)
{
    showWithGuides({guide(1, 50)});
    const float zoom = view->zoom();
    press(fromTop(50 * zoom, 40));
    moveTo(fromTop(60 * zoom, 40));
    ZVViewEvent b;
    b.type = ZVViewEvent::Type::KeyDown;
    b.keyCode = 11; // b
    b.characters = QStringLiteral("b");
    ZVToolsController::sharedInstance().wantsToHandleKeyEvent(b);
    EXPECT_EQ(ZVToolsController::sharedInstance().selectedTool(), tool);
    release(fromTop(60 * zoom, 40));
    EXPECT_FALSE(ZVToolsController::services().moveToolIsMovingGuide());
    ZVToolsController::sharedInstance().wantsToHandleKeyEvent(b);
    EXPECT_NE(ZVToolsController::sharedInstance().selectedTool(), tool);
}

}  // namespace ZVMoveToolGuidesTest
