/*
 * Forwards the canvas view's events to its selected tool, which is looked up again for every
 * event. The return value tells the view whether the event was dealt with; without a view or a
 * ZVTool the event handlers return false. Mouse-down and mouse-up also maintain the view's flag
 * that a press went to a tool, which ZVTool reads to decide whether it is busy and whether
 * scrolling may zoom.
 */
#include "tools/ZVToolEventTracker.h"

#include "render/ZVView.h"
#include "tools/ZVTool.h"

void ZVToolEventTracker::setZVView(ZVView* view) { m_view = view; }

// The view's selected tool, which is the tools controller's.
ZVTool* ZVToolEventTracker::selectedTool() const
{
    // The cast gives null for a selected tool that is not a ZVTool, and such a tool receives
    // nothing from here.
    return m_view ? dynamic_cast<ZVTool*>(m_view->selectedTool()) : nullptr;
}

bool ZVToolEventTracker::mouseDown(const ZVViewEvent& event)
{
    ZVTool* tool = selectedTool();
    if (!tool)
        return false;
    // Set before the call, so the tool already counts as busy inside its own mouseDownAt.
    m_view->_setMouseDownSentToTool(true);
    tool->mouseDownAt(event.locationInView, event.modifierFlags, event, *m_view);
    return true;
}

bool ZVToolEventTracker::mouseDragged(const ZVViewEvent& event)
{
    ZVTool* tool = selectedTool();
    if (!tool)
        return false;
    tool->mouseDraggedTo(event.locationInView, event.modifierFlags, event, *m_view);
    return true;
}

bool ZVToolEventTracker::mouseUp(const ZVViewEvent& event)
{
    ZVTool* tool = selectedTool();
    if (!tool) {
        // The flag is cleared even if the tool has gone since the press; otherwise the view would
        // stay marked as busy.
        if (m_view)
            m_view->_setMouseDownSentToTool(false);
        return false;
    }
    // The tool may end the view's life with the mouse-up (closing a document).
    QPointer<ZVView> view = m_view;
    // The flag is still set during this call, so the tool counts as busy until it has finished the
    // mouse-up.
    tool->mouseUpAt(event.locationInView, event.modifierFlags, event, *view);
    if (view)
        view->_setMouseDownSentToTool(false);
    return true;
}

bool ZVToolEventTracker::mouseMoved(const ZVViewEvent& event)
{
    ZVTool* tool = selectedTool();
    if (!tool || !tool->wantsMouseMovedTracking())
        return false;
    tool->mouseMovedTo(event.locationInView, event.modifierFlags, event, *m_view);
    // The cursor is refreshed after the tool has handled the move, so it can reflect what the move
    // changed.
    if (m_view)
        m_view->updateCursor();
    return true;
}

bool ZVToolEventTracker::scrollWheel(const ZVViewEvent& event)
{
    ZVTool* tool = selectedTool();
    // Asked before forwarding: a scroll the tool does not want returns false and is not consumed
    // here.
    if (!tool || !tool->wantsToOverrideScrollEvent(event, *m_view))
        return false;
    tool->scrolledWithPoint(event.locationInView, event.modifierFlags, event, *m_view);
    return true;
}

bool ZVToolEventTracker::keyDown(const ZVViewEvent& event)
{
    ZVTool* tool = selectedTool();
    if (!tool)
        return false;
    tool->keyDownAtPoint(event.locationInView, event.modifierFlags, event, *m_view);
    return true;
}

bool ZVToolEventTracker::keyUp(const ZVViewEvent& event)
{
    ZVTool* tool = selectedTool();
    if (!tool)
        return false;
    tool->keyUpAtPoint(event.locationInView, event.modifierFlags, event, *m_view);
    return true;
}

// The tool hears of each modifier change, but the event is claimed only while a press is in
// progress.
bool ZVToolEventTracker::flagsChanged(const ZVViewEvent& event)
{
    ZVTool* tool = selectedTool();
    if (!tool)
        return false;
    tool->modifierChanged(event, *m_view);
    // A modifier change in the middle of a drag reaches no other delegate.
    return tool->isToolBusy();
}

bool ZVToolEventTracker::getCurrentCursor(ZVViewCursor* cursor)
{
    ZVTool* tool = selectedTool();
    *cursor = tool ? ZVViewCursor(tool->cursorForView(*m_view)) : ZVViewCursor();
    // Written but not decided, so a delegate above wins over the tool.
    return false;
}

bool ZVToolEventTracker::wantsAutoscrollHandlingWithPointer(bool* wants)
{
    ZVTool* tool = selectedTool();
    *wants = tool && tool->wantsAutoscrollHandling();
    // The question counts as answered even without a tool; the answer is then no.
    return true;
}

bool ZVToolEventTracker::viewDrawRect(const ZVViewDrawContext& context)
{
    ZVTool* tool = selectedTool();
    if (tool && tool->wantsCustomViewDrawing())
        tool->performCustomViewDrawingWithView(*m_view, context);
    // Returns false even after the tool has drawn, so its drawing does not claim the pass.
    return false;
}
