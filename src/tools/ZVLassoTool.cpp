/*
 * Draws a selection path from a freehand drag, or hands the events to a held polygonal tool. The
 * press picks the route and records it; in freehand it empties the path, joins the overlay chain
 * and starts the ants' clock. Drags grow the path in m_info, the state shared with the base class,
 * and the release passes a copy of the points to the selection controller and undoes what the
 * press set up. Between events, one Delegate object brings overlay drawing and animation ticks
 * back to the tool. Both callbacks read m_info, so its flags must match the stage of the drag.
 */
#include "tools/ZVLassoTool.h"

#include "controls/UmbraImages.h"
#include "controls/ZVPlatformButton.h"
#include "model/IMMagickWand.h"
#include "platform/KeyCodes.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVHandTool.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVLassoToolImages.h"
#include "tools/ZVPolygonalLassoTool.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVSelectionModeMatrix.h"
#include "tools/ZVSelectionTypeButtonCell.h"
#include "tools/ZVToolsController.h"
#include "window/ZVViewInterfaceController.h"
#include "window/ZVViewInterfaceProtocol.h"

// The tool in the canvas's chain, only to draw its path in the overlay, and
// on the ants' clock. The tool clears its pointer when it goes.
class ZVLassoTool::Delegate final : public ZVViewInterfaceProtocol,
                                    public ZVViewOverlayDrawProtocol,
                                    public ZVSelectionAnimationRedisplayDelegate {
public:
    explicit Delegate(ZVLassoTool* tool) : tool(tool) {}

    bool wantsDrawingToOverlayWindowSupport() override { return true; }
    bool interfaceOverlayShouldRedisplayWithZVView() override { return false; }
    bool drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context) override
    {
        // The delegate is held by shared_ptr and can outlive the tool, so the back pointer is
        // tested on each call. A context without a painter draws nothing and gives false.
        return tool && context.painter && tool->drawInOverlayWindowPointerRect(*context.painter);
    }
    void _selectionAnimationDidAdjustAnimationState() override
    {
        if (tool)
            tool->_selectionAnimationDidAdjustAnimationState();
    }

    ZVLassoTool* tool;
};

namespace {

// The palette cells' images; copies kept for the life of the process.
const QImage& paletteCellImage(bool polygonal)
{
    // The names below resolve through the image registry, so registration comes first. The static
    // images are then looked up once, on the first call for either mode.
    registerLassoToolImages();
    static const QImage freehand = UmbraImages::imageNamed(QStringLiteral("LassoCursor")).copy();
    static const QImage polygon = UmbraImages::imageNamed(QStringLiteral("PolyLassoSmall"));
    return polygonal ? polygon : freehand;
}

// Null when the view has no model or when its selection controller is of another type. Callers
// test the result and then skip the selection work, while the path itself still runs.
ZVSelectionController* selectionOf(const ZVView& view)
{
    IMMagickWand* model = view.magickWand();
    return model ? dynamic_cast<ZVSelectionController*>(model->selectionController()) : nullptr;
}

} // namespace

// The delegate just stores the pointer here, so passing this before construction ends is harmless
// as long as its constructor calls nothing on the tool.
ZVLassoTool::ZVLassoTool()
    : m_polygonalTool(std::make_unique<ZVPolygonalLassoTool>()), m_delegate(std::make_shared<Delegate>(this))
{
}

ZVLassoTool::~ZVLassoTool()
{
    // m_dragView is set between a freehand press and its release, so this covers a tool destroyed
    // in mid-drag. It is a QPointer and reads null if the view went first. Clearing the back
    // pointer afterwards turns later callbacks into no-ops for whoever still holds the delegate.
    if (m_dragView)
        if (ZVViewInterfaceChain* chain = m_dragView->viewInterfaceController())
            chain->removeDelegateWithName(interfaceDelegateName);
    m_delegate->tool = nullptr;
}

void ZVLassoTool::awakeFromNib()
{
    // The held tool gets the controller before setPolygonal can run the mode change. A stored
    // false needs no call, because m_polygonal already starts as false.
    m_polygonalTool->setToolsController(toolsController());
    loadSettingsFromPreferences();
    if (platform::UserDefaults::standardUserDefaults().boolForKey(optionKey(isPolygonalOptionName)))
        setPolygonal(true);
}

// Options.

QWidget* ZVLassoTool::makeOptionsView()
{
    // The page has no parent, so the caller has to take ownership. The matrix and the check box
    // are kept in QPointers, which go null with the page; code that updates them tests for that.
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    page->setMinimumHeight(60);

    m_toolModeMatrix = makeToolModeMatrix(page, paletteCellImage(false), paletteCellImage(true), m_polygonal ? 1 : 0,
                                          [this](int tag) {
                                              // The flag is set directly, not through
                                              // setPolygonal, because the click has already
                                              // selected the cell in the matrix. Tag 0 is freehand
                                              // and tag 1 polygonal.
                                              m_polygonal = tag == 1;
                                              toolModeChanged();
                                          });

    ZVSelectionModeMatrix* modes = makeSelectionModeMatrix(page);
    modes->move(68, 10);

    ZVPlatformButton* antialias = makeAntialiasButton(page);
    antialias->setGeometry(10, 36, 160, 18);
    return page;
}

void ZVLassoTool::loadSettingsFromPreferences()
{
    // The polygonal choice is not read here; awakeFromNib applies it, since it also has to update
    // the palette.
    ZVLassoToolsFather::loadSettingsFromPreferences();
    restoreAntialiasFromPreferences();
}

void ZVLassoTool::saveSettingsToPreferences()
{
    platform::UserDefaults::standardUserDefaults().setBool(m_polygonal, optionKey(isPolygonalOptionName));
    setOptionValue(userInterfaceSelectionMode(), modeOptionName);
    // Stored as a button state, not as a bool, because restoreAntialiasFromPreferences compares
    // the number with ZVOnState.
    setOptionValue(shouldAntialiasSelection() ? ZVOnState : ZVOffState, antialiasOptionName);
}

QImage ZVLassoTool::iconForAnimation()
{
    registerLassoToolImages();
    return UmbraImages::imageNamed(m_polygonal ? QStringLiteral("PolyLasso") : QStringLiteral("LassoBig"));
}

// The tool mode.

void ZVLassoTool::setPolygonal(bool polygonal)
{
    // The flag must be set before toolModeChanged, which takes the new mode from it. The matrix
    // exists only while an options page does.
    m_polygonal = polygonal;
    if (m_toolModeMatrix)
        m_toolModeMatrix->selectCellWithTag(polygonal ? 1 : 0);
    toolModeChanged();
}

// Expects m_polygonal to hold the new mode already. The choice is stored at once, without waiting
// for saveSettingsToPreferences. The palette cell changes even when another tool is selected, but
// the animation icon only when this one is.
void ZVLassoTool::toolModeChanged()
{
    // Leaving the polygon commits what it holds.
    if (!m_polygonal)
        m_polygonalTool->deactivate();
    platform::UserDefaults::standardUserDefaults().setBool(m_polygonal, optionKey(isPolygonalOptionName));
    ZVToolsController* controller = toolsController();
    if (controller) {
        controller->changeToolsMatrixCellImageOfTag(ZVToolsController::tagFromToolClass(className()),
                                                    paletteCellImage(m_polygonal));
        if (controller->selectedTool() == this)
            controller->setAnimationViewToImage(iconForAnimation());
    }
    if (ZVView* view = currentMainView())
        view->updateCursor();
}

// Routing.

std::int32_t ZVLassoTool::selectionInfoSelectionMode()
{
    // Routing looks at the recorded press as well as the mode, so a polygonal press keeps its
    // target if the mode turns to freehand before the release.
    return routesToPolygonal() ? m_polygonalTool->selectionInfoSelectionMode()
                               : ZVLassoToolsFather::selectionInfoSelectionMode();
}

void ZVLassoTool::setSelectionInfoSelectionMode(std::int32_t mode)
{
    if (routesToPolygonal())
        m_polygonalTool->setSelectionInfoSelectionMode(mode);
    else
        ZVLassoToolsFather::setSelectionInfoSelectionMode(mode);
}

bool ZVLassoTool::isSelectionInfoInAction()
{
    return routesToPolygonal() ? m_polygonalTool->isSelectionInfoInAction()
                               : ZVLassoToolsFather::isSelectionInfoInAction();
}

void ZVLassoTool::shiftKeyChangedIsPressedNow(bool isDown)
{
    // Freehand mode ignores Shift changes here, and Command changes below; Option is the modifier
    // it acts on.
    if (routesToPolygonal())
        m_polygonalTool->shiftKeyChangedIsPressedNow(isDown);
}

void ZVLassoTool::commandKeyChangedIsPressedNow(bool isDown)
{
    if (routesToPolygonal())
        m_polygonalTool->commandKeyChangedIsPressedNow(isDown);
}

void ZVLassoTool::optionKeyChangedIsPressedNow(bool isDown)
{
    if (routesToPolygonal()) {
        m_polygonalTool->optionKeyChangedIsPressedNow(isDown);
        return;
    }
    // The flag is set even without a drag, but mouseDownAt clears it. Option pressed before the
    // mouse button therefore has no effect until another Option change arrives during the drag.
    m_info.drawStraightLine = isDown;
    if (ZVView* view = m_dragView ? m_dragView.data() : currentMainView())
        setCursorNow(*view);
}

void ZVLassoTool::mouseMovedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (routesToPolygonal())
        m_polygonalTool->mouseMovedTo(point, modifiers, event, view);
}

void ZVLassoTool::keyDownAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (routesToPolygonal()) {
        m_polygonalTool->keyDownAtPoint(point, modifiers, event, view);
        return;
    }
    // The base call switches hand mode first, so the cursor refresh below sees the new state. The
    // base refreshes the current main view; this one refreshes the view that got the key, which
    // may be a different one.
    ZVLassoToolsFather::keyDownAtPoint(point, modifiers, event, view);
    if (event.keyCode == platform::MacKey::Space)
        setCursorNow(view);
}

void ZVLassoTool::keyUpAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (routesToPolygonal()) {
        m_polygonalTool->keyUpAtPoint(point, modifiers, event, view);
        return;
    }
    ZVLassoToolsFather::keyUpAtPoint(point, modifiers, event, view);
    if (event.keyCode == platform::MacKey::Space)
        setCursorNow(view);
}

QCursor ZVLassoTool::cursorForView(ZVView& view)
{
    if (routesToPolygonal())
        return m_polygonalTool->cursorForView(view);
    // Space outside a drag leaves the lasso cursor alone. Without a hand tool the code falls
    // through to the base cursor.
    if (m_info.isInAction && m_info.handToolMode)
        if (ZVHandTool* hand = _handTool())
            return hand->cursorForView(view);
    return ZVLassoToolsFather::cursorForView(view);
}

bool ZVLassoTool::wantsToHandleCommandKey()
{
    return routesToPolygonal() && m_polygonalTool->wantsToHandleCommandKey();
}

bool ZVLassoTool::wantsToHandleDeleteEvent(const ZVViewEvent& event)
{
    return routesToPolygonal() && m_polygonalTool->wantsToHandleDeleteEvent(event);
}

bool ZVLassoTool::wantsToHandleKeyEventsDuringMouseLoop()
{
    // A freehand drag needs keys while the button is down, since Option and Space change what the
    // next drag event does. Moving a selection uses neither.
    return !routesToPolygonal() && m_info.isInAction && selectionActionType() != kActionMoveSelection;
}

bool ZVLassoTool::isToolBusy()
{
    return m_polygonal ? m_polygonalTool->isToolBusy() : ZVLassoToolsFather::isToolBusy();
}

void ZVLassoTool::activate()
{
    // Passed on again at each activation, so the held tool works with the controller this tool has
    // now.
    m_polygonalTool->setToolsController(toolsController());
    ZVLassoToolsFather::activate();
}

void ZVLassoTool::deactivate()
{
    ZVLassoToolsFather::deactivate();
    // Done in either mode, so a polygon still open is committed when the palette moves to another
    // tool.
    m_polygonalTool->deactivate();
}

void ZVLassoTool::documentWillChange()
{
    ZVLassoToolsFather::documentWillChange();
    m_polygonalTool->documentWillChange();
}

void ZVLassoTool::documentChanged()
{
    ZVLassoToolsFather::documentChanged();
    m_polygonalTool->documentChanged();
}

// Cursors: the polygonal look while Option keeps the last segment straight.

QCursor ZVLassoTool::newSelectionCursor() { return m_info.isInAction && m_info.drawStraightLine ? polygonalCursor(0) : freehandCursor(0); }
// The argument picks the selection mode: 0 new, 1 add, 2 subtract, 3 intersect. isInAction is
// tested too because drawStraightLine can be set with no drag running.
QCursor ZVLassoTool::addSelectionCursor() { return m_info.isInAction && m_info.drawStraightLine ? polygonalCursor(1) : freehandCursor(1); }
QCursor ZVLassoTool::minusSelectionCursor() { return m_info.isInAction && m_info.drawStraightLine ? polygonalCursor(2) : freehandCursor(2); }
QCursor ZVLassoTool::intersectionSelectionCursor() { return m_info.isInAction && m_info.drawStraightLine ? polygonalCursor(3) : freehandCursor(3); }

void ZVLassoTool::setCursorNow(ZVView& view)
{
    view.updateCursor();
}

// The freehand path.

void ZVLassoTool::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    // Recorded once per press; the drag and release handlers test this copy, not m_polygonal, so a
    // mode switch in mid-drag cannot split one gesture between two tools.
    m_polygonalAtPress = m_polygonal;
    if (m_polygonalAtPress) {
        m_polygonalTool->setToolsController(toolsController());
        m_polygonalTool->mouseDownAt(point, modifiers, event, view);
        return;
    }
    // The action type is read after the base has handled the press. With another type, such as
    // moving the selection, no path starts.
    ZVLassoToolsFather::mouseDownAt(point, modifiers, event, view);
    if (selectionActionType() != kActionOwn)
        return;
    m_info.drawStraightLine = false;
    // Stays false until a drag adds a point, so a plain click selects nothing, even if the release
    // lands on a different point.
    m_info.isSelectionValid = false;
    removeAllPoints();
    const platform::Point snapped = snappedLassoPointFromPoint(view.unroundedBasePointFromPoint(point), view);
    // Set before the delegate joins the chain, so the destructor can find the view to remove it
    // from.
    m_dragView = &view;
    if (ZVViewInterfaceChain* chain = view.viewInterfaceController())
        chain->addDelegate(m_delegate, kInterfaceDelegatePriority, interfaceDelegateName);
    // Stored points lie one unit lower in y than the snapped point, and
    // _overlayPointFromViewBasePoint adds the unit back. Drag and release must use the same
    // offset: a snapped (10, 10) is stored as (10, 9).
    addPoint({snapped.x, snapped.y - 1});
    m_info.isInAction = true;
    if (ZVSelectionController* selection = selectionOf(view)) {
        // The delegate in the overlay chain also receives the clock's ticks. The release has to
        // remove it and stop the animation to balance these two calls.
        selection->_addSelectionAnimationRedisplayDelegate(m_delegate);
        selection->_startSelectionAnimation();
    }
}

void ZVLassoTool::mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (m_polygonalAtPress) {
        m_polygonalTool->mouseDraggedTo(point, modifiers, event, view);
        return;
    }
    ZVLassoToolsFather::mouseDraggedTo(point, modifiers, event, view);
    if (selectionActionType() != kActionOwn || !m_info.isInAction)
        return;
    const platform::Point snapped = snappedLassoPointFromPoint(view.unroundedBasePointFromPoint(point), view);
    // With Option down the last point follows the mouse: a path A, B, C dragged to D becomes A, B,
    // D, and then A, B, E. The count test keeps the press point from being removed.
    if (m_info.drawStraightLine && m_info.pointsCount > 1)
        removeLastPoint();
    if (!m_info.handToolMode) {
        m_info.isSelectionValid = true;
        addPoint({snapped.x, snapped.y - 1});
    } else {
        // While Space is held the drag moves the canvas and adds no point.
        scrollWithEvent(event, view);
    }
    redisplayOverlay(view);
}

void ZVLassoTool::mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (m_polygonalAtPress) {
        // The record ends with the gesture, before the held tool handles the release, so later
        // routing depends on the mode alone.
        m_polygonalAtPress = false;
        m_polygonalTool->mouseUpAt(point, modifiers, event, view);
        return;
    }
    if (selectionActionType() == kActionOwn && m_info.isInAction) {
        m_info.drawStraightLine = false;
        const platform::Point snapped = snappedLassoPointFromPoint(view.unroundedBasePointFromPoint(point), view);
        if (m_info.handToolMode)
            scrollWithEvent(event, view);
        // The release often repeats the last drag point, and addPoint then drops it. If snapping
        // leaves the points as they are, a press at (10, 10), drags to (40, 10) and (40, 40) and a
        // release at (40, 40) store (10, 9), (40, 9) and (40, 39).
        addPoint({snapped.x, snapped.y - 1});
        ZVSelectionController* selection = selectionOf(view);
        if (selection) {
            selection->_removeSelectionAnimationRedisplayDelegate(m_delegate.get());
            selection->_stopSelectionAnimation();
        }
        // Needs a real drag and at least two stored points. pathPoints returns a copy, so clearing
        // the path below does not touch what was passed.
        if (selection && m_info.pointsCount > 1 && m_info.isSelectionValid)
            selection->selectPoints(pathPoints(), m_info.selectionMode, shouldAntialiasSelection());
        m_info.isSelectionValid = false;
        m_info.isInAction = false;
        removeAllPoints();
        redisplayOverlay(view);
    }
    // Runs for each freehand release, including one whose press started no path.
    if (ZVViewInterfaceChain* chain = view.viewInterfaceController())
        chain->removeDelegateWithName(interfaceDelegateName);
    m_dragView = nullptr;
    m_polygonalAtPress = false;
    // The base release comes last because it ends hand mode, which the scroll test above still has
    // to read.
    ZVLassoToolsFather::mouseUpAt(point, modifiers, event, view);
}

void ZVLassoTool::_selectionAnimationDidAdjustAnimationState()
{
    // Each tick redraws the overlay so the ants move even when the mouse rests. With no drag view,
    // the current main view is used.
    if (ZVView* view = m_dragView ? m_dragView.data() : currentMainView())
        redisplayOverlay(*view);
}

bool ZVLassoTool::drawInOverlayWindowPointerRect(QPainter& painter)
{
    ZVView* view = m_dragView ? m_dragView.data() : currentMainView();
    // The faint segment joins the first and last points and shows how the release would close the
    // path. The result is false whether or not anything was drawn.
    if (view && m_info.isInAction && m_info.isSelectionValid && m_info.pointsCount > 1)
        drawPath(painter, *view, {{m_info.points[0], m_info.points[std::size_t(m_info.pointsCount - 1)]}});
    return false;
}
