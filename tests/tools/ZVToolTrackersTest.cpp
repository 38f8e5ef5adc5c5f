// The two delegates between the canvas's event stream and the tools: the
// tool event tracker at 100 handing events to the selected tool, the
// shortcuts tracker at 4000 with the temporary tools, the control-click
// takeover, the swallowed keys and Delete.

#include "ToolsTestSupport.h"

#include "tools/ZVCursors.h"
#include "tools/ZVHandTool.h"

namespace ZVToolTrackersTest {

namespace {

using namespace toolstest;
using Type = ZVViewEvent::Type;
using platform::MacKey::Delete;
using platform::MacKey::Space;

// A tool that records what it receives.
class RecordingTool : public ZVTool {
public:
    void mouseDownAt(platform::Point p, quint32, const ZVViewEvent&, ZVView& v) override
    {
        note("down", p);
        // Reads the view's flag from inside the handler, which lets a test prove that the flag is
        // set before the tool sees the press and not afterwards.
        sentDuringDown = v.mouseDownSentToTool();
    }
    void mouseDraggedTo(platform::Point p, quint32, const ZVViewEvent&, ZVView&) override { note("drag", p); }
    void mouseUpAt(platform::Point p, quint32, const ZVViewEvent&, ZVView&) override { note("up", p); }
    void mouseMovedTo(platform::Point p, quint32, const ZVViewEvent&, ZVView&) override { note("moved", p); }
    void keyDownAtPoint(platform::Point p, quint32, const ZVViewEvent&, ZVView&) override { note("keyDown", p); }
    void keyUpAtPoint(platform::Point p, quint32, const ZVViewEvent&, ZVView&) override { note("keyUp", p); }
    void modifierChanged(const ZVViewEvent&) override { note("flags", {}); }
    void scrolledWithPoint(platform::Point p, quint32, const ZVViewEvent&, ZVView&) override { note("scrolled", p); }
    // Switchable, so one test can cover both a tool that is sent plain moves and one that is not.
    bool wantsMouseMovedTracking() override { return tracksMoves; }
    bool wantsAutoscrollHandling() override { return true; }
    bool wantsCustomViewDrawing() override { return true; }
    void performCustomViewDrawingWithView(ZVView&, const ZVViewDrawContext&) override { note("draw", {}); }
    QCursor cursorForView(ZVView&) override { return QCursor(Qt::CrossCursor); }

    // Adds to both lists at once, which keeps a name and its point at the same index. Calls that
    // carry no point, such as flags and draw, record a default one.
    void note(const char* what, platform::Point p)
    {
        received.push_back(what);
        points.push_back(p);
    }

    std::vector<std::string> received;
    std::vector<platform::Point> points;
    bool tracksMoves = false;
    bool sentDuringDown = false;
};

class ZVToolEventTrackerTest : public ToolsFixture {
protected:
    // Only the tool event tracker is put in the chain here, so an event left unhandled was refused
    // by this tracker and not taken by a shortcut.
    void SetUp() override
    {
        ToolsFixture::SetUp();
        makeView({200, 200}, {100, 100});
        tracker = std::make_shared<ZVToolEventTracker>();
        chain->addDelegate(tracker, ZVView::toolEventTrackerPriority, ZVView::toolEventTrackerName);
        tools.selected = &tool;
        // The tool asks the controller's canvas whether it is busy.
        tool.setToolsController(&toolsController());
        toolsController().setMainView(view.get());
    }

    RecordingTool tool;
    std::shared_ptr<ZVToolEventTracker> tracker;
};

TEST_F(ZVToolEventTrackerTest, HandsThePressToTheToolInViewCoordinates)
{
    EXPECT_TRUE(chain->mouseDown(mouseEvent(Type::LeftMouseDown, {12.5, 30})));
    // The flag is up while the tool handles the press and down again after the release, so code
    // that asks whether a tool is busy gets the right answer during the whole drag.
    EXPECT_TRUE(tool.sentDuringDown);
    EXPECT_TRUE(chain->mouseDragged(mouseEvent(Type::LeftMouseDragged, {20, 31})));
    EXPECT_TRUE(chain->mouseUp(mouseEvent(Type::LeftMouseUp, {21, 32})));
    EXPECT_FALSE(view->mouseDownSentToTool());
    EXPECT_EQ(tool.received, (std::vector<std::string>{"down", "drag", "up"}));
    // The fractional 12.5 arrives unrounded: the tracker leaves any snapping or rounding to the
    // tool.
    EXPECT_EQ(tool.points, (std::vector<platform::Point>{{12.5, 30}, {20, 31}, {21, 32}}));

    EXPECT_TRUE(chain->keyDown(keyEvent("a", 0)));
    // Key down and key up both count as handled once a tool is selected, even though this tool
    // does nothing with them but record them.
    EXPECT_TRUE(chain->keyUp(keyEvent("a", 0, 0, Type::KeyUp)));
    EXPECT_EQ(tool.received.back(), "keyUp");
}

TEST_F(ZVToolEventTrackerTest, MovesScrollsFlagsCursorAutoscrollAndDrawing)
{
    // Moves reach only a tool that tracks them.
    EXPECT_FALSE(chain->mouseMoved(mouseEvent(Type::MouseMoved, {1, 1})));
    tool.tracksMoves = true;
    EXPECT_TRUE(chain->mouseMoved(mouseEvent(Type::MouseMoved, {1, 1})));

    // Option alone overrides the scroll; option with shift does not.
    ZVViewEvent wheel = mouseEvent(Type::ScrollWheel, {5, 5}, ZVModifiers::option);
    EXPECT_TRUE(chain->scrollWheel(wheel));
    wheel.modifierFlags |= ZVModifiers::shift;
    EXPECT_FALSE(chain->scrollWheel(wheel));
    // The list also proves the refusals: the first move and the scroll with shift added left no
    // entry, so the tool was never called for them.
    EXPECT_EQ(tool.received, (std::vector<std::string>{"moved", "scrolled"}));

    // A modifier change answers whether the tool is busy.
    EXPECT_FALSE(chain->flagsChanged(flagsEvent(ZVModifiers::shift)));
    // Sets the flag directly to stand for a press in progress. The tool is told of the modifier
    // change either way; only the answer differs.
    view->_setMouseDownSentToTool(true);
    EXPECT_TRUE(chain->flagsChanged(flagsEvent(ZVModifiers::shift)));
    view->_setMouseDownSentToTool(false);

    ZVViewCursor cursor;
    chain->getCurrentCursor(&cursor);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->shape(), Qt::CrossCursor);
    // A delegate above that decides the cursor wins over the tool.
    auto above = std::make_shared<viewtest::RecordingDelegate>("above");
    above->cursor = QCursor(Qt::IBeamCursor);
    // Priority 5000 is above the tracker's 100, so this delegate is asked first. The cursor
    // variable still holds the cross from the previous query and has to be replaced.
    chain->addDelegate(above, 5000, "above");
    chain->getCurrentCursor(&cursor);
    EXPECT_EQ(cursor->shape(), Qt::IBeamCursor);

    bool wants = false;
    chain->wantsAutoscrollHandling(&wants);
    EXPECT_TRUE(wants);

    ZVViewDrawContext context;
    // The tool draws, yet the answer is false, so custom drawing does not claim the draw for
    // itself.
    EXPECT_FALSE(tracker->viewDrawRect(context));
    EXPECT_EQ(tool.received.back(), "draw");
}

TEST_F(ZVToolEventTrackerTest, WithoutAToolEverythingFallsThrough)
{
    tools.selected = nullptr;
    // Imitates a press that was under way when the tool went away. The mouse-up is then refused
    // for want of a tool, but it must still clear the flag, or the view would go on looking busy.
    view->_setMouseDownSentToTool(true);
    EXPECT_FALSE(chain->mouseDown(mouseEvent(Type::LeftMouseDown, {1, 1})));
    EXPECT_FALSE(chain->mouseUp(mouseEvent(Type::LeftMouseUp, {1, 1})));
    EXPECT_FALSE(view->mouseDownSentToTool());
    EXPECT_FALSE(chain->keyDown(keyEvent("a", 0)));
    EXPECT_FALSE(chain->flagsChanged(flagsEvent(0)));
    // Starts with a cursor already set, to show that without a tool the tracker empties it and
    // does not merely leave it alone.
    ZVViewCursor cursor = QCursor(Qt::CrossCursor);
    EXPECT_FALSE(tracker->getCurrentCursor(&cursor));
    EXPECT_FALSE(cursor);
    // A view going leaves the tracker harmless.
    tracker->setZVView(nullptr);
    EXPECT_FALSE(tracker->viewDrawRect({}));
}

class ZVViewShortcutsTrackerTest : public ToolsFixture {
protected:
    void SetUp() override
    {
        ToolsFixture::SetUp();
        makeToolsView();
    }

    void pressSpace()
    {
        // The keyboard state is updated before the event is sent, so code that asks for held keys
        // while handling the event sees space as down. The release helper keeps the same order.
        ZVKeyboardState::noteKey(Space, true);
        chain->keyDown(keyEvent(" ", Space));
    }
    void releaseSpace()
    {
        ZVKeyboardState::noteKey(Space, false);
        chain->keyUp(keyEvent(" ", Space, 0, Type::KeyUp));
    }
};

TEST_F(ZVViewShortcutsTrackerTest, TheTrackersSitAtTheirPriorities)
{
    // Entries are kept with the highest priority first, so the shortcuts tracker can take an event
    // before the tool's tracker sees it.
    ASSERT_EQ(chain->entries.size(), 2u);
    EXPECT_EQ(chain->entries[0].priority, 4000);
    EXPECT_EQ(chain->entries[0].name, "VIEW_SHORTCUTS_TRACKER_NAME");
    EXPECT_EQ(chain->entries[1].priority, 100);
    EXPECT_EQ(chain->entries[1].name, "TOOL_EVENT_TRACKER_NAME");
}

TEST_F(ZVViewShortcutsTrackerTest, SpaceHoldsTheHandSwallowsKeysAndReturns)
{
    // Tag 10 is the brush, a tool that can lend its place to the hand and has to come back when
    // space is released.
    toolsController().changeTool(10);
    pressSpace();
    EXPECT_EQ(selectedClass(), "ZVHandTool");
    // "b" while space holds the hand does nothing.
    EXPECT_TRUE(chain->keyDown(keyEvent("b", 11)));
    EXPECT_EQ(selectedClass(), "ZVHandTool");
    // Command keeps the hand: it wants the command key and a switch is active.
    EXPECT_FALSE(chain->flagsChanged(flagsEvent(ZVModifiers::command)));
    EXPECT_EQ(selectedClass(), "ZVHandTool");
    // The hand stays but changes behaviour: holding command as well as space puts it in its
    // zoom-in mode.
    EXPECT_EQ(toolsController().tool<ZVHandTool>()->handMode(), ZVHandTool::ZoomInMode);
    chain->flagsChanged(flagsEvent(0));
    // Another key's release while space is held changes nothing.
    chain->keyUp(keyEvent("b", 11, 0, Type::KeyUp));
    EXPECT_EQ(selectedClass(), "ZVHandTool");
    releaseSpace();
    EXPECT_EQ(selectedClass(), "ZVBrushTool");
}

TEST_F(ZVViewShortcutsTrackerTest, ToolKeysPassThroughTheShortcutsBeforeTheTool)
{
    EXPECT_TRUE(chain->keyDown(keyEvent("z", 6)));
    EXPECT_EQ(selectedClass(), "ZVZoomTool");
    EXPECT_EQ(toolsController().selectedCellTag(), 18);
    // The selected hand ignores space.
    toolsController().changeTool(17);
    pressSpace();
    EXPECT_FALSE(toolsController().isSwitchedToOtherToolTemporary());
}

TEST_F(ZVViewShortcutsTrackerTest, CommandLendsTheMoveToolAndOptionTheEyedropper)
{
    toolsController().changeTool(10);
    // Each flags event carries the complete modifier state, so 0 means that all are released. The
    // answer is true when the change switched tools, on the way out as well as on the way back.
    EXPECT_TRUE(chain->flagsChanged(flagsEvent(ZVModifiers::command)));
    EXPECT_EQ(selectedClass(), "ZVMoveTool");
    EXPECT_TRUE(chain->flagsChanged(flagsEvent(0)));
    EXPECT_EQ(selectedClass(), "ZVBrushTool");

    EXPECT_TRUE(chain->flagsChanged(flagsEvent(ZVModifiers::option)));
    EXPECT_EQ(selectedClass(), "ZVEyeDropperTool");
    // Adding shift ends option alone: back to the brush.
    EXPECT_TRUE(chain->flagsChanged(flagsEvent(ZVModifiers::option | ZVModifiers::shift)));
    EXPECT_EQ(selectedClass(), "ZVBrushTool");
    // Borrows the eyedropper again so that a plain release of option is tested too, apart from the
    // case where shift ended it.
    chain->flagsChanged(flagsEvent(ZVModifiers::option));
    EXPECT_TRUE(chain->flagsChanged(flagsEvent(0)));
    EXPECT_EQ(selectedClass(), "ZVBrushTool");

    // The move tool selected: command switches nothing; option means
    // nothing to a tool that does not want the eyedropper.
    toolsController().changeTool(2);
    EXPECT_FALSE(chain->flagsChanged(flagsEvent(ZVModifiers::command)));
    EXPECT_FALSE(chain->flagsChanged(flagsEvent(ZVModifiers::option)));
    EXPECT_EQ(selectedClass(), "ZVMoveTool");
    EXPECT_FALSE(toolsController().isSwitchedToOtherToolTemporary());
}

TEST_F(ZVViewShortcutsTrackerTest, AControlClickNeverReachesTheTool)
{
    // The hand is chosen because it would scroll the canvas if the drag reached it; the unchanged
    // scroll position below is the proof that it did not.
    toolsController().changeTool(17);
    EXPECT_TRUE(chain->mouseDown(mouseEvent(Type::LeftMouseDown, {10, 10}, ZVModifiers::control)));
    EXPECT_FALSE(view->mouseDownSentToTool());
    EXPECT_TRUE(chain->mouseDragged(mouseEvent(Type::LeftMouseDragged, {20, 20}, ZVModifiers::control)));
    // Control is no longer held here, yet the release is still taken. Once the press is claimed,
    // the whole sequence up to the mouse-up stays away from the tool.
    EXPECT_TRUE(chain->mouseUp(mouseEvent(Type::LeftMouseUp, {20, 20})));
    EXPECT_EQ(clip->scroll, (platform::Point{0, 0}));

    // Shift-control is not control alone: the tool gets it.
    EXPECT_TRUE(chain->mouseDown(
        mouseEvent(Type::LeftMouseDown, {10, 10}, ZVModifiers::control | ZVModifiers::shift)));
    EXPECT_TRUE(view->mouseDownSentToTool());
    // The delegate that accepted the press becomes the chain's responder; here that is the tool's
    // tracker, not the shortcuts tracker that claimed the earlier click.
    EXPECT_EQ(chain->responder, toolEventTracker.get());
    chain->mouseUp(mouseEvent(Type::LeftMouseUp, {10, 10}));
}

TEST_F(ZVViewShortcutsTrackerTest, DeleteBecomesTheWindowsDeleteCommand)
{
    int deletes = 0;
    ZVToolsController::services().deleteCommand = [&](ZVViewWindowController& c) {
        EXPECT_EQ(&c, &controller);
        ++deletes;
    };
    toolsController().changeTool(10);
    // Calls the shortcuts tracker directly and not through the chain, so a false answer below is
    // its own and cannot be hidden by the tool's tracker handling the key.
    EXPECT_TRUE(shortcuts->keyDown(keyEvent("\b", Delete)));
    EXPECT_EQ(deletes, 1);
    // Only a plain first press deletes. With shift, or as an automatic repeat, the key is passed
    // on, so holding it down cannot run the command again and again.
    EXPECT_FALSE(shortcuts->keyDown(keyEvent("\b", Delete, ZVModifiers::shift)));
    ZVViewEvent repeated = keyEvent("\b", Delete);
    repeated.isARepeat = true;
    EXPECT_FALSE(shortcuts->keyDown(repeated));
    EXPECT_EQ(deletes, 1);
}

} // namespace

}  // namespace ZVToolTrackersTest
