// The transform's two levels of undo: the steps made inside a running
// transform, on its own manager, and the one document step of a committed
// transform, whose handler also serves cancel and reset.

#include "transform/ZVTransformController.h"

#include "transform/ZVTransformOperationFree.h"
#include "transform/ZVTransformUndoManager.h"

#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "model/ZVSelectionUndoHolder.h"
#include "platform/LocalizedString.h"
#include "tools/ZVSelectionController.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

namespace {

// Gives null both for a missing model and for a selection controller of another class, so callers
// test one pointer instead of two.
ZVSelectionController* selectionOf(IMMagickWand* model)
{
    return model ? dynamic_cast<ZVSelectionController*>(model->selectionController()) : nullptr;
}

QRectF rectIn(const QVariantMap& info, const QString& key) { return info.value(key).toRectF(); }

} // namespace

platform::UndoManager* ZVTransformController::transformUndoManager()
{
    // Made on first request and owned by this controller. Because it is created here and nowhere
    // else in this code, registerStep can cast the base pointer back to ZVTransformUndoManager
    // statically.
    if (!m_undoManager)
        m_undoManager = std::make_unique<ZVTransformUndoManager>();
    return m_undoManager.get();
}

ZVSelectionHolderPointer ZVTransformController::selectionHolder() const
{
    ZVSelectionController* selection = selectionOf(magickWand());
    return selection ? ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection) : nullptr;
}

QVariant ZVTransformController::layersGroupHolder() const
{
    // Keeps just the bitmap layers and leaves out the selection layer. With none left the result
    // is an invalid QVariant, which callers test with isValid() before storing it as a step's
    // pixels.
    ZVLayerList layers;
    for (const IMBaseLayer::Pointer& layer : m_layersToTransform)
        if (layer->isBitmapLayer() && !layer->isSelectionLayer())
            layers.push_back(layer);
    if (layers.empty())
        return {};
    const ZVLayerUndoHolderGroup::Pointer group = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(layers);
    return group ? QVariant::fromValue(group) : QVariant();
}

platform::UndoManager* ZVTransformController::documentUndoManager() const
{
    // In quick-mask mode the committed transform is a step of the mask's history.
    IMMagickWand* model = magickWand();
    // Both conditions must hold: quick-mask mode without a manager of its own falls through to the
    // document's manager. Null comes back only when there is no document or it has no manager.
    if (model && model->isQuickMaskMode() && model->quickMaskUndoManager())
        return model->quickMaskUndoManager();
    ZVDocument* document = zvDocument();
    return document ? document->_realUndoManager() : nullptr;
}

// Steps inside the transform.

void ZVTransformController::registerUndoWithActionName(const QString& actionName, bool changingLayers)
{
    if (m_activeOperation)
        registerUndoForOperation(*m_activeOperation, actionName, changingLayers);
}

// Builds the snapshot that _transformUndoRedo replays. With `current` false it takes the control
// points and angle the operation keeps for undo, the state before the change; with `current` true
// it takes the live ones, which is what the inverse of a running step needs.
QVariantMap ZVTransformController::stepRecordFor(ZVTransformOperation& operation, const QString& actionName,
                                                 bool changingLayers, bool current)
{
    QVariantMap record{
        {StepActionNameKey, actionName.isNull() ? QString(QLatin1String("")) : actionName},
        {StepOperationIDKey, operation.operationID()},
        {StepControlPointsKey,
         current ? operation.controlPointsRepresentation() : operation.undoControlPointsRepresentation()},
        {StepLayersChangedKey, changingLayers},
        {StepTypeTagKey, m_currentTransformType},
        {StepKeepAspectRatioKey, m_keepAspectRatio},
    };
    // The rectangles come from the active operation, not from the `operation` argument, and the
    // two can differ. A missing selection rectangle is left out of the record and reads back as an
    // empty QRectF.
    if (m_activeOperation) {
        const QVariantMap& info = m_activeOperation->transformInfo();
        record.insert(StepOriginalRectKey, info.value(ZVTransformOperation::OriginalBoundingRectKey));
        if (info.contains(ZVTransformOperation::SelectionOriginalRectKey))
            record.insert(StepSelectionOriginalRectKey, info.value(ZVTransformOperation::SelectionOriginalRectKey));
    }
    // Other operations get no angle entry, and the replay checks for the key before it touches an
    // angle.
    if (const auto* free = dynamic_cast<const ZVTransformOperationFree*>(&operation))
        record.insert(StepRotationAngleKey, float(current ? free->rotateAngle() : free->rotationAngleForUndo()));
    // The group captures the layers as they are at this call, so this must run before their pixels
    // are changed or restored. An invalid group is left out, and the replay then skips the
    // restore.
    if (changingLayers)
        if (const QVariant group = layersGroupHolder(); group.isValid())
            record.insert(StepLayersUndoGroupKey, group);
    return record;
}

void ZVTransformController::registerStep(const QVariantMap& record, const QString& actionName)
{
    // The manager drops registrations by default; they are accepted only between the two flag
    // calls here, so steps enter its history solely through this method. The action name is set
    // inside that window too.
    ZVTransformUndoManager* manager = static_cast<ZVTransformUndoManager*>(transformUndoManager());
    manager->setIsIgnoringUndoRedoRegistration(false);
    // Capturing `this` directly is possible because the controller owns this manager. The record
    // is copied into the closure, so later edits to the caller's map do not reach the step.
    manager->registerUndoWithTarget(this, [this, record] { _transformUndoRedo(record); });
    manager->setActionName(actionName);
    manager->setIsIgnoringUndoRedoRegistration(true);
}

void ZVTransformController::registerUndoForOperation(ZVTransformOperation& operation, const QString& actionName,
                                                     bool changingLayers)
{
    QVariantMap record = stepRecordFor(operation, actionName, changingLayers, false);
    // A restore hands the saved pixels back, so the master record keeps a snapshot of its own.
    if (changingLayers && !m_master.contains(LayersGroupHolderKey))
        if (const QVariant group = layersGroupHolder(); group.isValid())
            m_master.insert(LayersGroupHolderKey, group);
    // Taken from the operation passed in, so a step registered for an outgoing operation carries
    // that operation's original selection state.
    const QVariant selection = operation.transformInfo().value(ZVTransformOperation::SelectionOriginalStateHolderKey);
    if (selection.isValid())
        record.insert(StepSelectionOriginalStateKey, selection);
    registerStep(record, actionName);
}

// Replays one step and registers its opposite. The order matters: inverse first, then pixels, then
// the operation itself, then its points, rectangles and angle, and the display last, since each
// stage works on what the one before has put in place.
void ZVTransformController::_transformUndoRedo(const QVariantMap& record)
{
    // With no active operation there is nothing to apply the step to, so it ends without
    // registering an inverse.
    if (!m_activeOperation)
        return;
    const bool layersChanged = record.value(StepLayersChangedKey).toBool();
    const bool sameOperation = m_activeOperation->operationID() == record.value(StepOperationIDKey).toString();
    const QString actionName = record.value(StepActionNameKey).toString();

    // Must be taken before anything below is restored. If the operation stands at points B and the
    // record holds A, the inverse stores B; running it later brings B back and in turn stores A.
    QVariantMap inverse = stepRecordFor(*m_activeOperation, actionName, layersChanged, true);
    const QVariant selection =
        m_activeOperation->transformInfo().value(ZVTransformOperation::SelectionOriginalStateHolderKey);
    // The selection state is read only in the branch that swaps operations, so an inverse within
    // the same operation does without it.
    if (!sameOperation && selection.isValid())
        inverse.insert(StepSelectionOriginalStateKey, selection);
    registerStep(inverse, actionName);

    // The saved pixels go back before the layers are handed to initLayersTransformInfoWithLayers
    // further down.
    if (layersChanged)
        if (const auto group = record.value(StepLayersUndoGroupKey).value<ZVLayerUndoHolderGroup::Pointer>())
            group->restoreState();
    if (!sameOperation) {
        // Across a change of type: the operation of the step comes back.
        detachLayerEditors();
        // Bringing back the original selection is followed by clearing the selection layer and
        // refreshing its list entry, so neither keeps showing the state of the outgoing operation.
        if (const auto holder = record.value(StepSelectionOriginalStateKey).value<ZVSelectionHolderPointer>()) {
            holder->restoreState();
            if (ZVSelectionController* selectionController = selectionOf(magickWand()))
                selectionController->_clearSelectionLayer();
            refreshSelectionLayerInList();
        }
        // Read from the outgoing operation, so it has to be computed before m_activeOperation is
        // replaced. It only seeds the new operation; the record's own rectangle takes over below.
        const platform::Rect box = m_activeOperation->flippedRect(platform::Rect::fromQRectF(
            rectIn(m_activeOperation->transformInfo(), ZVTransformOperation::OriginalBoundingRectKey)));
        std::shared_ptr<ZVTransformOperation> operation =
            _newTransformOperationOfType(record.value(StepTypeTagKey).toLongLong(), m_view, box);
        // If no operation could be made, the outgoing one stays, which keeps m_activeOperation
        // non-null for the lines that follow.
        if (operation) {
            m_activeOperation = operation;
            if (ZVViewInterfaceController* chain = interfaceController())
                chain->addDelegate(operation, OperationPriority, OperationName);
        }
    }
    // From here on the steps are the same whether the operation was swapped or kept: the record's
    // points, type and rectangles are loaded into whichever one is active now.
    m_activeOperation->initControlPointsWithRepresentation(record.value(StepControlPointsKey).toMap());
    setCurrentTransformType(record.value(StepTypeTagKey).toLongLong());
    const QRectF box = rectIn(record, StepOriginalRectKey);
    m_activeOperation->transformInfo().insert(ZVTransformOperation::OriginalBoundingRectKey, box);
    m_activeOperation->initLayersTransformInfoWithLayers(m_layersToTransform, platform::Rect::fromQRectF(box), true,
                                                         false,
                                                         platform::Rect::fromQRectF(rectIn(record, StepSelectionOriginalRectKey)));
    setFreeTransform_keepAspectRatio(record.value(StepKeepAspectRatioKey).toBool(), true);
    if (auto* free = dynamic_cast<ZVTransformOperationFree*>(m_activeOperation.get());
        free && record.contains(StepRotationAngleKey)) {
        // Sets the live angle and the one kept for undo together. After a replay to 30 both are
        // 30, so the next step registered with `current` false starts from 30 and not from the
        // angle just undone.
        free->setRotateAngle(record.value(StepRotationAngleKey).toDouble());
        free->setRotationAngleForUndo(free->rotateAngle());
    }
    displayOverlay();
    updateActiveOperationTransformWithInfo({});
    _showInterfacePaletteForType(m_activeOperation->typeTag());
}


// The document step.

void ZVTransformController::_registerTransformUndoToZVDocumentOnlyIfNoOperation(bool onlyIfNoOperation)
{
    // With the flag set, a running operation holds the document step back; without it the step is
    // registered regardless.
    if (onlyIfNoOperation && m_activeOperation)
        return;
    platform::UndoManager* manager = documentUndoManager();
    if (!manager)
        return;
    // The master's own name is used if it has one and is not flagged as non-unique; a missing flag
    // counts as unique. In the other cases the step gets the general localized name.
    QString name = m_master.value(ActionNameNameKey).toString();
    if (!m_master.contains(ActionNameNameKey)
        || (m_master.contains(ActionNameIsUniqueKey) && !m_master.value(ActionNameIsUniqueKey).toBool()))
        name = ZVLocalizedString("Transform");
    // A copy, so the resolved name and the removed flag affect the step but not the master record.
    // The flag has done its work once the name is chosen.
    QVariantMap record = m_master;
    record.insert(ActionNameNameKey, name);
    record.remove(ActionNameIsUniqueKey);
    // One snapshot serves the step and the master record: nothing is saved twice.
    if (!record.contains(LayersGroupHolderKey)) {
        // The entry is stored even when the group is invalid. Later checks then find the key and
        // do not try again, and the handler reads a null group and skips the restore.
        const QVariant group = layersGroupHolder();
        record.insert(LayersGroupHolderKey, group);
        m_master.insert(LayersGroupHolderKey, group);
    }
    // The document's history outlives the window's controller.
    const Self self = m_self;
    manager->registerUndoWithTarget(this, [self, record] {
        if (ZVTransformController* controller = *self)
            controller->masterTransformUndoRedoWithInfo(record);
    });
    manager->setActionName(name);
}

// Applies a whole document-level record and, unless told otherwise, first registers its opposite
// from the present state. Entries are optional, so a record restores only the parts it names:
// selection, rasterizing, layers, guides.
void ZVTransformController::masterTransformUndoRedoWithInfo(const QVariantMap& record)
{
    ZVDocument* document = zvDocument();
    ZVSelectionController* selection = selectionOf(magickWand());
    const auto group = record.value(LayersGroupHolderKey).value<ZVLayerUndoHolderGroup::Pointer>();
    const QVariantMap rasterize = record.value(TLRasterizeInfoKey).toMap();
    const QString name = record.value(ActionNameNameKey).toString();

    if (!record.value(IgnoreRedoRegisterKey).toBool()) {
        QVariantMap inverse{{ActionNameNameKey, name}};
        if (selection)
            inverse.insert(SelectionHolderKey, QVariant::fromValue(ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection)));
        // The opposite snapshot covers the layers in the record's group, not m_layersToTransform,
        // which may hold other layers by the time the step runs.
        if (group)
            inverse.insert(LayersGroupHolderKey,
                           QVariant::fromValue(ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(group->layers())));
        if (document && document->hasGuides())
            inverse.insert(GuidesInfoKey, document->guides());
        // The direction flag is flipped: a record with true unrasterizes and leaves an inverse
        // with false, which rasterizes again and leaves true. Origins are read now, before either
        // call can move a layer.
        if (!rasterize.isEmpty()) {
            QVariantList layers;
            for (const QVariant& entry : rasterize.value(TLRasterizeLayersInfoKey).toList()) {
                const auto layer = entry.toMap().value(TLRasterizeLayerKey).value<IMBaseLayer::Pointer>();
                if (layer)
                    layers.append(QVariantMap{{TLRasterizeLayerKey, QVariant::fromValue(layer)},
                                              {TLRasterizeOriginKey, layer->layerOrigin().toQPointF()}});
            }
            inverse.insert(TLRasterizeInfoKey,
                           QVariantMap{{TLRasterizeLayersInfoKey, layers},
                                       {TLRasterizeIsRasterizingKey, !rasterize.value(TLRasterizeIsRasterizingKey).toBool()}});
        }
        if (platform::UndoManager* manager = document ? document->undoManager() : nullptr) {
            const Self self = m_self;
            manager->registerUndoWithTarget(this, [self, inverse] {
                if (ZVTransformController* controller = *self)
                    controller->masterTransformUndoRedoWithInfo(inverse);
            });
            manager->setActionName(name);
        }
    }

    // The restore is bracketed by the will-change and changed calls so that the selection
    // controller sees it as one change.
    if (const auto holder = record.value(SelectionHolderKey).value<ZVSelectionHolderPointer>(); holder && selection) {
        selection->willChangeSelection();
        holder->restoreState();
        selection->selectionChanged();
    }
    if (!rasterize.isEmpty()) {
        const bool undoRasterizing = rasterize.value(TLRasterizeIsRasterizingKey).toBool();
        // Pending text editing is finished before layers are rasterized again; on the way back to
        // unrasterized layers this is not needed.
        if (!undoRasterizing)
            if (ZVDrawWindowController* window = windowController())
                window->finalizeTextOperationIfNeeded();
        for (const QVariant& entry : rasterize.value(TLRasterizeLayersInfoKey).toList()) {
            const QVariantMap info = entry.toMap();
            auto* layer = dynamic_cast<IMBitmapLayer*>(info.value(TLRasterizeLayerKey).value<IMBaseLayer::Pointer>().get());
            if (!layer)
                continue;
            if (undoRasterizing) {
                // The recorded origin is set after unrasterizing, so it has the last word on where
                // the layer sits. Rasterizing again sets no origin.
                layer->unrasterize();
                layer->setLayerOrigin(platform::Point::fromQPointF(info.value(TLRasterizeOriginKey).toPointF()));
            } else {
                layer->TT_rasterize();
            }
        }
        redisplayLayersOutline();
    }
    // Comes after the rasterizing step, so the saved state is put onto layers that are already of
    // the right kind.
    if (group)
        group->restoreState();
    if (record.contains(GuidesInfoKey) && document)
        document->setRulersValue(record.value(GuidesInfoKey), QStringLiteral("ZVGuidesArrayKey"));
    // The move tool's transform controls check their cursor once they exist.
    if (!record.value(IgnoreRedrawKey).toBool()) {
        if (ZVDrawWindowController* window = windowController())
            window->imageChanged(this);
        redisplayLayersOutline();
    }
}
