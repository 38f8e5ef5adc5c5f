// One transform from its beginning to its end: choosing the layers and the
// box, the rasterize sheet, making and installing the operation of a type,
// baking the changes into the layers, OK, cancel, reset and the cleanup;
// the panel, the action menu and the action tips.

#include "transform/ZVTransformController.h"

#include "transform/ZVTransformControlPanel.h"
#include "transform/ZVTransformOperationFlip.h"
#include "transform/ZVTransformOperationFree.h"
#include "transform/ZVTransformOperationPerspectiveGroup.h"
#include "transform/ZVTransformOperationRotate.h"
#include "transform/ZVTransformUndoManager.h"

#include "app/ZVApplication.h"
#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "layers_palette/ZVLayersController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandCommitFailure.h"
#include "model/IMSelectionLayer.h"
#include "model/ZVImageBuffer.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "render/ZVRenderer.h"
#include "tools/ZVSelectionController.h"
#include "window/ZVActionTipAnimator.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace {

// The three keys of the request map that transform_begin fills and _startTransformWithInfo reads.
// The box travels as a string and the map is captured by value in the sheet's callback, so a start
// put off by the rasterize sheet uses the box, type and count found at the beginning.
const QString kStartRectKey = QStringLiteral("_START_RECT_");
const QString kTypeTagKey = QStringLiteral("_TYPE_TAG_");
const QString kRealLayersCountKey = QStringLiteral("kTransformKey_RealLayersCount");

// A local static, so the table exists from the first call, whichever caller comes first. Only the
// five fixed kinds are built in; the four interactive ones are missing until install() has run,
// and until then _newTransformOperationOfType returns null for them.
std::map<qint64, ZVTransformController::OperationMaker>& operationMakers()
{
    static std::map<qint64, ZVTransformController::OperationMaker> makers{
        {ZVTransformOperation::kTypeRotate180, [] { return std::make_shared<ZVTransformOperationRotate180>(); }},
        {ZVTransformOperation::kTypeRotate90Right, [] { return std::make_shared<ZVTransformOperationRotate90Right>(); }},
        {ZVTransformOperation::kTypeRotate90Left, [] { return std::make_shared<ZVTransformOperationRotate90Left>(); }},
        {ZVTransformOperation::kTypeFlipHorizontal, [] { return std::make_shared<ZVTransformOperationFlipHorizontal>(); }},
        {ZVTransformOperation::kTypeFlipVertical, [] { return std::make_shared<ZVTransformOperationFlipVertical>(); }},
    };
    return makers;
}

// The commit grows a layer to take the whole area. A layer that cannot have
// pixels of that size is known, and the person told, before anything is
// written into any layer; the trial buffer goes at once.
bool canGrowToTake(const IMBaseLayer& layer, const platform::Rect& area)
{
    // Only a bitmap layer that holds pixels is put to the test. Other layers pass, as there is no
    // buffer of theirs to grow.
    const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(&layer);
    if (!bitmap || !bitmap->layerPixelsHolder())
        return true;
    const platform::Rect present = layer.layerRect();
    // A layer of 100 x 100 at the origin and an area of 100 x 100 at x = 50 give a union of 150 x
    // 100, and a buffer of that size is tried. If the layer already covers the area, the union
    // equals its present rect and nothing is allocated.
    const platform::Rect grown = platform::unionRect(platform::integralRect(area), present);
    if (grown == present || ZVImageBuffer::initWithSize(grown.size))
        return true;
    presentNotEnoughMemoryToCommit(layer);
    return false;
}

// Holds as long as the four interactive types are numbered without a gap from kTypeFree to
// kTypePerspective.
bool isInteractiveType(qint64 type) { return type >= ZVTransformOperation::kTypeFree && type <= ZVTransformOperation::kTypePerspective; }

// Null when there is no model or its selection controller is of another class, so callers test the
// result before each use.
ZVSelectionController* selectionOf(IMMagickWand* model)
{
    return model ? dynamic_cast<ZVSelectionController*>(model->selectionController()) : nullptr;
}

void beep()
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beep();
}

// The sign goes in after the lookup, so a translation has to keep the %C: "Rotate 180%C" becomes
// "Rotate 180°".
QString withDegreeSign(const char* english) { return ZVLocalizedString(english).replace(QStringLiteral("%C"), QString(QChar(176))); }

} // namespace

void ZVTransformController::registerOperationMaker(qint64 type, OperationMaker maker)
{
    // Registering a type again replaces its maker; the last one wins.
    operationMakers()[type] = std::move(maker);
}

// Ties this class to the window side through two hooks, one that builds a controller for a view
// and one that measures a list of layers, and adds the makers of the interactive kinds. It has to
// run before the first interactive transform.
void ZVTransformController::install()
{
    ZVWindowTransformController::maker() = [](ZVView* view) { return std::make_unique<ZVTransformController>(view); };
    registerOperationMaker(ZVTransformOperation::kTypeFree, [] { return std::make_shared<ZVTransformOperationFree>(); });
    registerOperationMaker(ZVTransformOperation::kTypeSkew, [] { return std::make_shared<ZVTransformOperationSkew>(); });
    registerOperationMaker(ZVTransformOperation::kTypeDistort,
                           [] { return std::make_shared<ZVTransformOperationDistort>(); });
    registerOperationMaker(ZVTransformOperation::kTypePerspective,
                           [] { return std::make_shared<ZVTransformOperationPerspective>(); });
    ZVWindowTransformController::boxTest() = [](const ZVLayerList& layers, bool requireNonSelectionLayer,
                                                bool includeTextLayers) {
        return boundingRectForLayers(&layers, requireNonSelectionLayer, includeTextLayers);
    };
}

// The layers and their box.

bool ZVTransformController::layersHasTextLayer(const ZVLayerList& layers)
{
    // Text that has been rasterized counts as pixels here, so after rasterizeAndStart the same
    // list no longer reports text.
    return std::any_of(layers.begin(), layers.end(), [](const IMBaseLayer::Pointer& layer) {
        const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(layer.get());
        return bitmap && bitmap->isTextLayer() && !bitmap->TT_isRasterized();
    });
}

bool ZVTransformController::layersHasSelectionLayer(const ZVLayerList& layers)
{
    return std::any_of(layers.begin(), layers.end(), [](const IMBaseLayer::Pointer& l) { return l->isSelectionLayer(); });
}

// Measures the given list, or with null the layers that the layers controller picks;
// includeTextLayers matters only in that second case. Measuring is not free of effects: it trims
// the bitmap layers it passes. A zero rect means there is nothing to transform.
platform::Rect ZVTransformController::boundingRectForLayers(const ZVLayerList* given, bool requireNonSelectionLayer,
                                                            bool includeTextLayers)
{
    const ZVLayerList list = given ? *given
                                   : ZVLayersController::sharedInstance().transform_layersToTransform(
                                         !includeTextLayers, false, false, false, true);
    // A list of selection layers alone gives a zero rect when requireNonSelectionLayer is set,
    // which transform_begin turns into a beep. It leaves the flag off when the selection itself is
    // to be transformed.
    const bool onlySelection = std::all_of(list.begin(), list.end(),
                                           [](const IMBaseLayer::Pointer& l) { return l->isSelectionLayer(); });
    if (list.empty() || (requireNonSelectionLayer && onlySelection))
        return platform::zeroRect;
    const bool hasSelectionLayer = layersHasSelectionLayer(list);
    platform::Rect selectionBox = platform::zeroRect;
    platform::Rect united = platform::zeroRect;
    for (const IMBaseLayer::Pointer& layer : list) {
        if (layer->isSelectionLayer()) {
            selectionBox = layer->layerRect();
            continue;
        }
        auto* bitmap = dynamic_cast<IMBitmapLayer*>(layer.get());
        if (!bitmap)
            continue;
        const bool text = bitmap->isTextLayer() && !bitmap->TT_isRasterized();
        // The trim comes before the empty test and the union, so both work on the trimmed layer.
        // Text that is still text is not trimmed and enters the union with TT_rasterizedLayerRect
        // instead of its layer rect.
        if (!text)
            bitmap->trimLayer();
        if (ZVLayersController::isLayerEmpty(*layer, !hasSelectionLayer))
            continue;
        united = platform::unionRect(united, text ? bitmap->TT_rasterizedLayerRect() : bitmap->layerRect());
    }
    // The selection decides the box when it has one: a 50 x 50 selection over a 400 x 300 layer
    // gives 50 x 50. The union of the layers is used only without a selection layer or when its
    // rect is zero.
    return hasSelectionLayer && selectionBox != platform::zeroRect ? selectionBox : united;
}

// Beginning.

void ZVTransformController::transform_begin(const ZVTransformOperation& sender, bool rasterizeTextLayers)
{
    transform_begin(sender.typeTag(), rasterizeTextLayers);
}

// Collects what the transform needs, in order: the layers, the selection for the undo record, the
// box and the guides. It then starts at once or, with text to rasterize, leaves the start to the
// end of the sheet. The caller therefore can't count on an installed operation when this returns.
void ZVTransformController::transform_begin(int tag, bool rasterizeTextLayers)
{
    IMMagickWand* model = magickWand();
    ZVSelectionController* selection = selectionOf(model);
    if (!model)
        return;
    if (selection)
        selection->willChangeSelection();

    int realLayersCount = 0;
    // Here the list is the selection layer alone, or empty without a selection, which ends at the
    // beep below. realLayersCount stays 0 in this branch, so _startTransformWithInfo won't drop
    // the very selection that is being transformed.
    if (tag == ZVTransformOperation::kTypeSelectionOnly) {
        m_layersToTransform.clear();
        if (selection && selection->hasSelection())
            if (auto layer = selection->selectionLayer())
                m_layersToTransform.push_back(layer);
    } else {
        m_layersToTransform = ZVLayersController::sharedInstance().transform_layersToTransform(
            !rasterizeTextLayers, false, false, false, true, &realLayersCount);
    }
    // m_master is the record of the state at the beginning. Cancel, reset and a failed bake all
    // hand a copy of it to masterTransformUndoRedoWithInfo, so the selection goes in before
    // anything can change it.
    m_master.insert(SelectionHolderKey, QVariant::fromValue(selectionHolder()));

    const platform::Rect box = boundingRectForLayers(&m_layersToTransform, tag != ZVTransformOperation::kTypeSelectionOnly,
                                                     rasterizeTextLayers);
    if (platform::isEmptyRect(box)) {
        // Nothing to transform leaves no trace.
        beep();
        m_layersToTransform.clear();
        m_master.clear();
        return;
    }
    // _performCleanup lifts this again for the layers in the list. It is set only after the empty
    // box has been ruled out, since that return does not go through the cleanup.
    for (const IMBaseLayer::Pointer& layer : m_layersToTransform)
        layer->setAutoFaultingDisabled(true);
    if (ZVDocument* document = zvDocument(); document && document->hasGuides())
        m_master.insert(GuidesInfoKey, document->guides());

    // From here on a transform of the selection alone is a free transform; only the list of layers
    // still tells the two apart.
    const int type = tag == ZVTransformOperation::kTypeSelectionOnly ? ZVTransformOperation::kTypeFree : tag;
    const QVariantMap request{{kStartRectKey, stringFromRect(box)}, {kTypeTagKey, type},
                              {kRealLayersCountKey, realLayersCount}};
    // The question is put only if the caller asked for rasterizing and the list really holds live
    // text. In the other cases the transform starts without a sheet.
    if (!rasterizeTextLayers || !layersHasTextLayer(m_layersToTransform)) {
        _startTransformWithInfo(request);
        return;
    }

    // The sheet keeps the request until it ends.
    ZVDrawWindowController* window = windowController();
    auto* sheet = new QDialog(window ? window->window() : nullptr);
    sheet->setObjectName(QStringLiteral("rasterizeTypeLayers_window"));
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(new QLabel(ZVLocalizedString("The text layers must be rasterized before they can be transformed. "
                                                   "Rasterize them?"),
                                 sheet));
    auto* buttons = new QDialogButtonBox(sheet);
    QPushButton* rasterize = buttons->addButton(ZVLocalizedString("Rasterize"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(ZVLocalizedString("Cancel"), QDialogButtonBox::RejectRole);
    // The tag is the code the sheet ends with: 1 rasterizes, 0 cancels. Qt's own Rejected is 0 as
    // well, so dismissing the dialog with Escape under exec() counts as Cancel.
    rasterize->setProperty("tag", 1);
    cancel->setProperty("tag", 0);
    layout->addWidget(buttons);
    m_rasterizeSheet = sheet;
    ZVApplication* application = ZVApplication::sharedApplication();
    // The callback holds this shared handle and not the controller itself. If the handle gives
    // null by the time the sheet ends, only the sheet is disposed of.
    const Self self = m_self;
    const auto ended = [self, request, sheet](int returnCode) {
        if (ZVTransformController* controller = *self) {
            controller->m_rasterizeSheet = nullptr;
            if (returnCode == 1)
                controller->rasterizeAndStart(request);
            else
                controller->_performCleanup();
        }
        // Deletion waits for the event loop, so it also holds if the sheet ends from within a
        // click on one of its own buttons.
        sheet->deleteLater();
    };
    for (QPushButton* button : {rasterize, cancel})
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, button, application] {
            if (application)
                application->endSheet(sheet, button->property("tag").toInt());
            else
                sheet->done(button->property("tag").toInt());
        });
    // With an application and a window the answer arrives through the callback. Otherwise exec()
    // blocks here and returns the code given to done(), so both ways end in the same function.
    if (application && window)
        application->beginSheet(sheet, window->window(), [ended](QWidget*, int code) { ended(code); });
    else
        ended(sheet->exec());
}

// Ends an open rasterize sheet from code, with the same meaning as its buttons: 1 rasterizes and
// any other code cancels. Without a sheet or an application it does nothing.
void ZVTransformController::rasterizeTypeLayers_sheetAction(int returnCode)
{
    if (QWidget* sheet = m_rasterizeSheet; sheet && ZVApplication::sharedApplication())
        ZVApplication::sharedApplication()->endSheet(sheet, returnCode);
}

// Turns the text layers of the list into pixels and then starts the transform. The box in the
// request stays valid because live text was already measured by its rasterized rect.
void ZVTransformController::rasterizeAndStart(const QVariantMap& request)
{
    QVariantList records;
    for (const IMBaseLayer::Pointer& layer : m_layersToTransform) {
        auto* bitmap = dynamic_cast<IMBitmapLayer*>(layer.get());
        if (!bitmap || !bitmap->isTextLayer() || bitmap->TT_isRasterized())
            continue;
        // The origin is read before TT_rasterize and trimLayer, either of which may move it; read
        // afterwards, the record would no longer tell where the text stood.
        records.append(QVariantMap{{TLRasterizeLayerKey, QVariant::fromValue(layer)},
                                   {TLRasterizeOriginKey, layer->layerOrigin().toQPointF()}});
        bitmap->TT_rasterize();
        bitmap->trimLayer();
    }
    // The records enter m_master before the start, so any restore from then on, even one after a
    // failed rotation, finds them.
    m_master.insert(TLRasterizeInfoKey,
                    QVariantMap{{TLRasterizeLayersInfoKey, records}, {TLRasterizeIsRasterizingKey, true}});
    redisplayLayersOutline();
    _startTransformWithInfo(request);
}

// Common start for both ways out of transform_begin. An interactive type stays installed when this
// returns; a fixed one is applied, recorded and cleaned up within this call.
void ZVTransformController::_startTransformWithInfo(const QVariantMap& request)
{
    qint64 type = request.value(kTypeTagKey).toLongLong();
    const platform::Rect box = rectFromString(request.value(kStartRectKey).toString());
    const int realLayersCount = request.value(kRealLayersCountKey).toInt();
    if (type == ZVTransformOperation::kTypeFreeAsked)
        type = ZVTransformOperation::kTypeFree;
    // The check relies on the types running without a gap from kTypeFree to kTypeFlipVertical. A
    // refused type goes through the cleanup, since transform_begin has already prepared the layers
    // and the record.
    if (type < ZVTransformOperation::kTypeFree || type > ZVTransformOperation::kTypeFlipVertical) {
        ZV_LOG(QStringLiteral("Transform type (%1) not supported.").arg(type));
        _performCleanup();
        return;
    }
    // A transform of several layers ignores the selection; dropped only now
    // that the transform is sure to start.
    ZVSelectionController* selection = selectionOf(magickWand());
    if (selection && selection->hasSelection() && realLayersCount >= 2)
        selection->deselectAndRegisterUndo(false);

    // Switched off again in _performCleanup, so every way out of a started transform has to pass
    // through there.
    if (ZVRenderer* renderer = m_view ? m_view->renderer() : nullptr)
        renderer->_setUseROIBugFix(true);
    // No undo step is asked for, as there is no earlier operation to go back to.
    switchTransformToType(type, box, false, realLayersCount);
    setCurrentTransformType(type);
    displayOverlay();
    _showInterfacePaletteForType(type);
    // Registering the step and restoring both need m_master, and the choice between them needs
    // m_bakeFailed. The cleanup clears both, so it has to come last.
    if (!m_activeOperation) {
        // A rotation or flip is done; an interactive kind without an operation
        // never started. A rotation a layer could not take is taken back.
        if (!isInteractiveType(type) && !m_bakeFailed)
            _registerTransformUndoToZVDocumentOnlyIfNoOperation(true);
        else if (!isInteractiveType(type))
            restoreStateAtBeginning();
        _performCleanup();
    } else if (m_activeOperation->isInteractive()) {
        m_activeOperation->_forceUpdateCursor();
    }
}

// Operations.

std::shared_ptr<ZVTransformOperation> ZVTransformController::_newTransformOperationOfType(qint64 type, ZVView* view,
                                                                                          const platform::Rect& rect)
{
    const auto maker = operationMakers().find(type);
    if (maker == operationMakers().end() || !maker->second)
        return nullptr;
    std::shared_ptr<ZVTransformOperation> operation = maker->second();
    if (!operation)
        return nullptr;
    if (type == ZVTransformOperation::kTypeFree)
        operation->setNeedToDrawCenter(true);
    operation->setZVView(view);
    operation->initControlPointsWithRect(rect);
    operation->saveCurrentSelectionState();
    return operation;
}

std::shared_ptr<ZVTransformOperation> ZVTransformController::makeOperation(qint64 type, const platform::Rect& box,
                                                                           int realLayersCount)
{
    std::shared_ptr<ZVTransformOperation> operation = _newTransformOperationOfType(type, m_view, box);
    if (!operation)
        return nullptr;
    operation->initLayersTransformInfoWithLayers(m_layersToTransform, box, false, true, platform::zeroRect);
    // A count of -1 stands for "not known": the key is then left out of the info altogether.
    if (realLayersCount != -1)
        operation->transformInfo().insert(ZVTransformOperation::LayersRealLayersCountKey, realLayersCount);
    return operation;
}

// The operation must already be m_activeOperation when this is called, because the closing update
// works on the active one and not on the argument. The fixed name is what OK and cancel later use
// to take it out of the chain.
void ZVTransformController::installOperation(const std::shared_ptr<ZVTransformOperation>& operation)
{
    if (ZVViewInterfaceController* chain = interfaceController())
        chain->addDelegate(operation, OperationPriority, OperationName);
    postStateChanged();
    ZVShellService<ZVShellTools>::shared().fixAutoselectLayer();
    updateActiveOperationTransformWithInfo({});
}

// Bakes the pending changes of the old operation and puts one of the new type in its place. True
// means an operation is in place afterwards. False is not always a failure: a rotation or flip
// started by itself is finished on return and leaves none, so callers look at m_activeOperation
// and m_bakeFailed.
bool ZVTransformController::switchTransformToType(qint64 type, platform::Rect rect, bool registerUndo,
                                                  int realLayersCount)
{
    ZVTransformOperation* installed = transformOperation();
    if (installed && installed->typeTag() == type)
        return true;
    // Copied now because m_activeOperation is replaced below, which can end the life of the old
    // operation. After that the plain pointer is only tested for null.
    const qint64 installedType = installed ? installed->typeTag() : 0;
    // The step is registered before the bake, while the control points, the angle and the dirty
    // flag still describe the old operation; the bake resets the flag.
    if (registerUndo && installed && m_activeOperation) {
        if (auto* free = dynamic_cast<ZVTransformOperationFree*>(m_activeOperation.get()))
            free->setRotationAngleForUndo(free->rotateAngle());
        m_activeOperation->__saveControlPointsForUndo();
        registerUndoWithActionName(_actionNameForOperationType(type),
                                   m_activeOperation->isDirty() || !isInteractiveType(type));
    }
    // The new operation has to start from the changed pixels, so the old changes are baked and the
    // caller's rect is measured anew. A full 100 x 100 layer stretched to 200 x 100 gives the next
    // type a box of 200 x 100. With no changes the caller's rect stands.
    if (installed && m_activeOperation && m_activeOperation->isDirty()) {
        _applyAndRenderCurrentChangesWithRemovingLayerEditors(false);
        rect = boundingRectForLayers(&m_layersToTransform, false, false);
    }
    if (platform::isEmptyRect(rect))
        rect = boundingRectForLayers(&m_layersToTransform, false, false);
    if (platform::isEmptyRect(rect)) {
        ZV_LOG(QStringLiteral("Nothing to transform."));
        if (installed)
            if (ZVViewInterfaceController* chain = interfaceController())
                chain->removeDelegateWithName(OperationName);
        m_activeOperation = nullptr;
        return false;
    }

    std::shared_ptr<ZVTransformOperation> operation = makeOperation(type, rect, realLayersCount);
    if (!operation)
        return false;
    // Set before the fixed kinds run, since the bake takes its changes from m_activeOperation and
    // returns at once when that is null.
    m_activeOperation = operation;
    std::shared_ptr<ZVTransformOperation> resulting = operation;
    if (auto* fixed = dynamic_cast<ZVTransformOperationNonInteractive*>(operation.get())) {
        fixed->performTransformation();
        if (!installed) {
            // Started for this type: done at once, one document step of its name.
            if (operation->isDirty() && !m_master.contains(LayersGroupHolderKey))
                if (const QVariant group = layersGroupHolder(); group.isValid())
                    m_master.insert(LayersGroupHolderKey, group);
            m_master.insert(ActionNameNameKey, _actionNameForOperationType(type));
            m_master.insert(ActionNameIsUniqueKey, true);
            _applyAndRenderCurrentChangesWithRemovingLayerEditors(false);
            // With no operation left, _startTransformWithInfo knows the work is done, registers
            // the document step and cleans up.
            resulting = nullptr;
        } else {
            // From the action menu: the transform goes on in its type over the new box.
            _applyAndRenderCurrentChangesWithRemovingLayerEditors(false);
            // Rotating by 90 degrees during a skew bakes the skew, bakes the rotation and then
            // makes a new skew operation. The box is measured after the second bake, so its
            // handles fit the rotated layers.
            resulting = makeOperation(installedType, boundingRectForLayers(&m_layersToTransform, false, false),
                                      realLayersCount);
        }
        showActionTip(_actionTipForOperationType(type));
    }
    m_activeOperation = resulting;
    if (resulting)
        installOperation(resulting);
    return bool(resulting);
}

// Baking, ending and the cleanup.

bool ZVTransformController::_applyAndRenderCurrentChangesWithRemovingLayerEditors(bool)
{
    if (!m_activeOperation)
        return true;
    // Only the first bake of a transform takes this snapshot. Later ones, after a change of type,
    // leave it alone, so cancel goes back past all of them.
    if (!m_master.contains(LayersGroupHolderKey))
        if (const QVariant group = layersGroupHolder(); group.isValid())
            m_master.insert(LayersGroupHolderKey, group);
    // The forced update comes before the box and the layers are read, so both reflect the last
    // changes.
    updateActiveOperationTransformWithInfo({{ForceOKrenderingKey, true}, {ForceCacheClearKey, true}});
    const platform::Rect B = m_activeOperation->_boundingRectForControlPointsType(1, true);
    IMMagickWand* model = magickWand();
    bool baked = true;
    for (const IMBaseLayer::Pointer& layer : m_layersToTransform) {
        // The selection follows through its copy in the final update.
        auto editable = std::dynamic_pointer_cast<IMEditableLayer>(layer);
        if (!editable || layer->isSelectionLayer())
            continue;
        if (model && editable->layerEditor()) {
            // The area spans the layer's old place and the box's new one. With a layer from x = 0
            // to 100 and a box now from 60 to 160, it runs from 0 to 160, so the pixels left
            // behind are redrawn as well.
            const platform::Rect area = platform::unionRect(B, layer->layerRect());
            if (canGrowToTake(*layer, area))
                model->renderLayer(layer, area, QString());
            else
                baked = false;
        }
        // The editor goes whether the layer was baked or not, so no layer leaves this loop with a
        // change still attached.
        editable->setLayerEditor(nullptr);
    }
    if (ZVSelectionController* selection = selectionOf(model))
        selection->_clearSelectionLayer();
    // Follows the clearing above, so the list takes in the selection layer that the controller now
    // has.
    refreshSelectionLayerInList();
    if (ZVDrawWindowController* window = windowController())
        window->imageChanged(this);
    // Without this a later change of type would take the baked changes for pending ones and bake
    // them again.
    m_activeOperation->setIsDirty(false);
    // Kept in a member because switchTransformToType does not pass the result on;
    // _startTransformWithInfo reads it from here.
    m_bakeFailed = !baked;
    return baked;
}

void ZVTransformController::okAction(const void*, bool removeOperationWithPending)
{
    // This copy keeps the operation alive while the chain and m_activeOperation let go of it.
    const std::shared_ptr<ZVTransformOperation> operation = m_activeOperation;
    if (!operation)
        return;
    operation->setCommitIsInProgress(true);
    // The step follows the bake: the record already holds the layers as they
    // were before it. A layer that could not take its change ends the
    // transform as a cancel, with no step on the document.
    if (_applyAndRenderCurrentChangesWithRemovingLayerEditors(true))
        _registerTransformUndoToZVDocumentOnlyIfNoOperation(false);
    else
        restoreStateAtBeginning();
    if (!removeOperationWithPending) {
        if (ZVViewInterfaceController* chain = interfaceController())
            chain->removeDelegateWithName(OperationName);
    } else {
        // In this case the operation stays in the chain and is only marked, leaving its removal to
        // the mouse up.
        operation->setIsPendingToRemoveOnMouseUp(true);
    }
    if (ZVSelectionController* selection = selectionOf(magickWand()))
        selection->_clearSelectionLayer();
    _closeInterfacePalette();
    _performCleanup();
    redisplayLayersOutline();
    postStateChanged();
}

// Puts back everything the record holds. The changes to the record are made in a copy, so m_master
// keeps its own keys until the cleanup clears it. It must run before _performCleanup, which
// empties both the record and the list of layers.
void ZVTransformController::restoreStateAtBeginning()
{
    QVariantMap record = m_master;
    record.remove(ActionNameIsUniqueKey);
    record.insert(IgnoreRedoRegisterKey, true);
    masterTransformUndoRedoWithInfo(record);
}

void ZVTransformController::cancelAction(const void*)
{
    // Layers without an operation are still something to cancel: that is the state while the
    // rasterize sheet is open.
    if (!m_activeOperation && m_layersToTransform.empty())
        return;
    restoreStateAtBeginning();
    if (ZVViewInterfaceController* chain = interfaceController())
        chain->removeDelegateWithName(OperationName);
    displayOverlay();
    _closeInterfacePalette();
    _performCleanup();
    if (ZVDrawWindowController* window = windowController())
        window->imageChanged(this);
    redisplayLayersOutline();
    postStateChanged();
}

// Goes back to the layers of the beginning without ending the transform, which continues as a free
// one over a newly measured box.
void ZVTransformController::_resetTransform()
{
    detachLayerEditors();
    QVariantMap record = m_master;
    // Guides and rasterized text are left out of the restore, so text turned into pixels stays
    // pixels. Both remain in m_master, where a later cancel still finds them.
    for (const QString& key : {ActionNameIsUniqueKey, GuidesInfoKey, TLRasterizeInfoKey})
        record.remove(key);
    record.insert(IgnoreRedoRegisterKey, true);
    record.insert(IgnoreRedrawKey, true);
    // The copy above already has the old selection, so the restore can use it. m_master gets a new
    // holder at the end, taken from the selection as the reset leaves it.
    m_master.remove(SelectionHolderKey);
    masterTransformUndoRedoWithInfo(record);
    // A snapshot restores once: the next bake takes a new one for cancel.
    m_master.remove(LayersGroupHolderKey);
    refreshSelectionLayerInList();

    const platform::Rect box = boundingRectForLayers(&m_layersToTransform, false, false);
    std::shared_ptr<ZVTransformOperation> operation = makeOperation(ZVTransformOperation::kTypeFree, box, -1);
    setCurrentTransformType(ZVTransformOperation::kTypeFree);
    m_activeOperation = operation;
    if (operation) {
        if (ZVViewInterfaceController* chain = interfaceController())
            chain->addDelegate(operation, OperationPriority, OperationName);
        _showInterfacePaletteForType(ZVTransformOperation::kTypeFree);
        updateActiveOperationTransformWithInfo({});
    }
    // The steps collected so far belong to operations that the reset has thrown away, so the
    // history starts empty.
    m_undoManager = std::make_unique<ZVTransformUndoManager>();
    showActionTip(ZVLocalizedString("Reset Transform"));
    m_master.insert(SelectionHolderKey, QVariant::fromValue(selectionHolder()));
}

// The one way out for a finished, cancelled or refused transform, and the counterpart of what
// transform_begin and _startTransformWithInfo set up. Nothing is baked or restored here; callers
// do that first.
void ZVTransformController::_performCleanup()
{
    // This loop and detachLayerEditors walk the list, so both come before it is cleared.
    for (const IMBaseLayer::Pointer& layer : m_layersToTransform)
        layer->setAutoFaultingDisabled(false);
    detachLayerEditors();
    m_layersToTransform.clear();
    m_master.clear();
    m_bakeFailed = false;
    m_undoManager = std::make_unique<ZVTransformUndoManager>();
    if (ZVRenderer* renderer = m_view ? m_view->renderer() : nullptr)
        renderer->_setUseROIBugFix(false);
    m_activeOperation = nullptr;
    // The active operation is already gone at this point, so the move tool's controls are updated
    // for a view with no transform in it.
    updateMoveToolTransformControlsOperationIfNeededForDocument(zvDocument());
    if (m_view)
        m_view->updateCursor();
    if (ZVViewInterfaceController* chain = interfaceController())
        if (QWidget* overlay = chain->interfaceOverlayContentView())
            overlay->update();
}

// Drops the editors without rendering them, so changes not yet baked are lost.
void ZVTransformController::detachLayerEditors()
{
    for (const IMBaseLayer::Pointer& layer : m_layersToTransform)
        if (auto* editable = dynamic_cast<IMEditableLayer*>(layer.get()); editable && editable->layerEditor())
            editable->setLayerEditor(nullptr);
}

// Exchanges the selection layer in the list for the controller's current one, which goes to the
// end. A transform that began without a selection layer does not gain one, and if the controller
// has none now the old entry stays.
void ZVTransformController::refreshSelectionLayerInList()
{
    ZVSelectionController* selection = selectionOf(magickWand());
    if (!selection || !layersHasSelectionLayer(m_layersToTransform))
        return;
    const std::shared_ptr<IMSelectionLayer> current = selection->selectionLayer();
    if (!current)
        return;
    std::erase_if(m_layersToTransform, [](const IMBaseLayer::Pointer& l) { return l->isSelectionLayer(); });
    m_layersToTransform.push_back(current);
}

// The panel, the action menu and the tips.

void ZVTransformController::_showInterfacePaletteForType(qint64 type)
{
    if (!_transformPanelIsVisibleForType(type))
        return;
    // The panel is built at the first showing and afterwards only hidden and shown, so its
    // connections are made once and it stays where the person moved it.
    if (!m_panel) {
        m_panel = new ZVTransformControlPanel;
        QObject::connect(m_panel->okButton(), &QPushButton::clicked, m_panel, [this] { okAction(m_panel.data()); });
        QObject::connect(m_panel->cancelButton(), &QPushButton::clicked, m_panel,
                         [this] { cancelAction(m_panel.data()); });
        QObject::connect(m_panel->actionButton(), &QPushButton::clicked, m_panel, [this] { showActionMenu(); });
        setUpControlPanel();
        // Over the document window's left edge, clear of the menu bar.
        if (ZVDrawWindowController* window = windowController(); window && window->window()) {
            const QRect frame = window->window()->frameGeometry();
            // The panel sits 30 above the window but never higher than y = 30. For a panel 150
            // high, a window top of 300 gives 120, while a top of 200 would give 20 and becomes
            // 30.
            m_panel->move(frame.left(), std::max(frame.top() - m_panel->height() - 30, 30));
        }
    }
    static const QString pages[] = {QStringLiteral("FREE"), QStringLiteral("FREE"), QStringLiteral("SKEW"),
                                    QStringLiteral("DISTORT"), QStringLiteral("PERSPECTIVE")};
    // The pages follow the numbering of the types from kTypeFreeAsked on, which takes index 0. The
    // visibility test at the top has to keep out every type beyond these five, or the index would
    // run past the array.
    m_panel->selectPageWithIdentifier(pages[type - ZVTransformOperation::kTypeFreeAsked]);
    refreshControlPanelFromOperation();
    // The panel takes on the width of the page's box of controls.
    const bool wasVisible = m_panel->isVisible();
    // The space around the tab view is kept: a panel 300 wide with a tab view of 280 and a box of
    // 240 becomes 300 + 240 - 280 = 260.
    if (const QWidget* box = m_panel->selectedPageLastSubview())
        m_panel->setFrameWidth(m_panel->width() + box->width() - m_panel->tabView()->width(), wasVisible);
    m_panel->show();
    m_panel->raise();
    // Focus is taken only when the panel appears, so a change of type in an open panel leaves it
    // where it is.
    if (!wasVisible)
        m_panel->setFocus();
}

void ZVTransformController::_closeInterfacePalette()
{
    if (m_panel)
        m_panel->hide();
}

void ZVTransformController::setInterfacePanelHidden(bool hidden)
{
    // Hiding and showing applies only to a running transform whose type has a panel; in any other
    // state the request is ignored.
    if (!transformIsActive() || !m_activeOperation || !_transformPanelIsVisibleForType(m_activeOperation->typeTag()))
        return;
    if (hidden)
        _closeInterfacePalette();
    else
        _showInterfacePaletteForType(m_activeOperation->typeTag());
}

// Built once and kept. A tag of 0 makes a separator; any other tag is the number that
// actionMenuAction receives.
QMenu* ZVTransformController::contextualMenu()
{
    if (m_actionMenu)
        return m_actionMenu;
    // Transform Again (30010) and the item before it are not offered.
    m_actionMenu = new QMenu;
    m_actionMenu->setObjectName(QStringLiteral("action_menu"));
    const QString degree(QChar(176));
    const std::pair<int, QString> items[] = {
        {30001, ZVLocalizedString("Free Transform")},
        {30002, ZVLocalizedString("Skew")},
        {30003, ZVLocalizedString("Distort")},
        {30004, ZVLocalizedString("Perspective")},
        {0, {}},
        {30005, _actionNameForOperationType(30005)},
        {30006, _actionNameForOperationType(30006)},
        {30007, _actionNameForOperationType(30007)},
        {30008, _actionNameForOperationType(30008)},
        {30009, _actionNameForOperationType(30009)},
        {0, {}},
        {30011, ZVLocalizedString("Reset")},
    };
    for (const auto& [tag, title] : items) {
        if (tag == 0) {
            m_actionMenu->addSeparator();
            continue;
        }
        QAction* item = m_actionMenu->addAction(title);
        item->setData(tag);
        item->setCheckable(isInteractiveType(tag));
        QObject::connect(item, &QAction::triggered, m_actionMenu, [this, tag = tag] { actionMenuAction(tag); });
    }
    // Only the current type is checked.
    QObject::connect(m_actionMenu, &QMenu::aboutToShow, m_actionMenu, [this] {
        // Qt toggles a checkable item on each click, even if the type does not change, so the
        // marks are set anew whenever the menu opens.
        for (QAction* item : m_actionMenu->actions())
            item->setChecked(item->data().toLongLong() == m_currentTransformType);
    });
    return m_actionMenu;
}

void ZVTransformController::showActionMenu()
{
    QMenu* menu = contextualMenu();
    if (!m_panel || !menu)
        return;
    // 4 left of and 18 below the button's bottom-left corner.
    QPushButton* button = m_panel->actionButton();
    // For a button 24 high the offset is (-4, 42), measured from its top-left corner.
    menu->popup(button->mapToGlobal(QPoint(-4, button->height() + 18)));
}

void ZVTransformController::actionMenuAction(int tag)
{
    if (tag == m_currentTransformType)
        return;
    // Reset is handled before the box is measured, because it first restores the layers and then
    // measures for itself.
    if (tag == ZVTransformOperation::kTypeReset) {
        _resetTransform();
        return;
    }
    const platform::Rect box = boundingRectForLayers(&m_layersToTransform, false, false);
    // With an empty box the running operation is left as it is; passed on, it would make
    // switchTransformToType remove the operation.
    if (platform::isEmptyRect(box)) {
        beep();
        return;
    }
    switchTransformToType(tag, box, true);
    setCurrentTransformType(tag);
    _showInterfacePaletteForType(tag);
    displayOverlay();
}

// The interactive types share one name, since undoing a switch between them only changes the type
// back. The same text names the undo step, the menu item and the tip of a fixed type. An unknown
// type gives an empty string.
QString ZVTransformController::_actionNameForOperationType(qint64 type)
{
    switch (type) {
    case 30001:
    case 30002:
    case 30003:
    case 30004:
        return ZVLocalizedString("Change Transform Type");
    case 30005:
        return withDegreeSign("Rotate 180%C");
    case 30006:
        return withDegreeSign("Rotate 90%C Right");
    case 30007:
        return withDegreeSign("Rotate 90%C Left");
    case 30008:
        return ZVLocalizedString("Flip Horizontal");
    case 30009:
        return ZVLocalizedString("Flip Vertical");
    default:
        return {};
    }
}

QString ZVTransformController::_actionTipForOperationType(qint64 type)
{
    // Empty for the interactive types, and showActionTip shows nothing for an empty message.
    return isInteractiveType(type) ? QString() : _actionNameForOperationType(type);
}

void ZVTransformController::showActionTip(const QString& message)
{
    ZVDocument* document = zvDocument();
    if (document && !message.isEmpty())
        ZVActionTipAnimator::sharedAnimator().startAnimationWithZVDocument(*document, message);
}

void ZVTransformController::redisplayLayersOutline() { ZVShellService<ZVShellLayers>::shared().reloadTable(); }

void ZVTransformController::postStateChanged()
{
    platform::NotificationCenter::defaultCenter().postNotification(ZVTransformOperation::StateChangedNotification, this);
}

void ZVTransformController::displayOverlay()
{
    if (ZVViewInterfaceController* chain = interfaceController())
        chain->displayInterfaceOverlay();
}
