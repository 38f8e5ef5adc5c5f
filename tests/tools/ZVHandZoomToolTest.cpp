// The hand drags the canvas and lends itself to the zoom tool while command
// or option is held; the zoom tool steps, zooms to a dragged rectangle and
// keeps the sliders on the canvas's zoom.

#include "ToolsTestSupport.h"

#include "render/ZVZoomLevels.h"
#include "tools/ZVCursors.h"
#include "tools/ZVHandTool.h"
#include "tools/ZVZoomTool.h"

#include <QMenu>
#include <QSlider>
#include <QTest>

#include <cmath>

namespace ZVHandZoomToolTest {

namespace {

using namespace toolstest;
using Type = ZVViewEvent::Type;

class HandZoomFixture : public ToolsFixture {
protected:
    void SetUp() override
    {
        ToolsFixture::SetUp();
        makeToolsView({900, 900}, {300, 300});
        hand = toolsController().tool<ZVHandTool>();
        zoom = toolsController().tool<ZVZoomTool>();
    }

    void zoomTo(float value)
    {
        view->setZoom(value);
        view->updateFrameWithNewZoomValue();
    }

    // A press through the chain, as the canvas hands it on.
    void press(platform::Point from, platform::Point to, quint32 flags = 0,
               const std::vector<platform::Point>& via = {})
    {
        chain->mouseDown(mouseEvent(Type::LeftMouseDown, from, flags));
        for (const platform::Point p : via)
            chain->mouseDragged(mouseEvent(Type::LeftMouseDragged, p, flags));
        chain->mouseDragged(mouseEvent(Type::LeftMouseDragged, to, flags));
        chain->mouseUp(mouseEvent(Type::LeftMouseUp, to, flags));
    }

    bool cursorIs(const QCursor& expected) { return ZVCursorExtensions::isSameCursor(hand->cursorForView(*view), expected); }

    ZVHandTool* hand = nullptr;
    ZVZoomTool* zoom = nullptr;
};

class ZVHandToolTest : public HandZoomFixture {
protected:
    void SetUp() override
    {
        HandZoomFixture::SetUp();
        toolsController().changeTool(17);
    }
};

TEST_F(ZVHandToolTest, DraggingKeepsTheGrabbedPointUnderTheMouse)
{
    clip->scroll = {100, 100};
    chain->mouseDown(mouseEvent(Type::LeftMouseDown, {150, 150}));
    chain->mouseDragged(mouseEvent(Type::LeftMouseDragged, {140, 145}));
    EXPECT_EQ(clip->scroll, (platform::Point{110, 105}));
    // Each drag moves by its distance from the grabbed point.
    chain->mouseDragged(mouseEvent(Type::LeftMouseDragged, {150, 160}));
    EXPECT_EQ(clip->scroll, (platform::Point{110, 95}));
    // The clip view keeps the scroll within the canvas.
    chain->mouseDragged(mouseEvent(Type::LeftMouseDragged, {2000, 2000}));
    EXPECT_EQ(clip->scroll, (platform::Point{0, 0}));
    chain->mouseUp(mouseEvent(Type::LeftMouseUp, {2000, 2000}));
    EXPECT_EQ(zoom->drawRect(), platform::zeroRect);
    EXPECT_EQ(view->zoom(), 1.0f);
}

// Through Qt's own events: the canvas flips y once, the chain hands the
// press to the hand, and the drag scrolls the clip view.
TEST_F(ZVHandToolTest, AMouseDragOnTheShownCanvasScrollsIt)
{
    if (!canShowOpenGL())
        GTEST_SKIP() << "needs a display with OpenGL";
    clipWidget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clipWidget.get()));
    clip->scroll = {100, 100};
    view->setFrameOrigin(view->frame().origin);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(view->mouseDownSentToTool());
    QTest::mouseMove(view.get(), QPoint(30, 60));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(30, 60));
    // Left by 20 and down by 10 on the screen: the canvas follows the mouse.
    EXPECT_EQ(clip->scroll, (platform::Point{120, 110}));
    EXPECT_FALSE(view->mouseDownSentToTool());
}

TEST_F(ZVHandToolTest, ModesAndCursorsFollowTheModifiers)
{
    const QCursor handCursor = hand->cursorForView(*view);
    EXPECT_EQ(handCursor.hotSpot(), QPoint(8, 8));
    const struct {
        const char* name;
        quint32 flags;
        float zoom;
        int mode;
        int cursorState; // −1: the hand
    } cases[] = {
        {"none", 0, 1, ZVHandTool::ScrollMode, -1},
        {"option", ZVModifiers::option, 1, ZVHandTool::ZoomOutMode, ZVZoomTool::ZoomOutCursor},
        {"option at the minimum", ZVModifiers::option, 0.003f, ZVHandTool::ZoomOutMode, ZVZoomTool::ZoomEndCursor},
        {"command", ZVModifiers::command, 1, ZVHandTool::ZoomInMode, ZVZoomTool::ZoomInCursor},
        {"command at the maximum", ZVModifiers::command, 32, ZVHandTool::ZoomInMode, ZVZoomTool::ZoomEndCursor},
        {"option shift", ZVModifiers::option | ZVModifiers::shift, 1, ZVHandTool::ScrollMode, -1},
    };
    for (const auto& c : cases) {
        zoomTo(c.zoom);
        chain->flagsChanged(flagsEvent(c.flags));
        EXPECT_EQ(hand->handMode(), c.mode) << c.name;
        const QCursor expected = c.cursorState < 0 ? handCursor : zoom->cursorForState(c.cursorState);
        EXPECT_TRUE(cursorIs(expected)) << c.name;
    }
}

TEST_F(ZVHandToolTest, TheModeIsFrozenForTheWholePress)
{
    chain->mouseDown(mouseEvent(Type::LeftMouseDown, {150, 150}));
    const QCursor handCursor = hand->cursorForView(*view);
    // The tool is busy: the change reaches it, and no other delegate.
    EXPECT_TRUE(chain->flagsChanged(flagsEvent(ZVModifiers::option)));
    EXPECT_EQ(hand->handMode(), ZVHandTool::ScrollMode);
    EXPECT_TRUE(cursorIs(handCursor));
    chain->mouseDragged(mouseEvent(Type::LeftMouseDragged, {140, 150}, ZVModifiers::option));
    chain->mouseUp(mouseEvent(Type::LeftMouseUp, {140, 150}, ZVModifiers::option));
    EXPECT_EQ(view->zoom(), 1.0f);
    EXPECT_EQ(clip->scroll, (platform::Point{10, 0}));
}

TEST_F(ZVHandToolTest, CommandOrOptionClicksZoomWithoutLeavingTheHand)
{
    chain->flagsChanged(flagsEvent(ZVModifiers::command));
    press({150, 150}, {151, 150}, ZVModifiers::command);
    EXPECT_EQ(view->zoom(), 2.0f);
    EXPECT_EQ(hand->cachedHandMode(), ZVHandTool::ScrollMode);
    EXPECT_EQ(selectedClass(), "ZVHandTool");

    chain->flagsChanged(flagsEvent(ZVModifiers::option));
    press({150, 150}, {150, 150}, ZVModifiers::option);
    EXPECT_EQ(view->zoom(), 1.0f);
}

TEST_F(ZVHandToolTest, MenuAndDoubleClick)
{
    std::unique_ptr<QMenu> menu(hand->contextualMenuForView(*view));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->title().isEmpty());
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Fit in Window", "Actual Pixels"}));
    EXPECT_TRUE(hand->hasContextualMenuForView(*view));

    zoomTo(2);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(view->zoom(), 1.0f);
}

class ZVZoomToolTest : public HandZoomFixture {
protected:
    void SetUp() override
    {
        HandZoomFixture::SetUp();
        toolsController().changeTool(18);
    }
};

TEST_F(ZVZoomToolTest, ClicksStepOneLevelAboutThePoint)
{
    NotificationCounter zoomed(ZVZoomLevels::viewDidZoomNotificationName);
    press({150, 150}, {150, 150});
    EXPECT_EQ(view->zoom(), 2.0f);
    EXPECT_EQ(zoomed.count, 1);
    // The clicked point comes to the middle of the visible area.
    EXPECT_EQ(clip->scroll, (platform::Point{150, 150}));

    // Option inverts the mode; the zoom-out press zooms at once.
    chain->mouseDown(mouseEvent(Type::LeftMouseDown, {300, 300}, ZVModifiers::option));
    EXPECT_EQ(view->zoom(), 1.0f);
    chain->mouseUp(mouseEvent(Type::LeftMouseUp, {300, 300}));
    EXPECT_EQ(view->zoom(), 1.0f);

    // The mode buttons' zoom out, option turning it back into zoom in.
    zoom->changeZoomMode(1);
    press({10, 10}, {10, 10});
    EXPECT_FLOAT_EQ(view->zoom(), 0.66f);
    press({10, 10}, {10, 10}, ZVModifiers::option);
    EXPECT_EQ(view->zoom(), 1.0f);
}

TEST_F(ZVZoomToolTest, NoFurtherZoomAtTheEnds)
{
    zoomTo(32);
    NotificationCounter zoomed(ZVZoomLevels::viewDidZoomNotificationName);
    press({10, 10}, {12, 12});
    EXPECT_EQ(view->zoom(), 32.0f);
    EXPECT_EQ(zoomed.count, 0);
    EXPECT_TRUE(ZVCursorExtensions::isSameCursor(zoom->cursorForView(*view), zoom->cursorForState(2)));
    std::unique_ptr<QMenu> menu(zoom->contextualMenuForView(*view));
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[3]->text(), "Zoom In");
    EXPECT_FALSE(items[3]->isEnabled());
    EXPECT_TRUE(items[4]->isEnabled());

    zoomTo(0.003f);
    press({1, 1}, {1, 1}, ZVModifiers::option);
    EXPECT_EQ(view->zoom(), 0.003f);
    menu.reset(zoom->contextualMenuForView(*view));
    EXPECT_TRUE(menu->actions()[3]->isEnabled());
    EXPECT_FALSE(menu->actions()[4]->isEnabled());
}

TEST_F(ZVZoomToolTest, ADraggedRectangleFillsTheVisibleArea)
{
    NotificationCounter zoomed(ZVZoomLevels::viewDidZoomNotificationName);
    // A third of the visible width and height at 100 % gives 300 %.
    chain->mouseDown(mouseEvent(Type::LeftMouseDown, {300, 300}));
    chain->mouseDragged(mouseEvent(Type::LeftMouseDragged, {400.4, 399.6}));
    EXPECT_EQ(zoom->drawRect(), (platform::Rect{300, 300, 100, 100}));
    EXPECT_TRUE(zoom->wantsCustomViewDrawing());
    EXPECT_TRUE(zoom->isRubberBandMarching());
    chain->mouseUp(mouseEvent(Type::LeftMouseUp, {400, 400}));
    EXPECT_EQ(view->zoom(), 3.0f);
    EXPECT_EQ(zoomed.count, 0);
    EXPECT_FALSE(zoom->isRubberBandMarching());
    EXPECT_FALSE(zoom->wantsCustomViewDrawing());
    // The rectangle's middle (350, 350) × 3 in the middle of the 300-point view.
    EXPECT_EQ(clip->scroll, (platform::Point{900, 900}));
}

TEST_F(ZVZoomToolTest, OnlyTheReleasePointTellsAClickFromARectangle)
{
    // Out of the click square and back: a click.
    press({300, 300}, {303, 302}, 0, {{380, 380}});
    EXPECT_EQ(view->zoom(), 2.0f);
    // A zoom-out press never shows a rubber band.
    chain->mouseDown(mouseEvent(Type::LeftMouseDown, {300, 300}, ZVModifiers::option));
    chain->mouseDragged(mouseEvent(Type::LeftMouseDragged, {500, 500}));
    EXPECT_EQ(zoom->drawRect(), platform::zeroRect);
    chain->mouseUp(mouseEvent(Type::LeftMouseUp, {500, 500}));
    EXPECT_EQ(view->zoom(), 1.0f);
}

TEST_F(ZVZoomToolTest, ARectangleOutsideTheCanvasIsAClick)
{
    // Clipped to the canvas nothing is left, which has no zoom ratio.
    press({-100, -100}, {-40, -30});
    EXPECT_EQ(view->zoom(), 2.0f);
    EXPECT_TRUE(std::isfinite(clip->scroll.x) && std::isfinite(clip->scroll.y));
    // Along the canvas's edge the clipped rectangle has no height.
    press({10, -50}, {200, 0});
    EXPECT_EQ(view->zoom(), 3.0f);
}

TEST_F(ZVZoomToolTest, TheBandMarchesByPhase)
{
    const struct {
        int phase;
        quint16 pattern;
    } cases[] = {{0, 0xF0F0}, {1, 0xE1E1}, {4, 0x0F0F}, {8, 0xF0F0}};
    for (const auto& c : cases)
        EXPECT_EQ(ZVZoomTool::dashPatternForPhase(c.phase), c.pattern) << c.phase;
    zoom->zoomAnimationProgressChanged(0.55);
    EXPECT_EQ(zoom->animationPhase(), 4);
    zoom->zoomAnimationProgressChanged(1.0);
    EXPECT_EQ(zoom->animationPhase(), 8);
}

TEST_F(ZVZoomToolTest, SlidersAndFieldsFollowTheCanvas)
{
    std::unique_ptr<QWidget> zoomPage(zoom->makeOptionsView());
    std::unique_ptr<QWidget> handPage(hand->makeOptionsView());
    auto* zoomSlider = zoomPage->findChild<QSlider*>();
    auto* handSlider = handPage->findChild<QSlider*>();
    ASSERT_TRUE(zoomSlider && handSlider);
    EXPECT_EQ(zoomSlider->maximum(), 120);

    // Tick 60 chooses entry 61, which is 100 %.
    zoomTo(2);
    zoomSlider->setValue(60);
    EXPECT_EQ(view->zoom(), 1.0f);
    // The hand's slider drives the same zoom, and both follow the canvas.
    handSlider->setValue(120);
    EXPECT_EQ(view->zoom(), 32.0f);
    EXPECT_EQ(zoomSlider->value(), 120);
    EXPECT_EQ(zoom->stringZoomValue(), "3200%");

    zoomTo(0.003f);
    toolsController().updateZoomSliderWithView(*view);
    EXPECT_EQ(zoom->stringZoomValue(), "1%");
    EXPECT_EQ(handSlider->value(), 0);

    zoomTo(1);
    zoom->optionsZoomIn();
    EXPECT_FLOAT_EQ(view->zoom(), 1.01f);
    zoom->optionsZoomOut();
    zoom->optionsZoomOut();
    EXPECT_FLOAT_EQ(view->zoom(), 0.99f);
}

} // namespace

}  // namespace ZVHandZoomToolTest
