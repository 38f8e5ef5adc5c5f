/*
 * Hands the canvas's events, questions and drawing to a list of named delegates, by falling
 * priority, until one returns true and so claims the message. A delegate that claims a mouse or
 * key press becomes first responder and is asked before the others until the button or key goes
 * up. The same object keeps track of the main window's document, telling the delegates when it
 * changes, and owns an overlay widget that exists for delegates wishing to draw above the canvas.
 * The canvas must announce its end through zvViewWillDealloc, because the view pointer is not
 * owned.
 */
#include "window/ZVViewInterfaceController.h"

#include "app/ZVApplication.h"
#include "platform/RunLoop.h"
#include "render/ZVView.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceOverlayContentView.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <cmath>

namespace {

const QString kDidBecomeKeyNotification = QStringLiteral("NSWindowDidBecomeKeyNotification");
const QString kDidResignMainNotification = QStringLiteral("NSWindowDidResignMainNotification");

// The application's main document window: the document window that was key
// last, as the application object keeps it.
QWidget* applicationMainWindow()
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        return application->lastActiveDocumentWindow();
    // Without an application object only an active document window counts; a panel or no active
    // window gives null.
    QWidget* active = QApplication::activeWindow();
    return qobject_cast<ZVDocumentWindow*>(active) ? active : nullptr;
}

} // namespace

ZVViewInterfaceController::ZVViewInterfaceController(ZVView& view) : m_view(&view)
{
    // No delegate is registered yet, so this first call only fills in the window controller and
    // document.
    setMainWindow(applicationMainWindow());
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const QString& name : {kDidBecomeKeyNotification, kDidResignMainNotification}) {
        // The block captures this, so the tokens are kept and given back in the destructor. It
        // asks for the main window anew and ignores what the notification carries, so both names
        // lead to the same state.
        m_observers.push_back(center.addObserver(name, nullptr, [this](const platform::Notification&) {
            setMainWindow(applicationMainWindow());
        }));
    }
}

ZVViewInterfaceController::~ZVViewInterfaceController()
{
    // The observers go first, since their blocks call into this object.
    for (const auto token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    if (m_observedClipWidget)
        m_observedClipWidget->removeEventFilter(this);
    if (m_overlay)
        m_overlay->deleteLater();
}

// Registry.

void ZVViewInterfaceController::addDelegate(std::shared_ptr<ZVViewInterfaceDelegate> delegate, int priority,
                                            const QString& name)
{
    // A name is held by one delegate at a time, so a new one replaces the old. The overlay check
    // is skipped here: replacing the last delegate that draws in the overlay would otherwise
    // destroy the widget just before it is needed again. A null delegate only removes the old one.
    removeDelegateWithName(name, true);
    if (!delegate)
        return;
    auto* overlayDrawer = dynamic_cast<ZVViewOverlayDrawProtocol*>(delegate.get());
    // The wish is asked once and stored with the entry; a delegate that changes its answer later
    // has to be added again.
    const bool wish = overlayDrawer && overlayDrawer->wantsDrawingToOverlayWindowSupport();
    m_delegates.push_back({delegate, priority, name, wish});
    delegate->setZVView(m_view);
    // The user info carries the address as a ZVViewInterfaceDelegate pointer turned into void*, so
    // an observer must cast it back to exactly that type. The delegate is already listed and has
    // its view when observers run.
    platform::NotificationCenter::defaultCenter().postNotification(
        DidAddDelegateNotification, this, {{QStringLiteral("delegate"), QVariant::fromValue<void*>(delegate.get())}});
    if (wish && !m_overlay)
        _createAndSetupOverlayDrawWindow();
}

void ZVViewInterfaceController::removeDelegateWithName(const QString& name, bool ignoreOverlayWindowCheck)
{
    if (ZVViewInterfaceDelegate* delegate = delegateWithName(name))
        removeDelegate(delegate, ignoreOverlayWindowCheck);
}

void ZVViewInterfaceController::removeDelegate(const ZVViewInterfaceDelegate* delegate, bool ignoreOverlayWindowCheck)
{
    const auto found = std::find_if(m_delegates.begin(), m_delegates.end(),
                                    [delegate](const Entry& entry) { return entry.delegate.get() == delegate; });
    if (found == m_delegates.end())
        return;
    // Read before the erase, which invalidates the iterator.
    const bool hadWish = found->wantsOverlayDrawingSupport;
    // This reference keeps the delegate alive once its entry is gone, since the list may have held
    // the last one.
    std::shared_ptr<ZVViewInterfaceDelegate> kept = found->delegate;
    m_delegates.erase(found);
    kept->setZVView(nullptr);
    // Otherwise the responder would go on holding a delegate that is no longer listed.
    if (m_firstResponder == kept)
        m_firstResponder.reset();
    // A delegate may remove itself while it handles a message: it lives on
    // to the end of this turn of the event loop.
    platform::RunLoop::performAtEndOfTurn(0, [kept] {}, platform::RunLoopModes::IncludingModal);
    platform::NotificationCenter::defaultCenter().postNotification(DidRemoveDelegateNotification, this);
    // The overlay goes only with the last delegate that wanted it, and only if the caller did not
    // ask to leave it alone.
    if (!ignoreOverlayWindowCheck && hadWish && !anyEntryWantsOverlay())
        _removeAndDestroyOverlayDrawWindow();
}

ZVViewInterfaceDelegate* ZVViewInterfaceController::delegateWithName(const QString& name) const
{
    for (const Entry& entry : m_delegates) {
        if (entry.name == name)
            return entry.delegate.get();
    }
    return nullptr;
}

std::vector<std::shared_ptr<ZVViewInterfaceDelegate>> ZVViewInterfaceController::sortedDelegates() const
{
    // Sorts pointers into the list, so the list itself keeps the order of adding.
    std::vector<const Entry*> sorted;
    sorted.reserve(m_delegates.size());
    for (const Entry& entry : m_delegates)
        sorted.push_back(&entry);
    // Equal priorities keep the order in which they were added.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry* a, const Entry* b) { return a->priority > b->priority; });
    std::vector<std::shared_ptr<ZVViewInterfaceDelegate>> delegates;
    delegates.reserve(sorted.size());
    for (const Entry* entry : sorted) {
        // The first responder jumps the queue whatever its priority: with A at 10, B and C at 5
        // and C as responder, the order is C, A, B.
        if (m_firstResponder && entry->delegate == m_firstResponder)
            delegates.insert(delegates.begin(), entry->delegate);
        else
            delegates.push_back(entry->delegate);
    }
    return delegates;
}

void ZVViewInterfaceController::_setFirstResponder(std::shared_ptr<ZVViewInterfaceDelegate> responder)
{
    if (responder != m_firstResponder)
        m_firstResponder = std::move(responder);
}

bool ZVViewInterfaceController::anyEntryWantsOverlay() const
{
    return std::any_of(m_delegates.begin(), m_delegates.end(),
                       [](const Entry& entry) { return entry.wantsOverlayDrawingSupport; });
}

// Dispatch.

bool ZVViewInterfaceController::delegatesPerform(const Perform& perform, bool setResponder, bool invertedPriority)
{
    // Works on a copy that shares ownership, so a delegate may add or remove delegates while it
    // handles the message. Such changes count from the next message on.
    const std::vector<std::shared_ptr<ZVViewInterfaceDelegate>> delegates = sortedDelegates();
    const std::size_t n = delegates.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Inverted, the walk runs from the lowest priority to the highest, and the first responder
        // comes last.
        const std::shared_ptr<ZVViewInterfaceDelegate>& delegate = delegates[invertedPriority ? n - 1 - i : i];
        if (!perform(*delegate))
            continue;
        // Only the delegate that claimed the message can become responder; an unclaimed press
        // leaves the responder as it was.
        if (setResponder)
            _setFirstResponder(delegate);
        return true;
    }
    return false;
}

// Asks only the delegates that implement the full ZVViewInterfaceProtocol; the others are passed
// over as if they had returned false. The body stands in this source file, so the template can be
// used only from here.
template <typename Call>
bool ZVViewInterfaceController::protocolPerform(Call call, bool setResponder, bool invertedPriority)
{
    return delegatesPerform(
        [&call](ZVViewInterfaceDelegate& delegate) {
            auto* full = dynamic_cast<ZVViewInterfaceProtocol*>(&delegate);
            return full && call(*full);
        },
        setResponder, invertedPriority);
}

bool ZVViewInterfaceController::mouseDown(const ZVViewEvent& e)
{
    // The delegate that claims the press is asked first for the drags that follow.
    return delegatesPerform([&e](ZVViewInterfaceDelegate& d) { return d.mouseDown(e); }, true);
}

bool ZVViewInterfaceController::mouseDragged(const ZVViewEvent& e)
{
    return delegatesPerform([&e](ZVViewInterfaceDelegate& d) { return d.mouseDragged(e); });
}

bool ZVViewInterfaceController::mouseUp(const ZVViewEvent& e)
{
    // Given up before the dispatch, so the release itself goes round by plain priority.
    _setFirstResponder(nullptr);
    return delegatesPerform([&e](ZVViewInterfaceDelegate& d) { return d.mouseUp(e); });
}

bool ZVViewInterfaceController::mouseMoved(const ZVViewEvent& e)
{
    return delegatesPerform([&e](ZVViewInterfaceDelegate& d) { return d.mouseMoved(e); });
}

bool ZVViewInterfaceController::scrollWheel(const ZVViewEvent& e)
{
    return delegatesPerform([&e](ZVViewInterfaceDelegate& d) { return d.scrollWheel(e); });
}

bool ZVViewInterfaceController::keyDown(const ZVViewEvent& e)
{
    // Keys and mouse share the one responder, so a claimed key press takes the place of a delegate
    // that claimed the mouse.
    return delegatesPerform([&e](ZVViewInterfaceDelegate& d) { return d.keyDown(e); }, true);
}

bool ZVViewInterfaceController::keyUp(const ZVViewEvent& e)
{
    _setFirstResponder(nullptr);
    return delegatesPerform([&e](ZVViewInterfaceDelegate& d) { return d.keyUp(e); });
}

bool ZVViewInterfaceController::flagsChanged(const ZVViewEvent& e)
{
    return delegatesPerform([&e](ZVViewInterfaceDelegate& d) { return d.flagsChanged(e); });
}

bool ZVViewInterfaceController::responderCancelOperation()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.responderCancelOperation(); });
}

bool ZVViewInterfaceController::wantsToHandleKeyEventsDuringMouseLoop()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.wantsToHandleKeyEventsDuringMouseLoop(); });
}

bool ZVViewInterfaceController::redrawViewDueToChanges()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.redrawViewDueToChanges(); });
}

bool ZVViewInterfaceController::updateCursor()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.updateCursor(); });
}

bool ZVViewInterfaceController::viewZoomChanged()
{
    // News travels the same way as a question: a delegate that returns true keeps it from those
    // after it, so one that only wants to take note returns false.
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.viewZoomChanged(); });
}

bool ZVViewInterfaceController::interfaceOverlayShouldRedisplayWithZVView()
{
    // Looks for the overlay interface directly and not through protocolPerform, so a delegate
    // without the full protocol can answer too.
    return delegatesPerform([](ZVViewInterfaceDelegate& d) {
        auto* drawer = dynamic_cast<ZVViewOverlayDrawProtocol*>(&d);
        return drawer && drawer->interfaceOverlayShouldRedisplayWithZVView();
    });
}

bool ZVViewInterfaceController::windowDidBecomeMain()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.windowDidBecomeMain(); });
}

bool ZVViewInterfaceController::windowDidResignMain()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.windowDidResignMain(); });
}

bool ZVViewInterfaceController::windowDidBecomeKey()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.windowDidBecomeKey(); });
}

bool ZVViewInterfaceController::windowDidResignKey()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.windowDidResignKey(); });
}

bool ZVViewInterfaceController::windowDidMove()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.windowDidMove(); });
}

bool ZVViewInterfaceController::didChangeToolTo(ZVViewTool* tool)
{
    return protocolPerform([tool](ZVViewInterfaceProtocol& d) { return d.didChangeToolTo(tool); });
}

bool ZVViewInterfaceController::canCloseDocumentWithInfo(const ZVDocumentCloseInfo& info)
{
    return protocolPerform([&info](ZVViewInterfaceProtocol& d) { return d.canCloseDocumentWithInfo(info); });
}

bool ZVViewInterfaceController::documentChangedWithInfo(const ZVViewDocumentChange& change)
{
    return protocolPerform([&change](ZVViewInterfaceProtocol& d) { return d.documentChangedWithInfo(change); });
}

bool ZVViewInterfaceController::shouldDisableEditingMenuItems() const
{
    // Asking changes nothing in the chain.
    return const_cast<ZVViewInterfaceController*>(this)->protocolPerform(
        [](ZVViewInterfaceProtocol& d) { return d.shouldDisableEditingMenuItems(); });
}

bool ZVViewInterfaceController::shouldDisableCanvasAndLayersDragging()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.shouldDisableCanvasAndLayersDragging(); });
}

bool ZVViewInterfaceController::shouldDisableSlicesPreview()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.shouldDisableSlicesPreview(); });
}

bool ZVViewInterfaceController::shouldDisableLayersManagement()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.shouldDisableLayersManagement(); });
}

bool ZVViewInterfaceController::shouldDisableSwitchingToQuickMask()
{
    return protocolPerform([](ZVViewInterfaceProtocol& d) { return d.shouldDisableSwitchingToQuickMask(); });
}

void ZVViewInterfaceController::getCurrentCursor(ZVViewCursor* cursor)
{
    // The answer comes back through the pointer and the claim is dropped, so the caller's starting
    // value stands when no delegate writes one. The next two methods work alike.
    delegatesPerform([cursor](ZVViewInterfaceDelegate& d) { return d.getCurrentCursor(cursor); });
}

void ZVViewInterfaceController::wantsAutoscrollHandling(bool* wants)
{
    delegatesPerform([wants](ZVViewInterfaceDelegate& d) { return d.wantsAutoscrollHandlingWithPointer(wants); });
}

void ZVViewInterfaceController::fitInWindowSize(platform::Size* size)
{
    delegatesPerform([size](ZVViewInterfaceDelegate& d) { return d.fitInWindowSizePointer(size); });
}

void ZVViewInterfaceController::viewDrawRect(const ZVViewDrawContext& context)
{
    // Runs from the lowest priority up, so what a higher delegate draws lies over the rest. A
    // delegate that returns true keeps those above it from drawing.
    delegatesPerform([&context](ZVViewInterfaceDelegate& d) { return d.viewDrawRect(context); }, false, true);
}

void ZVViewInterfaceController::interfaceModeSettingsDidChangeWithSender(const void* sender)
{
    QVariantMap userInfo;
    // Without a sender the key is absent, not null.
    if (sender)
        userInfo.insert(QStringLiteral("operation"), QVariant::fromValue(const_cast<void*>(sender)));
    platform::NotificationCenter::defaultCenter().postNotification(InterfaceModeSettingsDidChangeNotification, this,
                                                                    userInfo);
}

// The main document window.

void ZVViewInterfaceController::setMainWindow(QWidget* window)
{
    // Kept because the members are overwritten before the delegates hear of the change; one that
    // asks this controller during the call already finds the new document.
    ZVDocument* previous = m_mainDocument;
    // Any other kind of window, or none, clears both the window controller and the document.
    auto* documentWindow = qobject_cast<ZVDocumentWindow*>(window);
    ZVDrawWindowController* controller = documentWindow ? documentWindow->windowController() : nullptr;
    m_mainWindowController = controller;
    m_mainDocument = controller ? controller->zvDocument() : nullptr;
    // Moving between windows that show the same document is not announced.
    if (m_mainDocument != previous)
        documentChangedWithInfo({previous, m_mainDocument});
}

// The overlay.

QWidget* ZVViewInterfaceController::overlayParent() const
{
    if (!m_view)
        return nullptr;
    // As a child of the clip widget the overlay covers just the visible part and stays put while
    // the canvas scrolls beneath it.
    if (ZVViewClipView* clip = m_view->clipView(); clip && clip->widget())
        return clip->widget();
    return m_view->parentWidget();
}

platform::Point ZVViewInterfaceController::overlayOriginInView() const
{
    // The caller checks that the view exists. With the clip's bounds at (100, 50) and the canvas
    // frame at (20, 10), the overlay's corner lies at (80, 40) in the view.
    const platform::Rect frame = m_view->frame();
    const ZVViewClipView* clip = m_view->clipView();
    const platform::Point clipOrigin = clip ? clip->bounds().origin : platform::Point{0, 0};
    return {clipOrigin.x - frame.origin.x, clipOrigin.y - frame.origin.y};
}

QRect ZVViewInterfaceController::_overlayWindowRect() const
{
    if (!m_view)
        return {};
    // In the coordinates of the overlay's parent: the clip widget's own rectangle starts at (0,
    // 0), while the canvas's geometry is relative to its parent.
    if (ZVViewClipView* clip = m_view->clipView(); clip && clip->widget())
        return clip->widget()->rect();
    return m_view->geometry();
}

void ZVViewInterfaceController::_createAndSetupOverlayDrawWindow()
{
    QWidget* parent = overlayParent();
    // With no parent widget to hold it no overlay is made, though the delegate's wish stays
    // recorded in its entry.
    if (m_overlay || !parent)
        return;
    m_overlay = new ZVViewInterfaceOverlayContentView(parent, this);
    m_overlay->setGeometry(_overlayWindowRect());
    m_observedClipWidget = parent;
    // The filter lets the overlay follow the parent's size and stay above children added later.
    parent->installEventFilter(this);
    m_overlay->raise();
    m_overlay->show();
}

void ZVViewInterfaceController::_removeAndDestroyOverlayDrawWindow()
{
    if (!m_overlay)
        return;
    if (m_observedClipWidget)
        m_observedClipWidget->removeEventFilter(this);
    m_observedClipWidget = nullptr;
    m_overlay->hide();
    m_overlay->_performCleanUp();
    // Deletion waits for the event loop, so calls still running in the widget can finish. The
    // pointer is cleared at once, which lets a new overlay be made before the old one is gone.
    m_overlay->deleteLater();
    m_overlay = nullptr;
}

void ZVViewInterfaceController::_overlayWindowParentWindowDidResize()
{
    // Comparing first spares a repaint when nothing moved, as this also runs on each
    // displayInterfaceOverlay.
    if (m_overlay && _overlayWindowRect() != m_overlay->geometry()) {
        m_overlay->setGeometry(_overlayWindowRect());
        m_overlay->update();
    }
}

bool ZVViewInterfaceController::eventFilter(QObject* watched, QEvent* event)
{
    // Qt has already set the new geometry when it sends the resize event, so the rectangle read
    // here is the new one.
    if (watched == m_observedClipWidget && event->type() == QEvent::Resize)
        _overlayWindowParentWindowDidResize();
    // The canvas is placed again after every scroll; the overlay stays on top.
    if (watched == m_observedClipWidget && event->type() == QEvent::ChildAdded && m_overlay)
        m_overlay->raise();
    // The filter only watches; false lets the widget handle the event itself.
    return false;
}

void ZVViewInterfaceController::displayInterfaceOverlay()
{
    if (!m_overlay)
        return;
    // Brings the geometry up to date first, in case the canvas or clip changed without a resize
    // event seen here.
    _overlayWindowParentWindowDidResize();
    m_overlay->raise();
    m_overlay->update();
}

QWidget* ZVViewInterfaceController::interfaceOverlayContentView() const
{
    return m_overlay;
}

// Asks from the highest priority down, the reverse of viewDrawRect, and stops at the first
// delegate that claims the drawing.
bool ZVViewInterfaceController::interfaceOverlayViewWantsToDrawInRect(QPainter& painter,
                                                                      const platform::Rect& dirtyRect)
{
    // Lives on the stack and points to the caller's painter, so a delegate must not keep it after
    // the call.
    const ZVViewOverlayDrawContext context{&painter, dirtyRect};
    return protocolPerform([&context](ZVViewInterfaceProtocol& d) {
        return d.drawInOverlayWindowPointerRect(context);
    });
}

platform::Point ZVViewInterfaceController::getOverlayViewPointFromZVViewPoint(platform::Point p) const
{
    // Without an overlay there is no such position, and both coordinates take the marker value,
    // which callers have to test for.
    if (!m_overlay || !m_view)
        return {noOverlayCoordinate, noOverlayCoordinate};
    const platform::Point origin = overlayOriginInView();
    return {p.x - origin.x, p.y - origin.y};
}

platform::Point ZVViewInterfaceController::getOverlayViewPointFromBaseZVViewPoint(platform::Point p, bool round) const
{
    if (!m_overlay || !m_view)
        return {noOverlayCoordinate, noOverlayCoordinate};
    const double zoom = m_view->zoom();
    // Base points are unzoomed. At zoom 2 with the overlay's corner at (10, 5) in the view, (30,
    // 20) becomes (60, 40) and then (50, 35).
    platform::Point overlay = getOverlayViewPointFromZVViewPoint({p.x * zoom, p.y * zoom});
    if (round)
        overlay = {std::round(overlay.x), std::round(overlay.y)};
    return overlay;
}

// Undoes the conversion above: (50, 35) plus (10, 5) is (60, 40), and divided by zoom 2 gives (30,
// 20). It needs the view but no overlay, and a zoom other than zero.
platform::Point ZVViewInterfaceController::getBaseZVViewPointFromOverlayView(platform::Point p, bool round) const
{
    if (!m_view)
        return {noOverlayCoordinate, noOverlayCoordinate};
    const platform::Point origin = overlayOriginInView();
    const double zoom = m_view->zoom();
    platform::Point base{(p.x + origin.x) / zoom, (p.y + origin.y) / zoom};
    // Rounds to whole base units, not overlay points: at zoom 4 this can shift the position by up
    // to 2 points on the overlay.
    if (round)
        base = {std::round(base.x), std::round(base.y)};
    return base;
}

void ZVViewInterfaceController::zvViewWillDealloc()
{
    if (m_overlay) {
        // The overlay is emptied and hidden but not deleted; that is left to the destructor or to
        // the removal of the last delegate that wants it.
        m_overlay->_performCleanUp();
        m_overlay->hide();
    }
    // Delegates stay registered but lose their view. This walks the list itself, not a copy, so
    // setZVView must not add or remove delegates here.
    for (const Entry& entry : m_delegates)
        entry.delegate->setZVView(nullptr);
    // From here on the geometry and conversion methods that test for the view return empty or
    // marker values.
    m_view = nullptr;
}
