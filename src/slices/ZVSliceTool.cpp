// The slice tool's life in the palette, its cursors, the press and release
// of each gesture, the undo of moves and the rubber band's overlay. The drag
// geometry is in ZVSliceToolGeometry.cpp, the keys and the canvas menu in
// ZVSliceToolMenu.cpp.

#include "slices/ZVSliceTool.h"

#include "controls/UmbraImages.h"
#include "controls/ZVDisappearingItemAnimation.h"
#include "controls/ZVInfoLabelsController.h"
#include "document/ZVDocument.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"
#include "render/ZVView.h"
#include "slices/ZVSharedSlicesPanelController.h"
#include "slices/ZVSliceOverlayView.h"
#include "slices/ZVSlicesController.h"
#include "tools/ZVCursors.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVToolsController.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QCursor>
#include <QPainter>
#include <QVBoxLayout>
#include <QPainterPath>
#include <QWidget>

namespace {

// A knife's blade from the bottom-left point up to the right, and a slice's
// dashed corner for the select cursor.
void registerSliceToolImages()
{
    // The static's initialiser runs on the first call only, so making another tool does not
    // register the images again.
    static const bool registered = [] {
        const auto knife = [](QPainter& p, const QSize& s, bool outlined) {
            p.setRenderHint(QPainter::Antialiasing, true);
            // The knife is laid out on a grid of 22 units: at 22 pixels u is 1, at 48 it is about
            // 2.18, which puts the tip (3, 18) near (6.5, 39.3).
            const double u = s.width() / 22.0;
            QPainterPath blade;
            blade.moveTo(3 * u, 18 * u);
            blade.lineTo(14 * u, 7 * u);
            blade.lineTo(17 * u, 10 * u);
            blade.closeSubpath();
            QPainterPath handle;
            handle.moveTo(14 * u, 7 * u);
            handle.lineTo(19 * u, 2 * u);
            handle.lineTo(21 * u, 4 * u);
            handle.lineTo(17 * u, 10 * u);
            handle.closeSubpath();
            // The white stroke goes under the fills, which cover its inner half; 1.25 units stay
            // visible as a rim that sets the cursor off from dark images.
            if (outlined) {
                p.strokePath(blade, QPen(Qt::white, 2.5 * u));
                p.strokePath(handle, QPen(Qt::white, 2.5 * u));
            }
            p.fillPath(blade, outlined ? QColor(Qt::black) : QColor(235, 235, 235));
            p.fillPath(handle, outlined ? QColor(90, 90, 90) : QColor(160, 160, 160));
        };
        UmbraImages::registerImage(QStringLiteral("SliceCursor"), {22, 22},
                                   [knife](QPainter& p, const QSize& s) { knife(p, s, true); });
        UmbraImages::registerImage(QStringLiteral("SliceBig"), {48, 48},
                                   [knife](QPainter& p, const QSize& s) { knife(p, s, false); });
        // Unlike the knife, this arrow is drawn in plain pixels and does not scale, so it fits the
        // 22 × 22 size given here. Its tip at (3, 3) must agree with the hot spot in
        // sliceSelectCursor.
        UmbraImages::registerImage(QStringLiteral("SliceSelectCursor"), {22, 22}, [](QPainter& p, const QSize&) {
            p.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath arrow;
            arrow.moveTo(3, 3);
            arrow.lineTo(3, 16);
            arrow.lineTo(6.5, 12.5);
            arrow.lineTo(9, 18);
            arrow.lineTo(11, 17);
            arrow.lineTo(8.5, 11.5);
            arrow.lineTo(13, 11.5);
            arrow.closeSubpath();
            p.strokePath(arrow, QPen(Qt::white, 2));
            p.fillPath(arrow, Qt::black);
            QPen dashes(Qt::black, 1);
            dashes.setDashPattern({2, 2});
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(dashes);
            p.drawRect(12, 13, 8, 7);
        });
        return true;
    }();
    Q_UNUSED(registered);
}

bool rulersFlag(const ZVDocument& document, const QString& key)
{
    return document.rulersDictionaryValueForKey(key).toBool();
}

// Null when the document's main window is not a draw window or has not been loaded yet; callers
// must expect that.
ZVView* mainViewOf(const ZVDocument& document)
{
    auto* controller = dynamic_cast<ZVDrawWindowController*>(document.mainWindowController());
    return controller && controller->isWindowLoaded() ? controller->view() : nullptr;
}

} // namespace

ZVSliceTool::ZVSliceTool()
{
    registerSliceToolImages();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // The handlers capture this, so each token is kept for the destructor to take the observer
    // away again.
    m_observers.push_back(center.addObserver(ZVToolsController::restoredOldToolNotificationName, nullptr,
                                             [this](const platform::Notification&) {
                                                 if (auto* document = currentZVDocument())
                                                     updateSlicesOptionsForDocument(*document);
                                             }));
    for (const char* name : {"ZVSlicesPreviewStateChangedNotificationName", "ZVSlicesVisibilityStateChangedNotificationName"})
        m_observers.push_back(center.addObserver(QString::fromLatin1(name), nullptr,
                                                 [this](const platform::Notification& n) { _sliceVisibilityChanged(n); }));
}

ZVSliceTool::~ZVSliceTool()
{
    // A notification posted after this point would otherwise call a handler with a dead this.
    for (const platform::NotificationCenter::Token token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    removeOverlay();
}

void ZVSliceTool::installInToolsController()
{
    ZVToolsController::setToolMaker(staticClassName, [](ZVToolsController&) { return std::make_unique<ZVSliceTool>(); });
}

ZVSliceTool* ZVSliceTool::paletteSliceTool()
{
    if (!ZVToolsController::exists())
        return nullptr;
    return dynamic_cast<ZVSliceTool*>(ZVToolsController::sharedInstance().toolOfClass(staticClassName));
}

QImage ZVSliceTool::iconForAnimation() { return UmbraImages::imageNamed(QStringLiteral("SliceBig")); }

namespace {

// The page gives the settings area back to the panel as it goes.
class SliceOptionsPage : public QWidget {
public:
    // Runs before the QWidget destructor, which deletes the children: the settings area has to
    // leave the page here or it would be destroyed along with it.
    ~SliceOptionsPage() override
    {
        if (ZVSharedSlicesPanelController::exists())
            ZVSharedSlicesPanelController::sharedInstance().reclaimOptionsSuperview(this);
    }
};

} // namespace

// The optimise panel's settings area fills the page and follows its height.
QWidget* ZVSliceTool::makeOptionsView()
{
    auto* page = new SliceOptionsPage;
    page->setObjectName(QStringLiteral("sliceOptionsView"));
    ZVSharedSlicesPanelController& panel = ZVSharedSlicesPanelController::sharedInstance();
    QWidget* settings = panel.optionsSuperview();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    settings->setParent(page);
    layout->addWidget(settings);
    // setParent hides a widget when it changes its parent, so the settings area has to be shown
    // again explicitly.
    settings->show();
    m_sliceOptionsView = page;
    panel.updateOptionsWindowWithCurrentSettingsSize();
    return page;
}

bool ZVSliceTool::wantsToHandleDeleteEvent(const ZVViewEvent&)
{
    ZVSlicesController* controller = currentSlicesController();
    return controller && !controller->selectedSlices().empty();
}

void ZVSliceTool::performDoubleClickAction()
{
    if (ZVToolsController* tools = toolsController())
        tools->showToolOptionsWindow();
}

void ZVSliceTool::willSwitchOffOptionsTabView() { ZVSharedSlicesPanelController::sharedInstance()._prepareForHidding(); }

void ZVSliceTool::didSwitchToOptionsTabView()
{
    ZVSharedSlicesPanelController::sharedInstance().updateOptionsWindowWithCurrentSettingsSize();
}

// Showing the slices.

void ZVSliceTool::activate()
{
    // Passes true outright instead of asking the palette which tool is selected, as
    // updateSlicesOptionsForDocument does.
    if (auto* document = currentZVDocument())
        _updateSlicesOptionsForDocument(*document, true);
}

void ZVSliceTool::deactivate()
{
    ZVToolsController* tools = toolsController();
    // During a temporary switch to another tool the slices count as still in use: they stay on the
    // canvas and the preview stays on. A lasting switch passes false and takes them down.
    if (auto* document = currentZVDocument())
        _updateSlicesOptionsForDocument(*document, tools && tools->isSwitchedToOtherToolTemporary());
}

void ZVSliceTool::documentChanged()
{
    if (auto* document = currentZVDocument())
        updateSlicesOptionsForDocument(*document);
}

void ZVSliceTool::updateSlicesOptionsForDocument(ZVDocument& document)
{
    ZVToolsController* tools = toolsController();
    ZVTool* paletteTool = tools ? tools->_selectedToolInToolsPalette() : nullptr;
    _updateSlicesOptionsForDocument(document, paletteTool && paletteTool->isKindOfClass(staticClassName));
}

// Brings the canvas in line with the document's flags in two independent steps, first the delegate
// that draws the slices, then the preview. It compares with the present state before it installs
// or removes the delegate, so calling it repeatedly is fine. With the tool active, the visible
// flag off and the delegate installed, for instance, the delegate is removed, yet the preview step
// still follows its own flag.
void ZVSliceTool::_updateSlicesOptionsForDocument(ZVDocument& document, bool sliceToolActive)
{
    auto* controller = dynamic_cast<ZVSlicesController*>(document.slicesController());
    ZVView* view = mainViewOf(document);
    auto* chain = view ? dynamic_cast<ZVViewInterfaceController*>(view->viewInterfaceController()) : nullptr;
    if (!controller || !view || !chain)
        return;
    // The name in the delegate chain is the record of whether the slices are shown; no separate
    // flag is kept that could drift from it.
    const bool installed = chain->hasDelegateWithName(ZVSlicesController::slicesTrackerName);
    if (sliceToolActive) {
        if (rulersFlag(document, slicesVisibleKey) && !installed) {
            controller->setZVView(view);
            // shared_from_this needs the controller to be owned by a shared_ptr already; the chain
            // is handed shared ownership rather than a bare pointer.
            chain->addDelegate(std::static_pointer_cast<ZVViewInterfaceProtocol>(controller->shared_from_this()),
                               ZVSlicesController::slicesTrackerPriority, ZVSlicesController::slicesTrackerName);
            view->setNeedsDisplay();
        } else if (!rulersFlag(document, slicesVisibleKey) && installed) {
            chain->removeDelegateWithName(ZVSlicesController::slicesTrackerName);
            view->setNeedsDisplay();
        }
    } else if (installed) {
        chain->removeDelegateWithName(ZVSlicesController::slicesTrackerName);
        view->setNeedsDisplay();
    }
    // Saving for the web needs the preview too, so it stays enabled then even when another tool is
    // in use. The flag below decides only whether the preview is drawn.
    if (view->isSaveForWebInProgress() || sliceToolActive) {
        if (!controller->isPreviewing())
            controller->enablePreview();
        if (rulersFlag(document, slicesPreviewEnabledKey)) {
            controller->enablePreviewDelegateDrawing();
            controller->showPreviewIfEnabled();
        } else {
            controller->disablePreviewDelegateDrawing();
            controller->hidePreview();
        }
    } else {
        controller->disablePreview();
    }
}

void ZVSliceTool::_sliceVisibilityChanged(const platform::Notification& notification)
{
    // The first cast is unchecked, so whoever posts these notifications must pass a
    // ZVDocumentSlices pointer or null. The second cast is checked, and null passes through it to
    // the test below.
    const auto* slices = static_cast<const ZVDocumentSlices*>(notification.object);
    const auto* controller = dynamic_cast<const ZVSlicesController*>(slices);
    if (controller && controller->document())
        updateSlicesOptionsForDocument(*controller->document());
}

// Also true when there is no current document or slices controller. Both the cursor and mouse-down
// ask here, so the cursor foretells what a press will do. Option is read from the keyboard at the
// time of the call, not from an event.
bool ZVSliceTool::forceNewSliceMode() const
{
    ZVSlicesController* controller = currentSlicesController();
    if (!controller || !controller->document() || !rulersFlag(*controller->document(), slicesVisibleKey))
        return true;
    return (ZVKeyboardState::currentModifierFlags() & ZVModifiers::option) != 0;
}

// Looking things up.

ZVDocument* ZVSliceTool::documentOf(const ZVView& view) const
{
    auto* controller = dynamic_cast<ZVDrawWindowController*>(view.windowController());
    return controller ? controller->zvDocument() : nullptr;
}

ZVSlicesController* ZVSliceTool::slicesControllerOf(const ZVView& view) const
{
    ZVDocument* document = documentOf(view);
    return document ? dynamic_cast<ZVSlicesController*>(document->slicesController()) : nullptr;
}

ZVDocument* ZVSliceTool::currentZVDocument() const
{
    ZVToolsController* tools = toolsController();
    auto* controller = tools ? dynamic_cast<ZVDrawWindowController*>(tools->currentWindowController()) : nullptr;
    return controller ? controller->zvDocument() : nullptr;
}

ZVSlicesController* ZVSliceTool::currentSlicesController() const
{
    ZVDocument* document = currentZVDocument();
    return document ? dynamic_cast<ZVSlicesController*>(document->slicesController()) : nullptr;
}

// Divides out the zoom, then turns y over. In an image 100 pixels high at zoom 2, the view point
// (40, 60) is the base point (20, 30) and the image point (20, 70).
platform::Point ZVSliceTool::imagePointFromViewPoint(platform::Point viewPoint, const ZVView& view) const
{
    return view.flippedPoint(view.basePointFromPoint(viewPoint));
}

platform::Point ZVSliceTool::currentPointerInView(const ZVView& view) const
{
    return view.viewPointFromWidgetPoint(view.mapFromGlobal(QCursor::pos()));
}

// Cursors.

QCursor ZVSliceTool::cursor()
{
    // The hot spot (3, 18) is the tip of the blade drawn in registerSliceToolImages; move one and
    // the other must follow.
    if (!m_defaultCursor)
        m_defaultCursor = ZVCursorExtensions::cursorWithImage(QStringLiteral("SliceCursor"), {3, 18});
    return *m_defaultCursor;
}

QCursor ZVSliceTool::sliceSelectCursor()
{
    if (!m_sliceSelectCursor)
        m_sliceSelectCursor = ZVCursorExtensions::cursorWithImage(QStringLiteral("SliceSelectCursor"), {3, 3});
    return *m_sliceSelectCursor;
}

// The tests run in the order of mouse-down: a forced new slice first, then the knobs of selected
// slices, then a slice's body. During a gesture, moving and drawing keep their own cursor wherever
// the pointer goes, while a resize falls through to the hit tests.
QCursor ZVSliceTool::cursorForView(ZVView& view)
{
    if (isToolBusy()) {
        if (m_mode == MoveMode)
            return sliceSelectCursor();
        if (m_mode == NewSliceMode)
            return cursor();
    }
    if (forceNewSliceMode())
        return cursor();
    ZVSlicesController* controller = slicesControllerOf(view);
    if (!controller)
        return cursor();
    const platform::Point viewPoint = currentPointerInView(view);
    for (const Slice& slice : controller->selectedSlices()) {
        QCursor knobCursor;
        if (canResizeSlice(slice, viewPoint, view, &knobCursor))
            return knobCursor;
    }
    if (controller->sliceAtPoint(imagePointFromViewPoint(viewPoint, view)))
        return sliceSelectCursor();
    return cursor();
}

// A gesture.

void ZVSliceTool::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    ZVSlicesController* controller = slicesControllerOf(view);
    const bool shift = ((modifiers | event.modifierFlags) & ZVModifiers::shift) != 0;
    // Drops whatever an earlier press left behind, so that a gesture which never got its mouse-up
    // cannot leak slices into this one.
    clearGesture();
    m_unmodifiedStartPoint = point;
    // m_startPoint changes its meaning with the mode: here it is a snapped base point for drawing
    // a new slice, while resizing and moving overwrite it below with the raw view point.
    // m_unmodifiedStartPoint is the raw view point in every mode.
    m_startPoint = view.unroundedBasePointFromPoint(snappedUnroundedPointFromPoint(point, view));
    m_lastSliceRect = platform::zeroRect;
    m_mode = NewSliceMode;
    if (!controller)
        return;
    Slice clicked;
    if (!forceNewSliceMode()) {
        qint32 knob = 0;
        // Knobs come before bodies, so a press on a selected slice's knob resizes that slice even
        // where another slice lies under the pointer.
        if (Slice grabbed = canResizeSelectedSlicesAtViewPoint(point, view, &knob)) {
            m_mode = ResizeMode;
            m_resizeKnob = knob;
            m_sliceRectOnMouseDown = grabbed->rect;
            m_sliceOnMouseDown = grabbed;
            m_startPoint = point;
            return;
        }
        clicked = controller->sliceAtPoint(imagePointFromViewPoint(point, view));
    }
    if (clicked) {
        // The loop further down reads this list after selectSlice has run, so it counts on the
        // reference showing the new selection, not the one from before the press.
        const SliceList& selected = controller->selectedSlices();
        const bool isSelected = std::find(selected.begin(), selected.end(), clicked) != selected.end();
        // The slice is let go at once on the press; DeselectMode has no case in mouseUpAt, so the
        // release adds nothing.
        if (shift && isSelected) {
            m_mode = DeselectMode;
            controller->deselectSlice(clicked);
            return;
        }
        m_mode = MoveMode;
        m_startPoint = point;
        // A slice that is already selected is left as it is, so pressing one of several selected
        // slices keeps the group together for the drag.
        if (!isSelected)
            controller->selectSlice(clicked, !shift);
        // Walks the controller's whole list, so the array follows its order and not the order of
        // selection. The rectangles saved by ID are the state before the drag, which the undo and
        // a drag off the image both go back to.
        for (const Slice& slice : controller->slices())
            if (std::find(selected.begin(), selected.end(), slice) != selected.end()) {
                m_slicesOnMouseDownArray.push_back(slice);
                m_slicesRectsOnMouseDownDictionary.insert(slice->uniqueID, slice->rect);
            }
        m_sliceOnMouseDown = clicked;
        return;
    }
    removeOverlay();
    ZVViewClipView* clip = view.clipView();
    QWidget* clipWidget = clip ? clip->widget() : nullptr;
    // Without a clip widget there is no band to see, but the mode is already NewSliceMode and the
    // gesture carries on.
    if (!clipWidget)
        return;
    m_overlayView = new _ZVSliceOverlayView(clipWidget, &view);
    m_overlayView->raise();
    // A child made after its parent was shown stays hidden until it is shown itself.
    m_overlayView->show();
    m_overlayView->setSliceRect(platform::zeroRect);
}

void ZVSliceTool::mouseUpAt(platform::Point point, quint32, const ZVViewEvent& event, ZVView& view)
{
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
        labels->hideLabelAfterDelay(0, true);
    ZVSlicesController* controller = slicesControllerOf(view);
    if (controller) {
        controller->previewDidEndRealTimeOperation();
        const platform::Rect image = controller->_sliceIntersectionRect();
        switch (m_mode) {
        case NewSliceMode:
            finishNewSlice(point, view, *controller);
            break;
        case MoveMode:
            // The slice under the press decides for the group: once it lies wholly outside the
            // image, every slice of the drag is removed, even those still inside. A release at the
            // starting point was a mere click and leaves no undo step.
            if (m_sliceOnMouseDown && !platform::intersectsRect(m_sliceOnMouseDown->rect, image))
                finishDraggedOff(event, *controller, MoveMode);
            else if (!m_slicesOnMouseDownArray.empty() && point != m_startPoint)
                registerMoveUndo(*controller, m_slicesRectsOnMouseDownDictionary,
                                 ZVLocalizedString(m_slicesOnMouseDownArray.size() >= 2 ? "Drag Slices" : "Drag Slice"));
            break;
        case ResizeMode:
            if (!m_sliceOnMouseDown)
                break;
            // Compares rectangles, not pointer positions: a knob dragged away and brought back to
            // the same rectangle leaves no undo step.
            if (!platform::intersectsRect(m_sliceOnMouseDown->rect, image))
                finishDraggedOff(event, *controller, ResizeMode);
            else if (m_sliceOnMouseDown->rect != m_sliceRectOnMouseDown)
                registerMoveUndo(*controller, {{m_sliceOnMouseDown->uniqueID, m_sliceRectOnMouseDown}},
                                 ZVLocalizedString("Resize Slice"));
            break;
        default:
            break;
        }
    }
    removeOverlay();
    // Comes after the switch, since the cases above still need the saved slices and rectangles.
    clearGesture();
    view.updateCursor();
}

void ZVSliceTool::finishNewSlice(platform::Point point, ZVView& view, ZVSlicesController& controller)
{
    const float z = view.zoom();
    // Takes the band from base coordinates to view pixels and, through toImage, back to whole
    // image pixels. At zoom 2 a band with origin (10, 20) and size 30 × 15 becomes (20, 40) and 60
    // × 30, then the edges 10, 40 and 20, 35. With H = 100 the slice is x 10, y 65, 30 wide, 15
    // high.
    const platform::Rect r = sliceRectFromProposedRect(m_lastSliceRect, z);
    const auto toImage = [z](double v) { return double(std::round(float(v) / z)); };
    const double x0 = toImage(r.origin.x), y0 = toImage(r.origin.y);
    const double x1 = toImage(platform::maxX(r)), y1 = toImage(platform::maxY(r));
    const double H = view.baseSize().height;
    // Comparing the points is what catches a plain click: sliceRectFromProposedRect widens an
    // empty side to ceil(zoom), so the size tests alone would let it through as a tiny slice. A
    // click clears the selection instead.
    if (r.size.width < 1 || r.size.height < 1 || point == m_unmodifiedStartPoint) {
        controller.deselect();
    } else {
        const platform::Rect slice{x0, H - y1, x1 - x0, y1 - y0};
        // A band drawn wholly outside the image adds nothing and leaves the selection alone.
        if (platform::intersectsRect(slice, controller._sliceIntersectionRect())) {
            controller.addSliceWithRect(slice);
            // With slices hidden each drag draws a new one, so the flag is switched on here or the
            // user would not see the result.
            if (ZVDocument* document = controller.document(); document && !rulersFlag(*document, slicesVisibleKey))
                document->setRulersValue(true, slicesVisibleKey);
        }
    }
    view.setNeedsDisplay();
}

void ZVSliceTool::finishDraggedOff(const ZVViewEvent& event, ZVSlicesController& controller, qint32 fromMode)
{
    // mouseUpAt passes the old mode along as fromMode because the member is overwritten here.
    m_mode = DraggedOffMode;
    ZVDisappearingItemAnimation::showAtScreenPoint(event.screenLocation.toPoint());
    // Back where the drag found them, so that undoing the removal puts them there.
    SliceList removed;
    if (fromMode == MoveMode) {
        // The records are shared, so writing the rectangle here changes the very slices that are
        // about to be removed. This has to happen before removeSlices; no move step is registered
        // on this path, as the removal alone covers the gesture.
        for (const Slice& slice : m_slicesOnMouseDownArray)
            slice->rect = m_slicesRectsOnMouseDownDictionary.value(slice->uniqueID, slice->rect);
        removed = m_slicesOnMouseDownArray;
    } else {
        m_sliceOnMouseDown->rect = m_sliceRectOnMouseDown;
        removed = {m_sliceOnMouseDown};
    }
    controller.removeSlices(removed);
}

void ZVSliceTool::modifierChanged(const ZVViewEvent& event, ZVView& view)
{
    // Pressing or releasing Shift or Option in mid-drag replays the drag at the pointer's present
    // place, so the constraint shows without waiting for a mouse move.
    if (!view.mouseDownSentToTool())
        return;
    const platform::Point pointer = currentPointerInView(view);
    mouseDraggedTo(pointer, event.modifierFlags, event, view);
}

// Resets only the saved slices and their rectangles. The mode, start points and band keep their
// last values until the next mouse-down sets them anew.
void ZVSliceTool::clearGesture()
{
    m_sliceOnMouseDown.reset();
    m_slicesOnMouseDownArray.clear();
    m_slicesRectsOnMouseDownDictionary.clear();
}

void ZVSliceTool::removeOverlay()
{
    // The overlay is a child of the clip widget and may have been deleted with it; the QPointer is
    // null then, and deleting null does nothing.
    delete m_overlayView.data();
    m_overlayView = nullptr;
}

void ZVSliceTool::showLabel(const QString& label, platform::Point point, const ZVView& view, QPointF drawOffset) const
{
    const QPointF screen = view.mapToGlobal(view.widgetPointFromViewPoint(point));
    ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(screen, label, drawOffset, false, 0, false);
}

// Undo of moves, resizes and nudges.

void ZVSliceTool::registerMoveUndo(ZVSlicesController& controller, const SliceRects& rects, const QString& actionName)
{
    ZVDocument* document = controller.document();
    platform::UndoManager* undo = document ? document->undoManager() : nullptr;
    if (!undo)
        return;
    // The undo stack may outlast the controller, so the step holds it weakly; _sliceMoveUndo does
    // nothing once it is gone.
    const std::weak_ptr<ZVSlicesController> weak = controller.weak_from_this();
    const MoveUndoRecord record{rects, actionName};
    undo->registerUndoWithTarget(&controller, [weak, record] { _sliceMoveUndo(weak, record); });
    undo->setActionName(actionName);
}

// Serves undo and redo alike by swapping: it notes where the slices are now, puts the recorded
// rectangles back and registers the noted ones as the opposite step. If a slice went from x 10 to
// x 50, undo puts back 10 and records 50, and redo puts back 50 and records 10.
void ZVSliceTool::_sliceMoveUndo(const std::weak_ptr<ZVSlicesController>& weak, const MoveUndoRecord& record)
{
    const std::shared_ptr<ZVSlicesController> controller = weak.lock();
    if (!controller)
        return;
    SliceRects current;
    for (auto it = record.slices.begin(); it != record.slices.end(); ++it) {
        // A slice removed since (without undo) is skipped; the others still go back.
        const Slice slice = controller->sliceWithUniqueID(it.key());
        if (!slice)
            continue;
        // Must be read before setRect overwrites it, or the opposite step would lead nowhere.
        current.insert(it.key(), slice->rect);
        controller->setRect(it.value(), slice);
        controller->generatePreviewAndFilesizeForSlice(slice);
    }
    // Registered while the undo itself is running, which is how the undo manager comes to hold it
    // as the redo, under the same action name.
    registerMoveUndo(*controller, current, record.actionName);
    if (ZVView* view = controller->canvasView())
        view->setNeedsDisplay();
}
