#include "ViewTestSupport.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

namespace ZVViewInputTest {

namespace {

using namespace viewtest;
using Calls = std::vector<std::string>;

class ZVViewInput : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        if (!canShowOpenGL())
            GTEST_SKIP() << "needs a display with OpenGL";
        makeView({400, 300}, {200, 100});
        tools.selected = &brush;
        clipWidget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(clipWidget.get()));
        calls().clear();
    }

    void postKey(const char* name, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        auto event = std::make_shared<const QKeyEvent>(type, key, modifiers);
        platform::NotificationCenter::defaultCenter().postNotification(
            QString::fromLatin1(name), controller.windowContentView(),
            {{QStringLiteral("event"), QVariant::fromValue(std::shared_ptr<const QKeyEvent>(event))}});
    }

    RecordingTool brush{"brush"};
    RecordingTool hand{"hand"};
};

TEST_F(ZVViewInput, EventsReachTheDelegatesInDescendingPriority)
{
    EXPECT_TRUE(chain->hasDelegateWithName(ZVView::toolEventTrackerName));
    EXPECT_TRUE(chain->hasDelegateWithName(ZVView::viewShortcutsTrackerName));
    EXPECT_TRUE(chain->hasDelegateWithName(ZVView::rulersTrackerName));
    EXPECT_EQ(toolTracker->view, view.get());

    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), view->mapToGlobal(QPointF(20, 20)), Qt::NoButton,
                     Qt::NoButton, {});
    QCoreApplication::sendEvent(view.get(), &move);
    EXPECT_EQ(calls(), (Calls{"rulers.mouseMoved", "shortcuts.mouseMoved", "tool.mouseMoved"}));

    // A delegate above the tool takes the wheel; the clip view does not scroll.
    calls().clear();
    shortcutsTracker->handles = true;
    QWheelEvent wheel({20, 20}, view->mapToGlobal(QPointF(20, 20)), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.get(), &wheel);
    EXPECT_EQ(calls(), (Calls{"rulers.scrollWheel", "shortcuts.scrollWheel"}));
    EXPECT_EQ(clip->wheelScrolls, 0);
    shortcutsTracker->handles = false;
    QCoreApplication::sendEvent(view.get(), &wheel);
    EXPECT_EQ(clip->wheelScrolls, 1);

    // Keys come from the window's content view only.
    calls().clear();
    postKey("ZVKeyDown", QEvent::KeyPress, Qt::Key_A);
    postKey("ZVKeyUp", QEvent::KeyRelease, Qt::Key_A);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("ZVKeyDown"), this, {});
    EXPECT_EQ(calls(), (Calls{"rulers.keyDown", "shortcuts.keyDown", "tool.keyDown", "rulers.keyUp",
                              "shortcuts.keyUp", "tool.keyUp"}));
}

TEST_F(ZVViewInput, TheDelegateThatTookTheMouseDownKeepsTheMouseUntilMouseUp)
{
    auto overlay = std::make_shared<RecordingDelegate>("overlay", false);
    chain->addDelegate(overlay, 5000, QStringLiteral("OVERLAY"));
    toolTracker->handles = true;

    QTest::mousePress(view.get(), Qt::LeftButton, {}, {30, 40});
    QTest::mouseMove(view.get(), {35, 45});
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {35, 45});
    // Drags go to the responder first; the mouse-up is offered afresh.
    EXPECT_EQ(calls(), (Calls{"rulers.mouseDown", "overlay.mouseDown", "shortcuts.mouseDown", "tool.mouseDown",
                              "tool.mouseDragged", "rulers.mouseUp", "overlay.mouseUp", "shortcuts.mouseUp",
                              "tool.mouseUp"}));
    EXPECT_FALSE(view->isInMouseLoop());
}

TEST_F(ZVViewInput, ClicksAreSkippedOnceAfterDiscardNextEventTracking)
{
    view->discardNextEventTracking();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, {30, 40});
    EXPECT_FALSE(view->isInMouseLoop());
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {30, 40});
    // The delegates saw the mouse-down, but no loop ran: no mouse-up.
    EXPECT_EQ(calls().back(), "tool.mouseDown");
    QTest::mousePress(view.get(), Qt::LeftButton, {}, {30, 40});
    EXPECT_TRUE(view->isInMouseLoop());
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {30, 40});

    // A click in the text view being edited: no loop, the tool loses the mouse.
    view->_setMouseDownSentToTool(true);
    view->setCurrentTextViewFrame(platform::Rect{0, 0, 400, 300});
    QTest::mousePress(view.get(), Qt::LeftButton, {}, {30, 40});
    EXPECT_FALSE(view->isInMouseLoop());
    EXPECT_FALSE(view->mouseDownSentToTool());
}

TEST_F(ZVViewInput, AutoscrollKeepsSendingDragsEvery50Milliseconds)
{
    toolTracker->wantsAutoscroll = true;
    QTest::mousePress(view.get(), Qt::LeftButton, {}, {100, 50});
    view->_setMouseDownSentToTool(true);
    QTest::mouseMove(view.get(), {190, 50});
    ASSERT_TRUE(view->isInMouseLoop());
    const double scrollBefore = clip->scroll.x;
    QCursor::setPos(view->mapToGlobal(QPoint(190, 50)));
    calls().clear();
    brush.received.clear();
    // Each step scrolls, offers the last drag and gives the tool a drag at
    // the pointer's new place in the canvas; n steps take 50 n ms at least.
    // A loaded machine may run a step more within one wait: count them all.
    QElapsedTimer elapsed;
    elapsed.start();
    while (brush.received.size() < 3 && elapsed.elapsed() < 3000)
        QTest::qWait(5);
    const long steps = long(brush.received.size());
    ASSERT_GE(steps, 3);
    EXPECT_GE(elapsed.elapsed(), 50 * steps - 10);
    EXPECT_EQ(clip->scroll.x, scrollBefore + 10.0 * double(steps));
    EXPECT_EQ(std::count(calls().begin(), calls().end(), std::string("tool.mouseDragged")), steps);
    EXPECT_EQ(brush.received.back().type, ZVViewEvent::Type::LeftMouseDragged);
    EXPECT_NEAR(brush.received.back().point.x, clip->scroll.x + view->mapFromGlobal(QCursor::pos()).x(), 2.0);

    // The pointer moved by setPos and the scrolled canvas still bring their
    // move and draw events late; only drags would be autoscroll's.
    const auto drags = [] {
        return std::count_if(calls().begin(), calls().end(),
                             [](const std::string& call) { return call.ends_with(".mouseDragged"); });
    };
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {190, 50});
    calls().clear();
    QTest::qWait(120);
    EXPECT_EQ(drags(), 0);

    // A tracker that does not ask for it gets no periodic drags.
    toolTracker->wantsAutoscroll = false;
    QTest::mousePress(view.get(), Qt::LeftButton, {}, {100, 50});
    QTest::mouseMove(view.get(), {190, 50});
    calls().clear();
    QTest::qWait(120);
    EXPECT_EQ(drags(), 0);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {190, 50});
}

TEST_F(ZVViewInput, AToolSwitchDuringADragHandsTheDragToTheNewTool)
{
    QTest::mousePress(view.get(), Qt::LeftButton, {}, {30, 40});
    view->_setMouseDownSentToTool(true);
    QTest::mouseMove(view.get(), {50, 60});
    const platform::Point last = view->viewPointFromWidgetPoint({50, 60});
    calls().clear();

    view->willChangeToolTo(&hand);
    tools.selected = &hand;
    view->didChangeToolTo(&hand);
    EXPECT_EQ(calls(), (Calls{"brush.mouseUpAt", "chain.didChangeToolTo", "hand.mouseDownAt"}));
    EXPECT_EQ(brush.received.back().point, last);
    EXPECT_EQ(brush.received.back().type, ZVViewEvent::Type::LeftMouseUp);
    EXPECT_EQ(hand.received.back().point, last);
    EXPECT_EQ(hand.received.back().type, ZVViewEvent::Type::LeftMouseDown);
    EXPECT_TRUE(view->mouseDownSentToTool());

    // Without a tool holding the mouse a switch sends nothing.
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {50, 60});
    view->_setMouseDownSentToTool(false);
    calls().clear();
    view->willChangeToolTo(&brush);
    view->didChangeToolTo(&brush);
    EXPECT_EQ(calls(), (Calls{"chain.didChangeToolTo"}));
}

TEST_F(ZVViewInput, ModifierChangesSkipTheDelegatesWhileAGradientIsPlaced)
{
    RecordingTool gradient{"gradient"};
    tools.gradient = &gradient;
    postKey("ZVFlagsChanged", QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(calls().size(), 3u);

    calls().clear();
    gradient.gradientActive = true;
    postKey("ZVFlagsChanged", QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(calls().empty());
    // Keys go straight to the selected tool.
    postKey("ZVKeyDown", QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(calls(), (Calls{"brush.keyDownAtPoint"}));
}

TEST_F(ZVViewInput, CursorRules)
{
    const QCursor cross(Qt::CrossCursor);
    toolTracker->cursor = cross;
    view->updateCursor();
    ASSERT_TRUE(view->currentCursor());
    EXPECT_EQ(view->currentCursor()->shape(), Qt::CrossCursor);
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);

    // A higher delegate that decides wins.
    shortcutsTracker->cursor = QCursor(Qt::OpenHandCursor);
    view->updateCursor();
    EXPECT_EQ(view->currentCursor()->shape(), Qt::OpenHandCursor);

    // No selected tool: no cursor of the canvas.
    tools.selected = nullptr;
    view->updateCursor();
    EXPECT_FALSE(view->currentCursor());

    // The first mouse: once after the flag, then the tool's answer.
    tools.selected = &brush;
    view->setTemporalyAcceptFirstMouse(true);
    EXPECT_TRUE(view->acceptsFirstMouse({}));
    EXPECT_FALSE(view->acceptsFirstMouse({}));

    brush.canvasEditing = true;
    EXPECT_TRUE(view->currentCursorWantsCanvasSupport());
    brush.canvasEditing = false;
    EXPECT_FALSE(view->currentCursorWantsCanvasSupport());
    controller.transformActive = true;
    EXPECT_TRUE(view->currentCursorWantsCanvasSupport());
}

} // namespace

}  // namespace ZVViewInputTest
