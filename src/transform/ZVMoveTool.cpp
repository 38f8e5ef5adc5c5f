// ZVMoveTool: presses, drags, duplication, nudges and the move's undo.

#include "transform/ZVMoveTool.h"

#include "controls/ZVDisappearingItemAnimation.h"
#include "controls/ZVInfoLabelsController.h"
#include "controls/ZVPlatformButton.h"
#include "document/ZVDocument.h"
#include "layers_palette/ZVLayersController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVUndoManager.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"
#include "render/ZVView.h"
#include "tools/ZVSelectionController.h"
#include "transform/ZVTransformController.h"
#include "window/ZVViewInterfaceController.h"

#include <QCursor>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {

using LayerList = ZVMoveTool::LayerList;

// Compares by identity, so a copy with the same name or content does not count as contained.
bool contains(const LayerList& layers, const IMBaseLayer* layer)
{
    return std::any_of(layers.begin(), layers.end(), [layer](const auto& each) { return each.get() == layer; });
}

// Reads back what valueOfPoint stored; origins are kept as QPointF because the location map holds
// QVariants.
platform::Point pointValue(const QVariant& value)
{
    const QPointF point = value.toPointF();
    return {point.x(), point.y()};
}

QVariant valueOfPoint(platform::Point point) { return QPointF(point.x, point.y); }

// A layer rectangle (y down) as the canvas redraws it (y up), grown by 3.
platform::Rect baseDamageRect(const platform::Rect& damage, double canvasHeight)
{
    // With a canvas 100 high, the rectangle (10, 20, 30, 40) grows to (7, 17, 36, 46) and its
    // lower edge at 63 becomes y = 100 − 63 = 37.
    const platform::Rect grown = platform::insetRect(damage, -3, -3);
    return {grown.origin.x, canvasHeight - (grown.origin.y + grown.size.height), grown.size.width, grown.size.height};
}

} // namespace

ZVMoveTool::ZVMoveTool() = default;

ZVMoveTool::~ZVMoveTool()
{
    // The timer has no parent and its callback captures this tool, so it has to go before the tool
    // does.
    disableThumbnailUpdates();
    // The check boxes belong to the options page once it is made.
    if (m_autoSelectedLayer && !m_autoSelectedLayer->parent())
        delete m_autoSelectedLayer;
    if (m_moveToolShowTransformControlsButton && !m_moveToolShowTransformControlsButton->parent())
        delete m_moveToolShowTransformControlsButton;
}

// Registers the maker for this class and the callbacks through which the tools controller reaches
// the move tool. Each callback looks the tool up when it is called instead of keeping a pointer,
// so it does nothing, or answers false, while there is no tool.
void ZVMoveTool::installInToolsController(ZVToolsController::Services& services)
{
    ZVToolsController::setToolMaker(staticClassName, [](ZVToolsController&) { return std::make_unique<ZVMoveTool>(); });
    services.fixAutoselectLayer = [] {
        if (ZVMoveTool* tool = paletteMoveTool())
            tool->fixAutoselectLayer();
    };
    services.setMoveToolIgnoresCommandKey = [](bool ignore) {
        if (ZVMoveTool* tool = paletteMoveTool())
            tool->setIgnoreCommandKey(ignore);
    };
    services.moveToolIsMovingGuide = [] {
        const ZVMoveTool* tool = paletteMoveTool();
        return tool && tool->isMovingGuide();
    };
}

// Asks whether the tools controller exists first, so that a query does not bring it into being.
// The static_cast relies on staticClassName being registered for ZVMoveTool alone, as
// installInToolsController does.
ZVMoveTool* ZVMoveTool::paletteMoveTool()
{
    if (!ZVToolsController::exists())
        return nullptr;
    ZVTool* tool = ZVToolsController::sharedInstance().toolOfClass(staticClassName);
    return tool ? static_cast<ZVMoveTool*>(tool) : nullptr;
}

// Services.

ZVLayersController* ZVMoveTool::layersController() const
{
    return ZVLayersController::exists() ? &ZVLayersController::sharedInstance() : nullptr;
}

// Null without a model, and also when the model's selection controller is of another type; callers
// test for both at once.
ZVSelectionController* ZVMoveTool::selection() const
{
    IMMagickWand* model = magickWand();
    return model ? dynamic_cast<ZVSelectionController*>(model->selectionController()) : nullptr;
}

// Follows the current window to its document, so the result changes with the front window and is
// null when any link is absent.
platform::UndoManager* ZVMoveTool::undoManager() const
{
    ZVViewWindowController* controller = toolsController() ? toolsController()->currentWindowController() : nullptr;
    ZVDocumentUndo* document = controller ? controller->document() : nullptr;
    return document ? document->undoManager() : nullptr;
}

void ZVMoveTool::imageChanged()
{
    if (ZVViewWindowController* controller = toolsController() ? toolsController()->currentWindowController() : nullptr)
        controller->imageChanged(this);
}

// Takes a rectangle in layer coordinates, y down. The flip needs the canvas height, which comes
// from the main view, or from the model's image when there is no view.
void ZVMoveTool::redrawDamage(const platform::Rect& damage)
{
    if (platform::isEmptyRect(damage))
        return;
    const ZVView* view = currentMainView();
    const double height = view ? view->baseSize().height : (magickWand() ? magickWand()->imageSize().height : 0);
    redrawViewInBaseRect(baseDamageRect(damage, height));
}

// Mouse down.

void ZVMoveTool::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    // Every press tells the slices that a live operation begins, guide presses included; mouseUpAt
    // sends the matching end before it looks at the kind of action.
    auto* document = dynamic_cast<ZVDocument*>(view.windowController() ? view.windowController()->document() : nullptr);
    if (ZVDocumentSlices* slices = document ? document->slicesController() : nullptr)
        slices->previewWillBeginRealTimeOperation();
    const platform::Point basePoint = view.basePointFromPoint(point);
    MoveLayersActionContext& context = g_moveLayersActionContext;
    // Layer moving is the default for a press; the branches below change it, and the drag and
    // release handlers choose their path by it.
    m_actionType = MoveLayers;
    context.mouseStartPoint = basePoint;
    context.registerSelectionMoveUndo = false;
    QVariantMap guide;
    // Guides are tested before the selection and the layers, so a guide lying over a layer takes
    // the press.
    if (isGuideUnderPoint({point.x, view.frame().size.height - point.y}, view, &guide)) {
        guidesMouseDownAt(point, modifiers, event, view, guide);
        return;
    }
    const bool option = modifiers & ZVModifiers::option;

    ZVLayersController* layers = layersController();
    ZVSelectionController* selection = this->selection();
    const LayerPointer layer = layers ? layers->selectedLayerForEditing() : nullptr;
    if (selection && selection->containsPoint(basePoint) && !selection->hasSelectionContent()
        && _isLayerValidCandidateForSelectionContentMove(layer)) {
        // The content is made on the first drag, so a click cuts nothing.
        selection->dissolveSelection();
        context.shouldCopyLayersDuringCurrentOperation = option;
        m_actionType = MakeSelectionContent;
        return;
    }

    context.shouldCopyLayersDuringCurrentOperation = option;
    if (selection)
        selection->dissolveSelection();
    context.didCopyLayersDuringCurrentOperation = false;
    // A Command release that went to another window left the inversion on.
    if (!(modifiers & ZVModifiers::command))
        fixAutoselectLayer();
    if (m_selectModeState == 1)
        autoSelectLayerAtPoint(basePoint, modifiers, view);
    // Has to follow the automatic selection, since the recorded origins must be those of the
    // layers this press will drag.
    _rebuildPointsWithLayers(layers ? layers->selectedLayersForEditingWithLinked() : LayerList());
    // Kept so that the undo can express the selection's whole move as one offset from where it was
    // at the press.
    context.mouseDownSelectionMaskOffset = selection ? selection->maskOffset() : platform::Point();
    startThumbnailUpdates();
}

// Changes the palette's selection to suit the layer under the pointer. A click on nothing clears
// the selection, unless Shift is held, in which case it stays as it was.
void ZVMoveTool::autoSelectLayerAtPoint(platform::Point basePoint, quint32 modifiers, ZVView& view)
{
    ZVLayersController* layers = layersController();
    IMMagickWand* model = magickWand();
    if (!layers || !model)
        return;
    const LayerPointer found = model->firstLayerUnderPoint(view.flippedPoint(basePoint), autoSelectOpacityThreshold);
    const bool shift = modifiers & ZVModifiers::shift;
    LayerList selected = layers->selectedLayersForEditing();
    // The palette's selectLayers keeps the rows for an empty list.
    const auto apply = [layers](const LayerList& list) {
        if (list.empty())
            layers->setSelectedIndexes({});
        else
            layers->selectLayers(list);
    };
    if (!found) {
        if (!shift)
            apply({});
        return;
    }
    // Shift toggles the layer: with A and B selected, a Shift-click on B leaves A, and one on C
    // gives A, B and C.
    if (shift) {
        const auto at = std::find(selected.begin(), selected.end(), found);
        if (at != selected.end())
            selected.erase(at);
        else
            selected.push_back(found);
        apply(selected);
    } else if (!contains(selected, found.get())) {
        // A layer that is already selected leaves the selection alone, so that several selected
        // layers can be dragged by any one of them.
        apply({found});
    }
}

// Starts the record of origins afresh, keyed by layer ID. Drags measure from these origins and the
// undo restores them, so this must run before any layer is moved and again whenever the set of
// moved layers changes.
void ZVMoveTool::_rebuildPointsWithLayers(const LayerList& layers)
{
    QVariantMap& locations = g_moveLayersActionContext.layerOriginalLocations;
    locations.clear();
    for (const LayerPointer& layer : layers) {
        auto* bitmap = dynamic_cast<IMBitmapLayer*>(layer.get());
        if (bitmap && bitmap->trimLayer())
            layer->setDirty(true);
        // Read after the trim above, so that the map holds the origin of the layer as trimmed.
        locations.insert(layer->uniqueID(), valueOfPoint(layer->layerOrigin()));
        if (layer->isTextLayer() && bitmap)
            bitmap->TT_updateRasterizedRectIfNeeded();
    }
    imageChanged();
}

// Tells whether a selection may lift pixels out of the layer: bitmap layers qualify, text layers
// do not, and a null layer gives false.
bool ZVMoveTool::_isLayerValidCandidateForSelectionContentMove(const LayerPointer& layer)
{
    return layer && layer->isBitmapLayer() && !layer->isTextLayer();
}

// Refreshes the thumbnails at intervals while the press lasts. Any earlier timer is deleted first,
// so a press whose release never arrived does not leave two running.
void ZVMoveTool::startThumbnailUpdates()
{
    disableThumbnailUpdates();
    m_thumbnailUpdateTimer = new QTimer;
    m_thumbnailUpdateTimer->setInterval(thumbnailUpdateIntervalMilliseconds);
    QObject::connect(m_thumbnailUpdateTimer, &QTimer::timeout, [this] { _updateThumbnails(); });
    m_thumbnailUpdateTimer->start();
}

void ZVMoveTool::disableThumbnailUpdates()
{
    delete m_thumbnailUpdateTimer;
    // Cleared so that a repeated call deletes null, which does nothing; the destructor, mouse up
    // and startThumbnailUpdates all call this.
    m_thumbnailUpdateTimer = nullptr;
}

void ZVMoveTool::_updateThumbnails()
{
    ZVLayersController* layers = layersController();
    if (!layers)
        return;
    // Asked anew at each tick, because the first step of an Option drag replaces the selection
    // with the copies.
    const LayerList moved = layers->selectedLayersForEditingWithLinked();
    if (!moved.empty())
        layers->updateThumbnailOfLayersIfExists(&moved);
}

// Dragging.

void ZVMoveTool::mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    // On success the action becomes MoveLayers, so this same event goes on to move the new
    // content. On failure the action stays as it is and the next drag event tries again.
    if (m_actionType == MakeSelectionContent) {
        if (!_createSelectionContentLayerWithCurrentSettings())
            return;
    }
    if (m_actionType == MoveGuide)
        guidesMouseDraggedTo(point, modifiers, event, view);
    else if (m_actionType == MoveLayers)
        moveLayersMouseDraggedTo(point, modifiers, event, view);
}

// Turns the selected part of the edited layer into floating content. The flag passed on is the
// reverse of the Option state, so with Option the operation counts as a copy. Returns false,
// leaving the action unchanged, when there is no selection controller, no layer or only a text
// layer, or when the selection controller declines.
bool ZVMoveTool::_createSelectionContentLayerWithCurrentSettings()
{
    ZVLayersController* layers = layersController();
    ZVSelectionController* selection = this->selection();
    const LayerPointer layer = layers ? layers->selectedLayerForEditing() : nullptr;
    if (!selection || !layer || layer->isTextLayer())
        return false;
    MoveLayersActionContext& context = g_moveLayersActionContext;
    if (!selection->createSelectionContentLayerWithCurrentSelectionAndLayer(
            layer, !context.shouldCopyLayersDuringCurrentOperation))
        return false;
    context.didCopyLayersDuringCurrentOperation = context.shouldCopyLayersDuringCurrentOperation;
    m_actionType = MoveLayers;
    const LayerList moved = layers->selectedLayersForEditingWithLinked();
    // The selection may now name the floating content instead of the layer, so the origins are
    // recorded again before the drag uses them.
    _rebuildPointsWithLayers(moved);
    layers->updateThumbnailOfLayersIfExists(&moved);
    imageChanged();
    return true;
}

// Limits a drag to the nearest of eight directions, 45 degrees apart. Near an axis the other
// component becomes 0; near a diagonal the longer component is cut to the whole part of the
// shorter one. So (10, 2) becomes (10, 0), and (10, 6) becomes (6, 6).
platform::Point ZVMoveTool::constrainedDelta(double dx, double dy)
{
    // The direction of a zero delta is read one pixel up.
    const double ay = dx == 0 && dy == 0 ? 1 : dy;
    // A zero ay with a non-zero dx gives an infinite quotient, and atan turns that into ±90
    // degrees, so horizontal drags need no case of their own.
    double theta = -(180 / M_PI) * std::atan(dx / ay) + 270;
    if (ay >= 0)
        theta += 180;
    while (theta >= 360)
        theta -= 360;
    // Adding half a step before cutting to a multiple of 45 rounds to the nearest direction. For
    // (10, 6) theta is about 31, which becomes 53 and then 45. The last remainder brings 360 back
    // to 0.
    const auto rounded = static_cast<long long>(std::round(theta + 22.5));
    const long long angle = (rounded - rounded % 45) % 360;
    if (angle == 0 || angle == 180)
        return {dx, 0};
    if (angle == 90 || angle == 270)
        return {0, dy};
    const double x = std::trunc(std::fabs(dx));
    const double y = std::trunc(std::fabs(dy));
    if (x > y)
        return {std::copysign(y, dx), dy};
    return {dx, std::copysign(x, dy)};
}

// Places the moved layers at their recorded origins plus the whole distance from the press, not
// plus the distance since the last event. Snapping and the Shift limit can therefore come and go
// during a drag without their shifts adding up.
void ZVMoveTool::moveLayersMouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent&, ZVView& view)
{
    ZVLayersController* layers = layersController();
    if (!layers)
        return;
    MoveLayersActionContext& context = g_moveLayersActionContext;
    const platform::Point base = view.basePointFromPoint(point);
    double dx = base.x - context.mouseStartPoint.x;
    double dy = base.y - context.mouseStartPoint.y;

    // Copies are made on the first drag step, so an Option-click alone duplicates nothing. The two
    // flags keep later steps from copying again, and the second one also chooses the undo name at
    // release.
    if (context.shouldCopyLayersDuringCurrentOperation && !context.didCopyLayersDuringCurrentOperation) {
        context.didCopyLayersDuringCurrentOperation = true;
        _duplicateAndSelectLayers(layers->selectedLayersForEditing());
    }
    context.shouldCopyLayersDuringCurrentOperation = false;

    // Read after the duplication, which selects the copies; the originals then stay where they
    // are.
    LayerList moved = layers->selectedLayersForEditingWithLinked();
    ZVSelectionController* selection = this->selection();
    const bool hasContent = selection && selection->hasSelectionContent();
    std::shared_ptr<IMSelectionLayer> selectionLayer;
    if (selection && selection->hasSelection() && !hasContent)
        selectionLayer = selection->selectionLayer();
    // A selection without floating content travels with the layers through a layer of its own. Its
    // origin is recorded only once, before it first moves, since later steps would record an
    // already moved place.
    if (selectionLayer) {
        moved.push_back(selectionLayer);
        if (!context.layerOriginalLocations.contains(selectionLayer->uniqueID()))
            context.layerOriginalLocations.insert(selectionLayer->uniqueID(), valueOfPoint(selectionLayer->layerOrigin()));
        context.registerSelectionMoveUndo = true;
    }

    // A layer with no recorded origin falls back to its present one.
    const auto startOrigin = [&](const LayerPointer& layer) {
        const QVariant value = context.layerOriginalLocations.value(layer->uniqueID());
        return value.isValid() ? pointValue(value) : layer->layerOrigin();
    };

    const bool shift = modifiers & ZVModifiers::shift;
    platform::Point snap;
    if (shift) {
        const platform::Point constrained = constrainedDelta(dx, dy);
        dx = constrained.x;
        dy = constrained.y;
    } else if (!moved.empty()) {
        platform::Rect union_;
        for (const LayerPointer& layer : moved) {
            const platform::Point origin = startOrigin(layer);
            const platform::Size size = layer->layerSize();
            // The pointer's y runs up and the layers' y runs down, so dy is subtracted: dragging
            // up by 20 takes an origin at y = 100 to 80.
            platform::Rect snapRect{origin.x + dx, origin.y - dy, size.width, size.height};
            if (const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(layer.get()); bitmap && bitmap->isTextLayer()) {
                const platform::Rect rasterized = bitmap->TT_rasterizedRect();
                // With this value in origin.x the rasterized rectangle is not used, and the
                // layer's own rectangle, inset by the draw offset, takes its place.
                if (rasterized.origin.x != 9223372036854775808.0) {
                    snapRect = {origin.x + dx + rasterized.origin.x, origin.y - dy + rasterized.origin.y,
                                rasterized.size.width, rasterized.size.height};
                } else {
                    const platform::Point offset = bitmap->TT_getDrawOffsetPoint();
                    snapRect = platform::insetRect(snapRect, offset.x, offset.y);
                }
            }
            // The first rectangle replaces the empty one instead of being joined to it, which
            // keeps (0, 0) out of the bounds.
            union_ = platform::isEmptyRect(union_) ? snapRect : platform::unionRect(union_, snapRect);
        }
        // The layers snap as one block. If the union's left edge at 103 snaps to 100, every layer
        // shifts by −3 and their spacing is kept.
        const platform::Rect snapped = view.snappedRect(union_, &moved, true, !hasContent);
        snap = {snapped.origin.x - union_.origin.x, snapped.origin.y - union_.origin.y};
    }

    const bool redisplaySelection = selection && (hasContent || selectionLayer);
    // Asked for here at the old place and again after the move at the new one.
    if (redisplaySelection)
        selection->setNeedsDisplaySelection();
    platform::Rect damage;
    const auto addDamage = [&damage](const platform::Rect& rect) {
        if (!platform::isEmptyRect(rect))
            damage = platform::isEmptyRect(damage) ? rect : platform::unionRect(damage, rect);
    };
    for (const LayerPointer& layer : moved) {
        const platform::Point origin = startOrigin(layer);
        // The rectangle is added before and after the move, so the area the layer leaves is
        // redrawn along with the one it enters.
        addDamage(layer->layerRect());
        layer->setLayerOrigin({origin.x + dx + snap.x, origin.y - dy + snap.y});
        addDamage(layer->layerRect());
    }
    if (selectionLayer) {
        // The layer's new origin is carried over to the selection mask, whose offset the undo
        // reads at release.
        selection->setMaskOffsetToSelectionLayer(*selectionLayer);
        selection->setNeedsDisplaySelection();
    } else if (redisplaySelection) {
        selection->setNeedsDisplaySelection();
    }
    redrawDamage(damage);
}

// Duplicating.

LayerList ZVMoveTool::_duplicateAndSelectLayers(const LayerList& layers)
{
    IMMagickWand* model = magickWand();
    ZVLayersController* palette = layersController();
    if (!model || !palette)
        return {};
    // Saved before anything is copied or inserted, because this is the state the undo goes back
    // to.
    const std::shared_ptr<ZVLayerUndoHolder> holder =
        ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(model->rootLayer());
    // Runs parallel to formerNames: each push to one needs a push to the other, since the renaming
    // below pairs them by index.
    LayerList result;
    // Each copy is named after the layer it copies.
    std::vector<QString> formerNames;
    for (const LayerPointer& layer : layers) {
        if (layer->isSelectionMoveLayer()) {
            ZVSelectionController* selection = this->selection();
            if (!selection)
                break;
            // The carrier and the copy are both taken while the content still floats, before the
            // move is ended below.
            const std::shared_ptr<IMBitmapLayer> carrier = selection->_layerWithSelectionContentLayerAttached();
            const auto content = std::static_pointer_cast<IMSelectionMoveLayer>(layer);
            auto copy = std::dynamic_pointer_cast<IMSelectionMoveLayer>(content->copy());
            if (copy && content->layerMask())
                copy->setLayerMask(std::dynamic_pointer_cast<IMBitmapLayerMask>(content->layerMask()->copy()));
            // The moved content is set down where it is; its copy floats on.
            selection->endSelectionContentMoveWithCompositing(true, true);
            if (copy && carrier && selection->_createSelectionContentWithSelectionMoveLayer(copy, carrier, false)) {
                result.push_back(copy);
                formerNames.push_back(QString());
            }
            // Floating content ends the loop, whether or not its copy could be attached; layers
            // after it are not duplicated.
            break;
        }
        // A layer without a parent has no list to insert a copy into, so it is passed over and
        // gets no entry in result.
        const std::shared_ptr<IMGroupLayer> parent = layer->parentLayer();
        if (!parent)
            continue;
        const LayerPointer copy = layer->copy();
        result.push_back(copy);
        formerNames.push_back(layer->name());
        const auto* group = dynamic_cast<const IMGroupLayer*>(layer.get());
        const auto* groupCopy = dynamic_cast<const IMGroupLayer*>(copy.get());
        // The sublayers of a copied group were copied with it and need names too. Both flat lists
        // are taken to run in the same order, and a copy with no counterpart falls back on its own
        // name.
        if (group && groupCopy) {
            const LayerList sources = group->flatListOfSublayers();
            const LayerList copies = groupCopy->flatListOfSublayers();
            for (std::size_t i = 0; i < copies.size(); ++i) {
                result.push_back(copies[i]);
                formerNames.push_back(i < sources.size() ? sources[i]->name() : copies[i]->name());
            }
        }
        const auto& siblings = parent->sublayers();
        const auto at = std::find(siblings.begin(), siblings.end(), layer);
        // The copy is inserted at the original's index: with A, B, C, copying B asks for index 1.
        // A layer missing from its parent's list gives the end of the list.
        const std::size_t index = std::min<std::size_t>(std::size_t(at - siblings.begin()), siblings.size());
        parent->insertSublayer(copy, index);
    }
    // Taken after all insertions, so the copies are in the list against which the new names are
    // made unique.
    const LayerList list = model->layersList();
    for (std::size_t i = 0; i < result.size(); ++i)
        if (!result[i]->isSelectionMoveLayer())
            result[i]->setName(ZVLayersController::uniqueLayerCopyNameWithList(list, formerNames[i]));

    palette->reloadTable();
    // The sublayers of a copied group come along with it.
    LayerList selected;
    for (const LayerPointer& layer : result)
        if (!layer->isSelectionMoveLayer() && !contains(result, layer->parentLayer().get()))
            selected.push_back(layer);
    if (!selected.empty())
        palette->selectLayers(selected);
    // The drag that asked for the copies goes on with them, so their origins replace those of the
    // originals.
    _rebuildPointsWithLayers(palette->selectedLayersForEditingWithLinked());

    if (!result.empty() && holder) {
        const bool groups = ZVLayersController::areAllLayersInArrayGroupLayers(result);
        const bool one = result.size() == 1;
        const QString name = groups ? (one ? ZVLocalizedString("Duplicate Group") : ZVLocalizedString("Duplicate Groups"))
                                    : (one ? ZVLocalizedString("Duplicate Layer") : ZVLocalizedString("Duplicate Layers"));
        model->registerDefaultUndoWithActionNameUndoHolder(name, holder, true);
        if (platform::UndoManager* undo = undoManager())
            undo->setActionName(name);
    }
    return result;
}

// Mouse up.

void ZVMoveTool::mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
        labels->hideLabelAfterDelay(0, true);
    auto* document = dynamic_cast<ZVDocument*>(view.windowController() ? view.windowController()->document() : nullptr);
    if (ZVDocumentSlices* slices = document ? document->slicesController() : nullptr)
        slices->previewDidEndRealTimeOperation();
    ZVSelectionController* selection = this->selection();
    if (selection)
        selection->dissolveSelectionBack();
    // The transform controls come back once the layers lie still.
    if (needToShowTransformControls())
        if (auto* chain = dynamic_cast<ZVViewInterfaceController*>(view.viewInterfaceController()))
            if (QWidget* overlay = chain->interfaceOverlayContentView())
                overlay->update();
    // Stopped before the branches below, so each kind of press ends without a running timer.
    disableThumbnailUpdates();
    if (m_actionType == MoveGuide) {
        guidesMouseUpAt(point, modifiers, event, view);
        m_actionType = MoveLayers;
        return;
    }
    // Still MakeSelectionContent here means that no content was made, as after a plain click
    // inside the selection, so there is no move to register.
    if (m_actionType != MoveLayers)
        return;

    const platform::Size image = view.baseSize();
    // Worked out before the move is registered, since registering can remove the selection.
    const bool offCanvas = selection && selection->hasSelection()
                           && !platform::intersectsRect(selection->selectionRectInViewCoordinates(),
                                                        {0, 0, image.width, image.height});
    _registerUndoIfNeededForCurrentMoveLayersAction();
    if (!offCanvas)
        return;
    // The selection model removes a selection moved off the canvas as it
    // registers the move, with its own puff; else it goes here.
    const bool stillSelected = selection->hasSelection();
    _registerUndoForCurrentMoveLayersActionByForce(true);
    selection->deselectAndRegisterUndo(true);
    // Replaces the layer move's name, which the forced registration has just set.
    if (platform::UndoManager* undo = undoManager())
        undo->setActionName(ZVLocalizedString("Move Selection"));
    if (stillSelected)
        ZVDisappearingItemAnimation::showAtScreenPoint(event.screenLocation.toPoint());
}

// The move's undo.

QString ZVMoveTool::groupingKeyForActionName(const QString& name) const
{
    // QVariantMap iterates in key order, so the same layers give the same string whatever order
    // they were selected in; another action name or another set of layers gives a different one.
    QString key = name;
    for (auto it = g_moveLayersActionContext.layerOriginalLocations.keyBegin();
         it != g_moveLayersActionContext.layerOriginalLocations.keyEnd(); ++it)
        key += *it;
    return key;
}

// Registers the return to the recorded origins and merges repeated moves of the same layers.
// Without force, a key equal to that of the last undo group adds no new step, only a change count.
// Three merged nudges from x = 50 to 53 are thus undone at once, back to 50. With force the step
// is registered even on a match.
void ZVMoveTool::_registerUndoForCurrentMoveLayersActionByForce(bool force)
{
    MoveLayersActionContext& context = g_moveLayersActionContext;
    ZVSelectionController* selection = this->selection();
    if (context.registerSelectionMoveUndo && selection && selection->hasSelection()) {
        // The drag has already moved the mask. It is put back and then shifted by the full
        // difference, so that the shift starts at the press: from (5, 5) to (25, 15) it is (20,
        // 10).
        const platform::Point current = selection->maskOffset();
        const platform::Point start = context.mouseDownSelectionMaskOffset;
        selection->setMaskOffset(start);
        selection->shiftSelectionMaskByOffset({current.x - start.x, current.y - start.y}, true);
    }
    // Floating content takes one entry off the count: with it, two entries read as one layer and
    // three as two.
    qsizetype count = context.layerOriginalLocations.size();
    if (selection && selection->hasSelectionContent())
        --count;
    QString name;
    if (context.didCopyLayersDuringCurrentOperation)
        name = count > 1 ? ZVLocalizedString("Duplicate and Move Layers") : ZVLocalizedString("Duplicate and Move Layer");
    else
        name = count >= 2 ? ZVLocalizedString("Move Layers") : ZVLocalizedString("Move Layer");
    const QString key = groupingKeyForActionName(name);

    platform::UndoManager* undo = undoManager();
    auto* zvUndo = dynamic_cast<ZVUndoManager*>(undo);
    if (zvUndo) {
        const ZVUndoGroup::Pointer last = zvUndo->_privateLastUndoGroup();
        const QString* lastKey = last ? std::any_cast<QString>(&last->representedObject()) : nullptr;
        if (lastKey && *lastKey == key) {
            ZVViewWindowController* controller = toolsController() ? toolsController()->currentWindowController() : nullptr;
            if (ZVDocumentUndo* document = controller ? controller->document() : nullptr)
                document->zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeTableEdit);
            if (!force)
                return;
        }
    }
    if (!undo)
        return;
    IMMagickWand* model = magickWand();
    // A copy, because the context is shared and the next press or nudge clears its map.
    const QVariantMap points = context.layerOriginalLocations;
    undo->registerUndoWithTarget(this, [this, model, points, name] { _undoMoveWithInfoArray(model, points, name); });
    undo->setActionName(name);
    // Marks the group so that the next move can recognise it. A key already present is kept, and a
    // forced registration sets none.
    if (!force && zvUndo) {
        const ZVUndoGroup::Pointer current = zvUndo->_privateCurrentUndoGroup();
        if (current && !current->representedObject().has_value())
            current->setRepresentedObject(key);
    }
}

// Serves both directions: it swaps the stored origins with the present ones and registers itself
// with the latter. Layers whose ID is no longer found are skipped and drop out of the map handed
// on.
void ZVMoveTool::_undoMoveWithInfoArray(IMMagickWand* model, const QVariantMap& points, const QString& actionName)
{
    if (!model)
        return;
    QVariantMap redo;
    LayerList found;
    for (auto it = points.begin(); it != points.end(); ++it) {
        const LayerPointer layer = model->layerWithID(it.key());
        if (!layer)
            continue;
        // Read before the line below overwrites it; this is the place the opposite step returns
        // to.
        redo.insert(it.key(), valueOfPoint(layer->layerOrigin()));
        layer->setLayerOrigin(pointValue(it.value()));
        layer->setDirty(true);
        found.push_back(layer);
    }
    if (platform::UndoManager* undo = undoManager()) {
        undo->registerUndoWithTarget(this, [this, model, redo, actionName] { _undoMoveWithInfoArray(model, redo, actionName); });
        undo->setActionName(actionName);
    }
    if (ZVLayersController* layers = layersController())
        layers->updateThumbnailOfLayersIfExists(&found);
    ZVViewWindowController* controller = toolsController() ? toolsController()->currentWindowController() : nullptr;
    ZVTransformController::updateMoveToolTransformControlsOperationIfNeededForDocument(
        controller ? dynamic_cast<ZVDocument*>(controller->document()) : nullptr);
    imageChanged();
}

// Nudges.

void ZVMoveTool::keyDownAtPoint(platform::Point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    const double distance = modifiers & ZVModifiers::shift ? 10 : 1;
    double dx = 0;
    double dy = 0;
    // Left, right, down and up arrows. Here dy already runs down like the layers' y, so it is
    // added below, where a drag subtracts it. Other keys leave without touching the context.
    switch (event.keyCode) {
    case 123: dx = -distance; break;
    case 124: dx = distance; break;
    case 125: dy = distance; break;
    case 126: dy = -distance; break;
    default: return;
    }
    MoveLayersActionContext& context = g_moveLayersActionContext;
    // A nudge has no press to reset these, and values left by an earlier drag would give it the
    // wrong undo name or register a selection move.
    context.didCopyLayersDuringCurrentOperation = false;
    context.registerSelectionMoveUndo = false;
    ZVLayersController* layers = layersController();
    ZVSelectionController* selection = this->selection();
    if (!layers)
        return;
    const bool option = modifiers & ZVModifiers::option;
    const LayerList selected = layers->selectedLayersForEditing();
    // The first nudge inside a selection lifts the content out; from then on hasSelectionContent
    // is true and further nudges move that same content.
    if (selected.size() == 1 && selection && !selection->hasSelectionContent() && selection->hasSelection()
        && _isLayerValidCandidateForSelectionContentMove(selected.front())) {
        context.shouldCopyLayersDuringCurrentOperation = option;
        _createSelectionContentLayerWithCurrentSettings();
    } else if (option) {
        // Done before the moved layers are read, so that the copies are nudged and the originals
        // stay.
        context.didCopyLayersDuringCurrentOperation = true;
        _duplicateAndSelectLayers(selected);
    }
    const LayerList moved = layers->selectedLayersForEditingWithLinked();
    if (moved.empty())
        return;
    // Recorded and registered before the loop changes any origin, so the undo holds the places
    // from before this nudge.
    _rebuildPointsWithLayers(moved);
    _registerUndoIfNeededForCurrentMoveLayersAction();
    platform::Rect damage;
    for (const LayerPointer& layer : moved) {
        const platform::Point origin = pointValue(context.layerOriginalLocations.value(layer->uniqueID()));
        damage = platform::isEmptyRect(damage) ? layer->layerRect() : platform::unionRect(damage, layer->layerRect());
        layer->setLayerOrigin({origin.x + dx, origin.y + dy});
        damage = platform::unionRect(damage, layer->layerRect());
    }
    redrawDamage(damage);
    (void)view;
}

// Scrolling and modifier changes during a press.

bool ZVMoveTool::wantsToOverrideScrollEvent(const ZVViewEvent& event, ZVView& view)
{
    // During a press the tool claims all scroll events, so that scrolledWithPoint can move the
    // layers along.
    return view.mouseDownSentToTool() || ZVTool::wantsToOverrideScrollEvent(event, view);
}

void ZVMoveTool::scrolledWithPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    ZVTool::scrolledWithPoint(point, modifiers, event, view);
    if (!view.mouseDownSentToTool())
        return;
    // The canvas scrolls as it would without the tool, then the layers
    // follow the pointer to its new place over the image.
    if (ZVViewClipView* clip = view.clipView())
        clip->scrollWheel(event);
    dragStepAtCurrentPointer(modifiers, view);
}

// Scrolling and modifier changes bring no mouse movement, so a drag event is made up from the
// cursor's present place and sent through mouseDraggedTo. Since a drag step measures from the
// press, repeating one at the same place adds no distance.
void ZVMoveTool::dragStepAtCurrentPointer(quint32 modifiers, ZVView& view)
{
    ZVViewEvent drag;
    drag.type = ZVViewEvent::Type::LeftMouseDragged;
    drag.screenLocation = QCursor::pos();
    drag.locationInView = view.viewPointFromWidgetPoint(view.mapFromGlobal(drag.screenLocation));
    drag.modifierFlags = modifiers;
    drag.pressure = 1;
    mouseDraggedTo(drag.locationInView, modifiers, drag, view);
}

// Runs a drag step during a press, so that holding or releasing Shift limits or frees the move at
// once, without waiting for the pointer to move. The Command inversion is updated with or without
// a press.
void ZVMoveTool::modifierChanged(const ZVViewEvent& event, ZVView& view)
{
    if (view.mouseDownSentToTool()) {
        dragStepAtCurrentPointer(event.modifierFlags, view);
        view.update();
        view.updateCursor();
    }
    applyCommandInversion(event.modifierFlags);
}
