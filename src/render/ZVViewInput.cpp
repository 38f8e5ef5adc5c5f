// ZVView: pointer and key events into the view interface controller, the
// click's mouse loop with its autoscroll, the hand-over when the tool changes
// during a drag, and the canvas cursor.

#include "render/ZVView.h"

#include "platform/KeyCodes.h"

#include <QCursor>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QWheelEvent>

namespace {

double secondsNow() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

} // namespace

// Asks the tools controller afresh on every call, so the answer can change between two calls in
// one method when the tool is switched. Null when there is no controller or no selection; callers
// must test it.
ZVViewTool* ZVView::selectedTool() const
{
    ZVViewToolsController* tools = collaborators().toolsController ? collaborators().toolsController() : nullptr;
    return tools ? tools->selectedTool() : nullptr;
}

// Events from Qt: the only place where y is flipped.

ZVViewEvent ZVView::eventFromMouse(const QMouseEvent& event, ZVViewEvent::Type type) const
{
    ZVViewEvent e;
    e.type = type;
    e.locationInView = viewPointFromWidgetPoint(event.position());
    e.screenLocation = event.globalPosition();
    e.modifierFlags = platform::KeyCodes::modifierFlagsFromQt(event.modifiers());
    e.timestamp = double(event.timestamp()) / 1000.0;
    // Only presses count as clicks; drags, moves and releases carry 0 unless Qt's own event is a
    // double click, which is told by its Qt type because the caller's type is a plain press.
    e.clickCount = type == ZVViewEvent::Type::LeftMouseDown || type == ZVViewEvent::Type::RightMouseDown ? 1 : 0;
    if (event.type() == QEvent::MouseButtonDblClick)
        e.clickCount = 2;
    // A mouse has no pressure of its own: it is 1 while some button is held. On the release of the
    // last button Qt no longer lists it, so the value is 0.
    e.pressure = event.buttons() ? 1.0f : 0.0f;
    // The added 1 keeps the number of a real event above 0 even at timestamp 0;
    // syntheticMouseEvent uses 0.
    e.eventNumber = qint64(event.timestamp()) + 1;
    return e;
}

ZVViewEvent ZVView::eventFromKey(const QKeyEvent& event, ZVViewEvent::Type type) const
{
    ZVViewEvent e;
    e.type = type;
    // Key events carry the pointer's place, as pointer events do.
    e.screenLocation = QCursor::pos();
    // Taken from the cursor at the time of conversion, since a Qt key event has no position. It
    // can lie outside the view.
    e.locationInView = viewPointFromWidgetPoint(mapFromGlobal(e.screenLocation));
    e.modifierFlags = platform::KeyCodes::modifierFlagsFromQt(event.modifiers());
    e.timestamp = double(event.timestamp()) / 1000.0;
    // A key without a counterpart gets 0xffff instead of 0, so it cannot be mistaken for a key
    // whose code is 0.
    e.keyCode = platform::KeyCodes::macKeyCodeForEvent(event).value_or(0xffff);
    e.characters = event.text();
    e.isARepeat = event.isAutoRepeat();
    e.eventNumber = qint64(event.timestamp()) + 1;
    return e;
}

// Copies the prototype so that modifiers, pressure, pointer type and click count carry over, then
// replaces the type, place, time and number. The location is in view coordinates, and the screen
// location is derived from it so that the two agree.
ZVViewEvent ZVView::syntheticMouseEvent(const ZVViewEvent& prototype, ZVViewEvent::Type type,
                                        platform::Point location) const
{
    ZVViewEvent e = prototype;
    e.type = type;
    e.locationInView = location;
    e.screenLocation = mapToGlobal(widgetPointFromViewPoint(location));
    e.timestamp = secondsNow();
    e.eventNumber = 0;
    return e;
}

void ZVView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Tested before the left button because the modifiers take part: a left press with the right
    // modifier can count as a right click, and must then open the menu without starting a loop.
    if (platform::KeyCodes::isRightClick(event->button(), event->modifiers())) {
        const ZVViewEvent e = eventFromMouse(*event, ZVViewEvent::Type::RightMouseDown);
        if (QMenu* menu = menuForEvent(e)) {
            // popup() returns while the menu is still open, so it cannot be deleted here. Qt
            // deletes it on closing, which means menuForEvent must hand over a heap menu that
            // nobody else deletes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(event->globalPosition().toPoint());
        }
        return;
    }
    // A second left press during a loop is swallowed, so loops never nest.
    if (event->button() == Qt::LeftButton && !m_inMouseLoop)
        mouseDown(eventFromMouse(*event, ZVViewEvent::Type::LeftMouseDown));
}

void ZVView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (m_inMouseLoop) {
        if (event->buttons() & Qt::LeftButton) {
            // Stored before it is delivered, because the autoscroll timer repeats this drag and
            // willChangeToolTo takes the hand-over point from it.
            m_lastAutoscrollEvent = eventFromMouse(*event, ZVViewEvent::Type::LeftMouseDragged);
            _mouseDragged(*m_lastAutoscrollEvent);
            redisplayRulers();
        }
        return;
    }
    // Moves with a button held but no loop running are dropped. This is what happens after a press
    // that mouseDown kept out of the loop.
    if (event->buttons() == Qt::NoButton)
        mouseMoved(eventFromMouse(*event, ZVViewEvent::Type::MouseMoved));
}

void ZVView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_inMouseLoop)
        return;
    // The loop ends before the release is delivered, so handlers of the release run with the timer
    // stopped and key events flowing again.
    endMouseLoop();
    _mouseUp(eventFromMouse(*event, ZVViewEvent::Type::LeftMouseUp));
    // Cleared last: while it is set, _scrollTimer and willChangeToolTo take it that there is a
    // drag to continue.
    m_lastAutoscrollEvent.reset();
}

void ZVView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    ZVViewEvent e;
    e.type = ZVViewEvent::Type::ScrollWheel;
    e.locationInView = viewPointFromWidgetPoint(event->position());
    e.screenLocation = event->globalPosition();
    e.modifierFlags = platform::KeyCodes::modifierFlagsFromQt(event->modifiers());
    e.timestamp = double(event->timestamp()) / 1000.0;
    // One notch of a wheel is one step.
    e.deltaX = event->angleDelta().x() / 120.0;
    e.deltaY = event->angleDelta().y() / 120.0;
    e.eventNumber = qint64(event->timestamp()) + 1;
    scrollWheel(e);
}

void ZVView::contextMenuEvent(QContextMenuEvent* event)
{
    // The right-button press has shown the menu already.
    event->accept();
}

// The pen counterpart of eventFromMouse: it passes on the measured pressure and rotation, tells
// eraser from pen, and counts a press as one click. Device types other than pen and eraser are
// reported as a mouse.
ZVViewEvent ZVView::eventFromTablet(const QTabletEvent& event, ZVViewEvent::Type type) const
{
    ZVViewEvent e;
    e.type = type;
    e.pointerType = event.pointerType() == QPointingDevice::PointerType::Eraser ? ZVViewEvent::PointerType::Eraser
                    : event.pointerType() == QPointingDevice::PointerType::Pen  ? ZVViewEvent::PointerType::Pen
                                                                                : ZVViewEvent::PointerType::Mouse;
    e.locationInView = viewPointFromWidgetPoint(event.position());
    e.screenLocation = event.globalPosition();
    e.modifierFlags = platform::KeyCodes::modifierFlagsFromQt(event.modifiers());
    e.timestamp = double(event.timestamp()) / 1000.0;
    e.clickCount = type == ZVViewEvent::Type::LeftMouseDown ? 1 : 0;
    e.pressure = float(event.pressure());
    e.rotation = event.rotation();
    e.eventNumber = qint64(event.timestamp()) + 1;
    return e;
}

void ZVView::tabletEvent(QTabletEvent* event)
{
    switch (event->type()) {
    // The pen's press, moves and release are the canvas's pointer events,
    // with their pressure; accepting them keeps Qt from repeating them as
    // mouse events.
    case QEvent::TabletPress:
        // Ignoring the event lets Qt send it again as a mouse event, so the pen's other buttons
        // reach mousePressEvent and can open the menu there.
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        event->accept();
        // The same loop flag serves pen and mouse, so whichever presses first owns the loop until
        // a left release.
        if (!m_inMouseLoop)
            mouseDown(eventFromTablet(*event, ZVViewEvent::Type::LeftMouseDown));
        return;
    case QEvent::TabletMove:
        event->accept();
        if (m_inMouseLoop && (event->buttons() & Qt::LeftButton)) {
            m_lastAutoscrollEvent = eventFromTablet(*event, ZVViewEvent::Type::LeftMouseDragged);
            _mouseDragged(*m_lastAutoscrollEvent);
            redisplayRulers();
        } else if (!m_inMouseLoop && event->buttons() == Qt::NoButton) {
            mouseMoved(eventFromTablet(*event, ZVViewEvent::Type::MouseMoved));
        }
        return;
    case QEvent::TabletRelease:
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        event->accept();
        if (!m_inMouseLoop)
            return;
        endMouseLoop();
        _mouseUp(eventFromTablet(*event, ZVViewEvent::Type::LeftMouseUp));
        m_lastAutoscrollEvent.reset();
        return;
    default:
        event->ignore();
    }
}

void ZVView::keyNotification(const platform::Notification& notification, ZVViewEvent::Type type)
{
    const auto key = notification.userInfo.value(QStringLiteral("event")).value<std::shared_ptr<const QKeyEvent>>();
    // A notification without a key event converts to a null pointer and is dropped.
    if (!key)
        return;
    const ZVViewEvent e = eventFromKey(*key, type);
    // Handled ahead of the loop test below, so modifier changes get through during a drag.
    if (type == ZVViewEvent::Type::FlagsChanged) {
        _flagsChanged(e);
        return;
    }
    // During a click only a loop that asked for keys sees them; the others
    // are dropped, so nothing typed during a drag acts afterwards.
    if (m_inMouseLoop && !m_mouseLoopHandlesKeys)
        return;
    if (type == ZVViewEvent::Type::KeyDown)
        _keyDown(e);
    else
        _keyUp(e);
}

// The mouse loop.

void ZVView::mouseDown(const ZVViewEvent& event)
{
    if (collaborators().hideActionTipIfRunning)
        collaborators().hideActionTipIfRunning();
    // The controller hears of the press before anything else is decided. The questions to it and
    // to the selected tool come afterwards, so their answers can depend on what the press did.
    if (m_viewInterfaceController)
        m_viewInterfaceController->mouseDown(event);
    // A press inside the text view's frame starts no loop, so the canvas sees neither a drag nor a
    // release for it.
    if (m_textViewFrame && platform::pointInRect(event.locationInView, *m_textViewFrame)) {
        _setMouseDownSentToTool(false);
        return;
    }
    // A one-time request: it skips the loop for this press only, though the controller has already
    // had the press itself.
    if (m_discardNextTracking) {
        m_discardNextTracking = false;
        return;
    }
    bool wantsAutoscroll = false;
    if (m_viewInterfaceController)
        m_viewInterfaceController->wantsAutoscrollHandling(&wantsAutoscroll);
    m_mouseLoopWantsAutoscroll = wantsAutoscroll;
    ZVViewTool* tool = selectedTool();
    // Settled once for the whole loop; a later change of mind by the controller or the tool has no
    // effect until the next press. Either of them saying yes is enough.
    m_mouseLoopHandlesKeys =
        (m_viewInterfaceController && m_viewInterfaceController->wantsToHandleKeyEventsDuringMouseLoop())
        || (tool && tool->wantsToHandleKeyEventsDuringMouseLoop());
    m_inMouseLoop = true;
    // The timer may fire before the pointer has moved; _scrollTimer then returns at once, as no
    // drag has been stored yet.
    if (wantsAutoscroll)
        m_autoscrollTimer.start();
}

// Undoes the loop state that mouseDown set up. It leaves the stored drag event alone, so the
// release handlers clear that themselves.
void ZVView::endMouseLoop()
{
    m_autoscrollTimer.stop();
    m_inMouseLoop = false;
    m_mouseLoopWantsAutoscroll = false;
    m_mouseLoopHandlesKeys = false;
}

void ZVView::_mouseDragged(const ZVViewEvent& event)
{
    // A true answer means the controller took the drag, and the cursor is then left as it is.
    if (!m_viewInterfaceController || !m_viewInterfaceController->mouseDragged(event))
        updateCursor();
}

void ZVView::_mouseUp(const ZVViewEvent& event)
{
    if (m_viewInterfaceController)
        m_viewInterfaceController->mouseUp(event);
    updateCursor();
}

// One autoscroll step. While the pointer rests outside the visible part Qt sends no moves, yet the
// canvas slides under it, so the drag must be continued from here with a freshly computed point.
void ZVView::_scrollTimer(ZVViewTool* tool)
{
    if (!m_lastAutoscrollEvent)
        return;
    const platform::Rect before = visibleRect();
    if (m_clipView)
        m_clipView->autoscroll(*m_lastAutoscrollEvent);
    placeDrawable();
    // An unchanged visible rectangle means nothing scrolled, so the pointer is still over the same
    // canvas point and no drag is due. The stored event is tested again because it is dereferenced
    // below, after calls that may run other code.
    if (visibleRect() == before || !m_lastAutoscrollEvent || !m_mDownSentToTool)
        return;
    // Converted after the scroll, so that it is the canvas point now under the pointer. The stored
    // event still holds the place from before the scroll.
    const platform::Point pointer = viewPointFromWidgetPoint(mapFromGlobal(QCursor::pos()));
    const ZVViewEvent synthetic = syntheticMouseEvent(*m_lastAutoscrollEvent, m_lastAutoscrollEvent->type, pointer);
    if (m_viewInterfaceController)
        m_viewInterfaceController->mouseDragged(*m_lastAutoscrollEvent);
    if (tool)
        tool->mouseDraggedTo(synthetic.locationInView, synthetic.modifierFlags, synthetic, *this);
}

void ZVView::mouseMoved(const ZVViewEvent& event)
{
    if (m_viewInterfaceController)
        m_viewInterfaceController->mouseMoved(event);
}

void ZVView::scrollWheel(const ZVViewEvent& event)
{
    // The clip view scrolls only if the controller declines the event.
    if (m_viewInterfaceController && m_viewInterfaceController->scrollWheel(event))
        return;
    if (m_clipView)
        m_clipView->scrollWheel(event);
}

void ZVView::tabletProximity(const ZVViewEvent& event)
{
    if (ZVViewTool* tool = selectedTool())
        tool->tabletProximity(event, *this);
}

bool ZVView::acceptsFirstMouse(const ZVViewEvent& event)
{
    // The permission holds for one question and is used up by it, so asking twice can give two
    // different answers.
    if (m_temporalyAcceptFirstMouse) {
        m_temporalyAcceptFirstMouse = false;
        return true;
    }
    ZVViewTool* tool = selectedTool();
    return tool && tool->acceptsFirstMouse(event);
}

bool ZVView::wantsToHandleOutsideEvent(const ZVViewEvent& event)
{
    using Type = ZVViewEvent::Type;
    // An active transform claims left-button and move events outright, before the tool is asked
    // anything.
    if (m_windowController && m_windowController->transformIsActive()
        && (event.type == Type::LeftMouseDown || event.type == Type::LeftMouseUp || event.type == Type::MouseMoved
            || event.type == Type::LeftMouseDragged))
        return true;
    ZVViewTool* tool = selectedTool();
    if (!tool)
        return false;
    // More than a question: for a tool that overrides scrolling the event is scrolled here,
    // whatever is returned below.
    if (tool->wantsToOverrideScrollEvent(event, *this))
        scrollWheel(event);
    return tool->wantsToHandleOutsideEvents() && event.type == Type::LeftMouseDown;
}

// Keys.

void ZVView::_keyDown(const ZVViewEvent& event)
{
    ZVViewToolsController* tools = collaborators().toolsController ? collaborators().toolsController() : nullptr;
    ZVViewTool* gradient = tools ? tools->gradientTool() : nullptr;
    // While a gradient is active keys go straight to the selected tool, and the controller does
    // not see them. With no tool selected the key is swallowed.
    if (gradient && gradient->isGradientActive()) {
        if (ZVViewTool* tool = selectedTool())
            tool->keyDownAtPoint(event.locationInView, event.modifierFlags, event, *this);
        return;
    }
    if (m_viewInterfaceController)
        m_viewInterfaceController->keyDown(event);
}

void ZVView::_keyUp(const ZVViewEvent& event)
{
    if (m_viewInterfaceController)
        m_viewInterfaceController->keyUp(event);
}

void ZVView::_flagsChanged(const ZVViewEvent& event)
{
    ZVViewToolsController* tools = collaborators().toolsController ? collaborators().toolsController() : nullptr;
    ZVViewTool* gradient = tools ? tools->gradientTool() : nullptr;
    if (gradient && gradient->isGradientActive())
        return;
    // During text editing modifier changes are withheld from the controller, and the cursor is not
    // updated either.
    if (collaborators().application && collaborators().application->TT_isEditing())
        return;
    if (m_viewInterfaceController)
        m_viewInterfaceController->flagsChanged(event);
    updateCursor();
}

void ZVView::cancelOperation()
{
    if (m_viewInterfaceController)
        m_viewInterfaceController->responderCancelOperation();
}

// A tool switch in the middle of a drag: the old tool ends its drag where the
// pointer was, and the new one starts one there.

void ZVView::willChangeToolTo(ZVViewTool*)
{
    // Cleared first, so that a request left from an earlier switch cannot send a press when this
    // one has no drag to hand over.
    m_shouldSendMouseDownToNewTool = false;
    if (!m_mDownSentToTool || !m_lastAutoscrollEvent)
        return;
    // A copy, so didChangeToolTo still has the drag's place and modifiers if the stored event is
    // reset in between.
    m_newToolMouseDownEventPrototype = m_lastAutoscrollEvent;
    const ZVViewEvent up = syntheticMouseEvent(*m_lastAutoscrollEvent, ZVViewEvent::Type::LeftMouseUp,
                                               m_lastAutoscrollEvent->locationInView);
    if (ZVViewTool* tool = selectedTool())
        tool->mouseUpAt(up.locationInView, up.modifierFlags, up, *this);
    m_shouldSendMouseDownToNewTool = true;
}

void ZVView::didChangeToolTo(ZVViewTool* tool)
{
    // The controller learns of the new tool before that tool gets its press, so it is up to date
    // when the press arrives.
    if (m_viewInterfaceController)
        m_viewInterfaceController->didChangeToolTo(tool);
    if (m_shouldSendMouseDownToNewTool && m_newToolMouseDownEventPrototype && tool) {
        const ZVViewEvent down =
            syntheticMouseEvent(*m_newToolMouseDownEventPrototype, ZVViewEvent::Type::LeftMouseDown,
                                m_newToolMouseDownEventPrototype->locationInView);
        tool->mouseDownAt(down.locationInView, down.modifierFlags, down, *this);
        // Set by hand because the press went directly to the tool. _scrollTimer needs it to go on
        // sending drags to the new tool.
        m_mDownSentToTool = true;
        m_newToolMouseDownEventPrototype.reset();
    }
    m_shouldSendMouseDownToNewTool = false;
}

// State questions.

bool ZVView::mouseDownSentToTool() const
{
    // True also for presses that no tool received: a guide being dragged from a ruler, or a
    // transform holding the mouse.
    return m_mDownSentToTool || isMovingGuide()
           || (m_windowController && m_windowController->activeTransformOperationIsMouseDowned());
}

bool ZVView::isMovingGuide() const
{
    if (!m_clipView)
        return false;
    const ZVViewRuler* horizontal = m_clipView->horizontalRuler();
    const ZVViewRuler* vertical = m_clipView->verticalRuler();
    return (horizontal && horizontal->isMouseDown()) || (vertical && vertical->isMouseDown());
}

// The cursor.

void ZVView::setCurrentCursor(const ZVViewCursor& cursor)
{
    m_currentCursor = cursor;
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
}

// Picks the cursor by precedence: a ruler being dragged, then none if no tool is selected, then
// the controller's answer. Whichever case applies, the controller's updateCursor is called last,
// after the view's own cursor is in place.
void ZVView::updateCursor()
{
    auto invalidateCursorRects = [this] {
        if (m_clipView)
            m_clipView->invalidateCursorRects();
    };
    auto tellChain = [this] {
        if (m_viewInterfaceController)
            m_viewInterfaceController->updateCursor();
    };

    ZVViewRuler* horizontal = m_clipView ? m_clipView->horizontalRuler() : nullptr;
    ZVViewRuler* vertical = m_clipView ? m_clipView->verticalRuler() : nullptr;
    // If both rulers report a press the horizontal one wins.
    ZVViewRuler* tracking = horizontal && horizontal->isMouseDown() ? horizontal
                            : vertical && vertical->isMouseDown()   ? vertical
                                                                    : nullptr;
    if (tracking) {
        const ZVViewCursor cursor = tracking->currentCursor();
        if (cursor != m_currentCursor) {
            setCurrentCursor(cursor);
            invalidateCursorRects();
        }
        tellChain();
        return;
    }
    if (!selectedTool()) {
        setCurrentCursor(std::nullopt);
        invalidateCursorRects();
        tellChain();
        return;
    }
    ZVViewCursor answer;
    // The answer starts empty, so a missing controller, or one that leaves it untouched, results
    // in the inherited cursor.
    if (m_viewInterfaceController)
        m_viewInterfaceController->getCurrentCursor(&answer);
    if (answer != m_currentCursor) {
        // Only the cursor on show needs the platform to look again.
        const bool oldWasShown = cursor() == (m_currentCursor ? *m_currentCursor : QCursor());
        setCurrentCursor(answer);
        if (oldWasShown)
            invalidateCursorRects();
    }
    tellChain();
}

bool ZVView::currentCursorWantsCanvasSupport() const
{
    if (m_windowController && m_windowController->transformIsActive())
        return true;
    if (isMovingGuide())
        return true;
    ZVViewTool* tool = selectedTool();
    return tool && tool->supportsCanvasEditing();
}
