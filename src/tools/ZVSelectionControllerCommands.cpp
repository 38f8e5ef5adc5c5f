// The commands the rest of the editor calls to change the selection: each
// wraps a mask worker in one undo step on the document's undo manager (view
// → window controller → document), commits floating content first and
// announces the change afterwards.

#include "tools/ZVSelectionController.h"

#include "model/IMBaseLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVDocumentUndo.h"
#include "model/ZVSelectionUndoHolder.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "render/ZVView.h"
#include "tools/ZVSelectionControllerCanvas.h"
#include "tools/ZVSelectionControllerViewCanvas.h"

#include <cmath>

// What the commands reach through the image model.

ZVSelectionControllerCanvas* ZVSelectionController::currentCanvas() const
{
    IMMagickWandView* view = m_magickWand ? m_magickWand->currentView() : nullptr;
    // Succeeds only when the view object itself implements the canvas interface. A null view gives
    // null here and in the next cast.
    if (auto* canvas = dynamic_cast<ZVSelectionControllerCanvas*>(view))
        return canvas;
    auto* zvView = dynamic_cast<ZVView*>(view);
    if (!zvView) {
        m_viewCanvas.reset();
        return nullptr;
    }
    // The adapter is kept for one view and replaced when the current view changes, which destroys
    // the old one. Fetch the canvas anew for each use instead of keeping the pointer.
    if (!m_viewCanvas || m_viewCanvas->view() != zvView)
        m_viewCanvas = std::make_unique<ZVSelectionControllerViewCanvas>(*zvView);
    return m_viewCanvas.get();
}

IMMagickWandWindowController* ZVSelectionController::currentWindowController() const
{
    IMMagickWandView* view = m_magickWand ? m_magickWand->currentView() : nullptr;
    return view ? view->zvWindowController() : nullptr;
}

// Null as soon as one link of the chain is missing. The commands then still change the selection,
// only without an undo step.
platform::UndoManager* ZVSelectionController::documentUndoManager() const
{
    IMMagickWandWindowController* windowController = currentWindowController();
    ZVDocumentUndo* document = windowController ? windowController->document() : nullptr;
    return document ? document->undoManager() : nullptr;
}

platform::Size ZVSelectionController::modelImageSize() const
{
    return m_magickWand ? m_magickWand->imageSize() : m_imageSize;
}

std::shared_ptr<ZVSelectionUndoHolder> ZVSelectionController::snapshot()
{
    return ZVSelectionUndoHolder::selectionHolderWithSelectionController(*this);
}

// Undo registration.

namespace {

// The recorded calls hold the controller weakly: once the image model lets
// it go, its steps do nothing.
std::shared_ptr<ZVSelectionController> lockController(const std::weak_ptr<IMSelectionServices>& weak)
{
    // The static cast holds because the weak pointers passed in come from this class's own
    // weak_from_this. An expired one gives null.
    return std::static_pointer_cast<ZVSelectionController>(weak.lock());
}

} // namespace

void ZVSelectionController::registerSelectionUndo(platform::UndoManager& undoManager, const ZVSelectionUndoInfo& info)
{
    // The manager is captured so that a step registers its counterpart with the same manager, even
    // if another view has become current by then.
    undoManager.registerUndoWithTarget(this, [weak = weak_from_this(), manager = &undoManager, info] {
        if (const auto controller = lockController(weak))
            controller->selectionUndoOn(manager, info);
    });
    undoManager.setActionName(info.actionName);
}

void ZVSelectionController::registerShiftUndo(platform::UndoManager& undoManager, const ZVSelectionShiftUndoInfo& info)
{
    undoManager.registerUndoWithTarget(this, [weak = weak_from_this(), manager = &undoManager, info] {
        if (const auto controller = lockController(weak))
            controller->selectionShiftUndoOn(manager, info);
    });
    undoManager.setActionName(info.actionName);
}

template <class Worker>
void ZVSelectionController::runRegistered(const char* actionName, bool snapshotBeforeCommit, Worker&& worker)
{
    // snapshotBeforeCommit picks the side of willChangeSelection on which the snapshot falls: true
    // records the state before floating content is ended, false the state after. Both come before
    // the worker changes the mask, and with an undo manager exactly one of the two branches fills
    // the holder.
    platform::UndoManager* undoManager = documentUndoManager();
    // Without an undo manager nothing would keep the snapshot.
    std::shared_ptr<ZVSelectionUndoHolder> holder;
    if (undoManager && snapshotBeforeCommit)
        holder = snapshot();
    willChangeSelection();
    if (undoManager && !snapshotBeforeCommit)
        holder = snapshot();
    if (undoManager)
        registerSelectionUndo(*undoManager, {holder, ZVLocalizedString(actionName)});
    worker();
    selectionChanged();
}

void ZVSelectionController::_selectionUndo(const ZVSelectionUndoInfo& info)
{
    selectionUndoOn(documentUndoManager(), info);
}

void ZVSelectionController::selectionUndoOn(platform::UndoManager* undoManager, const ZVSelectionUndoInfo& info)
{
    // Taken before willChangeSelection can end a content move, and registered before restoreState
    // replaces the state, so the new step leads back to where this one began. A step without a
    // holder restores nothing but is still announced.
    const std::shared_ptr<ZVSelectionUndoHolder> present = snapshot();
    willChangeSelection();
    if (undoManager)
        registerSelectionUndo(*undoManager, {present, info.actionName});
    if (info.holder)
        info.holder->restoreState();
    selectionChanged();
}

void ZVSelectionController::_selectionShiftUndo(const ZVSelectionShiftUndoInfo& info)
{
    selectionShiftUndoOn(documentUndoManager(), info);
}

void ZVSelectionController::selectionShiftUndoOn(platform::UndoManager* undoManager,
                                                 const ZVSelectionShiftUndoInfo& info)
{
    // The present offset has to be registered before it is overwritten: with the mask at {5, 0}
    // and {0, 0} recorded, the counterpart carries {5, 0}. Only the offset is swapped, so no
    // snapshot is needed.
    if (undoManager)
        registerShiftUndo(*undoManager, {m_maskOffset, info.actionName});
    setMaskOffset(info.oldMaskOffset);
    selectionChanged();
    if (IMMagickWandWindowController* windowController = currentWindowController())
        windowController->imageChanged(this);
}

// Combining shapes.

void ZVSelectionController::selectRect(const platform::Rect& rect, std::int32_t mode)
{
    runRegistered("Selection", true, [&] { _selectRect(rect, mode); });
}

void ZVSelectionController::selectOvalInRect(const platform::Rect& rect, std::int32_t mode, bool antialias)
{
    runRegistered("Selection", true, [&] { _selectOvalInRect(rect, mode, antialias); });
}

void ZVSelectionController::selectPoints(std::span<const platform::Point> points, std::int32_t mode, bool antialias)
{
    platform::UndoManager* undoManager = documentUndoManager();
    // The worker's result decides whether there is a step, so the snapshot is taken before it and
    // registered after. In the condition below the worker must stand first: with the operands
    // swapped, a missing undo manager would skip the selection itself.
    std::shared_ptr<ZVSelectionUndoHolder> holder = undoManager ? snapshot() : nullptr;
    willChangeSelection();
    // A path that combines nothing is no step, but is still announced.
    if (_selectPoints(points, mode, antialias) && undoManager)
        registerSelectionUndo(*undoManager, {std::move(holder), ZVLocalizedString("Selection")});
    selectionChanged();
}

void ZVSelectionController::selectPolygonalPoints(std::span<const platform::Point> points, std::int32_t mode,
                                                  bool antialias)
{
    selectPoints(points, mode, antialias);
}

void ZVSelectionController::selectBitmap(std::span<const std::uint8_t> bitmap, const platform::Rect& rect,
                                         std::int32_t mode, bool registerUndo)
{
    // Without a step the brackets still run, so floating content is ended and observers hear of
    // the change.
    if (!registerUndo) {
        willChangeSelection();
        _selectBitmap(bitmap, rect, mode);
        selectionChanged();
        return;
    }
    runRegistered("Selection", false, [&] { _selectBitmap(bitmap, rect, mode); });
}

// Whole-selection commands.

void ZVSelectionController::selectAll()
{
    runRegistered("Select All", false, [this] { _selectAll(); });
}

void ZVSelectionController::invertSelection()
{
    if (!hasSelection())
        return;
    runRegistered("Invert Selection", false, [this] { _invertSelection(); });
}

void ZVSelectionController::deselectAndRegisterUndo(bool registerUndo)
{
    if (!hasSelection())
        return;
    if (registerUndo) {
        runRegistered("Deselect", false, [this] { _deselect(); });
    } else {
        willChangeSelection();
        _deselect();
        selectionChanged();
    }
    // Comes after selectionChanged, which takes the controller off the view's interface delegates
    // once nothing is selected, so the cursor is refreshed without it.
    if (ZVSelectionControllerCanvas* canvas = currentCanvas())
        canvas->updateCursor();
}

bool ZVSelectionController::canReselect() const
{
    return m_currentReselectInfo && !m_currentReselectInfo->isEmpty();
}

void ZVSelectionController::reselect()
{
    if (!canReselect())
        return;
    runRegistered("Reselect", true, [this] { _reselect(); });
}

// Moving.

void ZVSelectionController::shiftSelectionMaskByOffset(platform::Point offset, bool registerUndo)
{
    if (offset == platform::Point{0, 0})
        return;
    // Unregistered moves skip the off-image test and its effect as well as the undo step.
    if (!registerUndo) {
        _shiftSelectionMaskByOffset(offset);
        _clearSelectionLayer();
        return;
    }
    const platform::Point keptOffset = m_maskOffset;
    ZVSelectionControllerCanvas* canvas = currentCanvas();
    // The localised name doubles as the test for a run: if the newest undo step already bears it,
    // no further shift step is registered. Three moves by {1, 0} from {0, 0} leave one step, back
    // to {0, 0}. The test must precede the deselect below, which registers a step of its own.
    const QString actionName = ZVLocalizedString("Move Selection");
    platform::UndoManager* undoManager = documentUndoManager();
    // A run of moves is one step back to where the run started.
    const bool coalesce = undoManager && undoManager->undoActionName() == actionName;

    // View y runs down and the mask offset's y runs up, hence the minus: an offset of {3, 2} takes
    // a rectangle at (10, 20) to (13, 18).
    const platform::Rect moved = platform::offsetRect(selectionRectInViewCoordinates(), offset.x, -offset.y);
    const platform::Size image = modelImageSize();
    if (!platform::intersectsRect(moved, {0, 0, image.width, image.height})) {
        if (canvas)
            showMovedOffImageEffect(*canvas, moved);
        deselectAndRegisterUndo(true);
        if (undoManager)
            undoManager->setActionName(actionName);
    }
    _shiftSelectionMaskByOffset(offset);
    if (!coalesce && undoManager)
        registerShiftUndo(*undoManager, {keptOffset, actionName});
    _clearSelectionLayer();
}

void ZVSelectionController::showMovedOffImageEffect(ZVSelectionControllerCanvas& canvas,
                                                    const platform::Rect& movedRect)
{
    const double imageHeight = modelImageSize().height;
    const platform::Point pointer = canvas.pointerLocationInBasePoints();
    platform::Point screenPoint;
    // The pointer's y runs up and movedRect's runs down: in an image 100 high, a pointer at y 90
    // is tested as 10. With the pointer elsewhere the effect goes to the rectangle's centre,
    // scaled by the zoom and rounded to whole view points.
    if (platform::pointInRect({pointer.x, imageHeight - pointer.y}, movedRect)) {
        screenPoint = canvas.pointerScreenLocation();
    } else {
        const double zoom = canvas.zoom();
        const platform::Point centre{platform::midX(movedRect), imageHeight - platform::midY(movedRect)};
        screenPoint = canvas.screenPointFromViewPoint({std::round(centre.x * zoom), std::round(centre.y * zoom)});
    }
    canvas.showDisappearingItemEffect(screenPoint);
}

void ZVSelectionController::setMaskOffsetToSelectionLayer(const IMBaseLayer& layer)
{
    const platform::Rect rect = layer.layerRect();
    const platform::Rect bounds = _localSelectionRect();
    // Lays the lower left corner of the mask's own bounds on that of the layer, whose y runs down.
    // With an image 100 high, a layer at (20, 10) sized 30 by 40 and bounds at (5, 5), x is 20 - 5
    // = 15 and y is 100 - 50 - 5 = 45.
    setMaskOffset({rect.origin.x - bounds.origin.x,
                   modelImageSize().height - (rect.origin.y + rect.size.height) - bounds.origin.y});
}

// The brackets around every change.

void ZVSelectionController::willChangeSelection()
{
    // Marks the old outline's area while it can still be computed; selectionChanged marks the new
    // one at its end.
    setNeedsDisplaySelection();
    if (hasSelectionContent())
        endSelectionContentMove();
}

void ZVSelectionController::selectionChanged()
{
    _clearSelectionLayer();
    if (ZVSelectionControllerCanvas* canvas = currentCanvas()) {
        // The lookup by name in the other branch keeps the controller from being added again with
        // each change while a selection stays.
        if (!hasSelection())
            canvas->removeInterfaceDelegateNamed(viewInterfaceDelegateName);
        else if (!canvas->hasInterfaceDelegateNamed(viewInterfaceDelegateName))
            canvas->addInterfaceDelegate(this, kViewInterfacePriority, viewInterfaceDelegateName);
    }
    // Runs before the notification, so observers find the interface delegate and the ants' clock
    // already matching the new selection.
    _checkAnimationAfterSelectionChange();
    platform::NotificationCenter::defaultCenter().postNotification(selectionChangedNotification,
                                                                   static_cast<const void*>(this));
    setNeedsDisplaySelection();
}

// The outline on the canvas.

void ZVSelectionController::setNeedsDisplaySelection()
{
    if (!hasSelection())
        return;
    ZVSelectionControllerCanvas* canvas = currentCanvas();
    if (!canvas)
        return;
    const platform::Rect flipped = selectionRectInViewCoordinates();
    const platform::Rect bounds{flipped.origin.x, modelImageSize().height - (flipped.origin.y + flipped.size.height),
                                flipped.size.width, flipped.size.height};
    const float zoom = float(canvas->zoom());
    const platform::Point overlay = canvas->overlayPointFromBasePoint(bounds.origin);
    const platform::Rect area{std::floor(float(overlay.x) - 1), std::floor(float(overlay.y) - 1),
                              std::ceil(float(bounds.size.width) * zoom + 1),
                              std::ceil(float(bounds.size.height) * zoom + 1)};
    // Grows the area by two on each side to take in rounding. An overlay x of 10.3 and a width of
    // 5 at zoom 2 give a start of 9 and a width of 11, then 7 and 15, so 7 to 22 covers an outline
    // from 10.3 to 20.3.
    canvas->setOverlayNeedsDisplayInRect(platform::insetRect(area, -2, -2));
}

void ZVSelectionController::setSelectionDrawingDisabled(bool disabled)
{
    // Set before the canvas is looked up, so the choice holds even with no view present and
    // applies to the next drawing.
    m_selectionDrawingDisabled = disabled;
    ZVSelectionControllerCanvas* canvas = currentCanvas();
    if (!canvas)
        return;
    // A modal run holds the loop: the overlay is drawn at once.
    if (m_animationEnvironment.isModalWindowUp())
        canvas->displayOverlay();
    else
        canvas->setOverlayNeedsDisplay();
}
