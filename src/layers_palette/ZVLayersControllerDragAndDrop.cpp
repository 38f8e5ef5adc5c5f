// Drag and drop in the layers list: what a drag of rows or of a mask carries,
// the TIFF files written for a target outside the program, and the drops of
// rows (moves and copies), of masks onto other layers and of image files,
// each one undo step.

#include "layers_palette/ZVLayersController.h"

#include "app/ZVApplication.h"
#include "platform/PromisedFilesMimeData.h"
#include "layers_palette/ZVLayersMaskAccess.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLayerUndoHolder.h"
#include "platform/AtomicFile.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using LayerPointer = ZVLayersController::LayerPointer;
using LayerList = ZVLayersController::LayerList;
using MaskPointer = std::shared_ptr<IMBitmapLayerMask>;

// Keys of the mask drag's undo record. Each layer key is paired with the mask key of the same
// ending, and a missing mask key means that the layer had no mask.
const QString kLayerFrom = QStringLiteral("layer_FROM");
const QString kLayerTo = QStringLiteral("layer_TO");
const QString kMaskFrom = QStringLiteral("mask_FROM");
const QString kMaskTo = QStringLiteral("mask_TO");
const QString kActionName = QStringLiteral("actionName");
const QString kMadeClipping = QStringLiteral("madeClipping");

using zvlayers::maskableOf;
using zvlayers::maskOf;

IMClippingMaskProtocol* clippingOf(const LayerPointer& layer)
{
    return dynamic_cast<IMClippingMaskProtocol*>(layer.get());
}

// The first of the palette's types the data offers, in the order drops read them.
enum class DropKind { Layers, Files, Masks };
// Layers are tested first because a drag of rows also promises files and must still be read as
// rows. Files is the fallback as well: data with none of the types ends in acceptFilesDrop, which
// finds no file and refuses the drop.
DropKind dropKindOf(const QMimeData* pasteboard)
{
    if (pasteboard && pasteboard->hasFormat(ZVLayersController::layerPboardType))
        return DropKind::Layers;
    if (pasteboard && !pasteboard->hasUrls() && pasteboard->hasFormat(ZVLayersController::maskPboardType))
        return DropKind::Masks;
    return DropKind::Files;
}

// A drag carries the IDs of layers and not the layers themselves. layersNamedOnPasteboard turns
// them back into layers at the drop.
QByteArray idList(const LayerList& layers)
{
    QVariantList ids;
    for (const auto& layer : layers)
        ids.append(layer->uniqueID());
    return platform::PropertyList::toData(ids, platform::PropertyListFormat::Binary);
}

// Gives -1 for a layer that is not a direct child. Deeper descendants are not searched.
int indexInParent(const IMGroupLayer& parent, const IMBaseLayer* layer)
{
    const auto& children = parent.sublayers();
    const auto found = std::find_if(children.begin(), children.end(),
                                    [&](const LayerPointer& child) { return child.get() == layer; });
    return found == children.end() ? -1 : int(found - children.begin());
}

} // namespace

// Keeps the order of the drag, which later decides the order of the placed layers. IDs that match
// no layer here are left out, a repeated ID counts once, and unreadable data gives an empty list.
LayerList ZVLayersController::layersNamedOnPasteboard(const QMimeData& pasteboard, const QString& type) const
{
    LayerList found;
    const std::optional<QVariant> ids = platform::PropertyList::fromData(pasteboard.data(type));
    if (!ids)
        return found;
    for (const QVariant& id : ids->toList())
        if (LayerPointer layer = layerWithID(id.toString()); layer && std::find(found.begin(), found.end(), layer) == found.end())
            found.push_back(std::move(layer));
    return found;
}

// Start of a drag.

QMimeData* ZVLayersController::outlineViewWriteItems(const IMLayerList& items)
{
    if (items.empty())
        return nullptr;
    QMimeData* pasteboard = nullptr;
    // A drag begun on a mask carries only the IDs of the layers that own the masks. It has a type
    // of its own and promises no files.
    if (lastMouseDownWasOnMask()) {
        pasteboard = new QMimeData;
        pasteboard->setData(maskPboardType, idList(items));
    } else {
        // The files are written only when a target asks for them, which may be after layers were
        // deleted or the palette is gone. Weak pointers avoid keeping layers alive for the drag,
        // and the callback checks that the palette still exists.
        std::vector<std::weak_ptr<IMBaseLayer>> dragged(items.begin(), items.end());
        pasteboard = new platform::PromisedFilesMimeData([dragged](const QString& folder) {
            IMLayerList layers;
            for (const auto& layer : dragged)
                if (LayerPointer alive = layer.lock())
                    layers.push_back(std::move(alive));
            return exists() ? sharedInstance().outlineViewNamesOfPromisedFilesDroppedAtDestination(folder, layers)
                            : QStringList();
        });
        pasteboard->setData(layerPboardType, idList(items));
    }
    pasteboard->setData(documentIDPboardType, m_mainDocument ? m_mainDocument->uniqueID().toUtf8() : QByteArray());
    return pasteboard;
}

// Writes one TIFF for each dragged layer or group and returns the bare file names, without the
// folder, of those that were really written.
QStringList ZVLayersController::outlineViewNamesOfPromisedFilesDroppedAtDestination(const QString& destination,
                                                                                      const IMLayerList& items)
{
    QStringList written;
    IMMagickWand* model = magickWand();
    std::set<const IMBaseLayer*> handled;
    const QDir folder(destination);
    for (const auto& dragged : items) {
        if (!dragged || handled.count(dragged.get()))
            continue;
        LayerPointer layer = dragged;
        handled.insert(dragged.get());
        if (dragged->isGroupLayer()) {
            const auto group = std::static_pointer_cast<IMGroupLayer>(dragged);
            const LayerList members = group->flatListOfSublayers();
            // Members of a group are marked as handled because they are part of its merged
            // picture. If group G, its member A and an outside layer B are dragged in that order,
            // files are written for G and B only.
            for (const auto& member : members)
                handled.insert(member.get());
            // A group has no bitmap of its own to write, so its members are merged into one layer,
            // which then takes the group's name. If there is no model or the merge gives nothing,
            // the group is skipped.
            layer = model ? model->mergeLayers(members, true) : nullptr;
            if (!layer)
                continue;
            layer->setName(dragged->name());
        }
        auto* bitmap = dynamic_cast<IMBitmapLayer*>(layer.get());
        if (!bitmap || layer->isMaskLayer())
            continue;
        const QString name = platform::safeFileName(layer->name(), ZVLocalizedString("Untitled layer"));
        QString fileName = QStringLiteral("%1.tiff").arg(name);
        // Existing files are not overwritten: if Sky.tiff and Sky-1.tiff are there, the next one
        // becomes Sky-2.tiff. Names written earlier in the same drag count too, so layers of equal
        // name get separate files.
        for (int n = 1; QFileInfo::exists(folder.filePath(fileName)); ++n)
            fileName = QStringLiteral("%1-%2.tiff").arg(name).arg(n);
        const QString path = folder.filePath(fileName);
        const QByteArray tiff = bitmap->tiffData();
        // A layer that cannot be encoded or written is logged and left out of the answer, and the
        // remaining ones are still tried.
        if (!tiff.isEmpty() && platform::AtomicFile::writeData(tiff, path))
            written.append(fileName);
        else
            ZV_LOG(QStringLiteral("Failed to provide promised file at path:%1").arg(path));
    }
    return written;
}

// Validation.

Qt::DropAction ZVLayersController::outlineViewValidateDrop(const ZVLayersDragInfo& info, const IMBaseLayer* item,
                                                           int childIndex)
{
    IMMagickWand* model = magickWand();
    if (!model || !info.pasteboard)
        return Qt::IgnoreAction;
    if (ZVViewInterfaceController* interface = mainController() ? mainController()->viewInterfaceController() : nullptr;
        interface && interface->shouldDisableCanvasAndLayersDragging())
        return Qt::IgnoreAction;
    // No item stands for the root of the tree. An item is looked up by its ID, so one that is no
    // longer in the document gives null and is refused.
    const LayerPointer target = item ? layerWithID(item->uniqueID()) : LayerPointer(model->rootLayer());
    if (!target)
        return Qt::IgnoreAction;
    const Qt::DropAction answer = info.isCopyDrag() ? Qt::CopyAction : Qt::MoveAction;
    switch (dropKindOf(info.pasteboard)) {
    case DropKind::Masks: {
        // A mask is dropped onto a row, which the view reports as child index -1. Layers and files
        // are the opposite case: they need a position between the children of a group.
        if (childIndex != -1 || !item || !maskableOf(target))
            return Qt::IgnoreAction;
        // A source without a mask, or the target's own mask, cannot be dropped.
        const LayerList sources = layersNamedOnPasteboard(*info.pasteboard, maskPboardType);
        const bool usable = std::any_of(sources.begin(), sources.end(), [&](const LayerPointer& source) {
            return source != target && maskOf(source);
        });
        return usable ? answer : Qt::IgnoreAction;
    }
    case DropKind::Layers:
        if (childIndex == -1 || !target->isGroupLayer())
            return Qt::IgnoreAction;
        // A move must not put a group into itself or into one of its own descendants, as the tree
        // would then contain a loop. A copy is a separate layer, so the test does not apply to it.
        if (!info.isCopyDrag())
            for (const auto& layer : layersNamedOnPasteboard(*info.pasteboard, layerPboardType))
                if (layer == target
                    || (layer->isGroupLayer()
                        && std::static_pointer_cast<IMGroupLayer>(layer)->containsChildLayer(target)))
                    return Qt::IgnoreAction;
        return answer;
    case DropKind::Files:
        if (childIndex == -1 || !target->isGroupLayer())
            return Qt::IgnoreAction;
        return answer;
    }
    return Qt::IgnoreAction;
}

// Drops.

bool ZVLayersController::outlineViewAcceptDrop(const ZVLayersDragInfo& info, const IMBaseLayer* item, int childIndex)
{
    // Only what validation lets through is carried out, so no source gives
    // anything up to a target that cannot take it.
    if (outlineViewValidateDrop(info, item, childIndex) == Qt::IgnoreAction)
        return false;
    IMMagickWand* model = magickWand();
    // Validation has just established that the model and the target exist and that the target is a
    // group for layers and files. The static casts below depend on that.
    const LayerPointer target = item ? layerWithID(item->uniqueID()) : LayerPointer(model->rootLayer());
    switch (dropKindOf(info.pasteboard)) {
    case DropKind::Layers:
        return acceptLayersDrop(info, std::static_pointer_cast<IMGroupLayer>(target), childIndex);
    case DropKind::Files:
        return acceptFilesDrop(info, std::static_pointer_cast<IMGroupLayer>(target), childIndex);
    case DropKind::Masks:
        return acceptMasksDrop(info, target);
    }
    return false;
}

bool ZVLayersController::acceptLayersDrop(const ZVLayersDragInfo& info, const std::shared_ptr<IMGroupLayer>& target,
                                          int childIndex)
{
    IMMagickWand* model = magickWand();
    const LayerList dragged = layersNamedOnPasteboard(*info.pasteboard, layerPboardType);
    LayerList placed;
    if (!dragged.empty()) {
        const bool copying = info.isCopyDrag();
        // Registered before the first insertion, so the step starts from the tree as it was before
        // the drop.
        registerTreeStep(copying ? nameByCount(dragged, "Copy Layer", "Copy Layers", "Copy Group", "Copy Groups")
                                 : nameByCount(dragged, "Drag Layer", "Drag Layers", "Drag Group", "Drag Groups"));
        const LayerList list = model->layersList();
        // The position of the first dragged layer. Each later one goes one place further down,
        // through the added i below.
        int k = std::max(childIndex, 0);
        for (std::size_t i = 0; i < dragged.size(); ++i) {
            LayerPointer layer = dragged[i];
            if (copying) {
                layer = dragged[i]->copy();
                layer->setName(uniqueLayerCopyNameWithList(list, dragged[i]->name()));
            } else if (layer->parentLayer() == target && indexInParent(*target, layer.get()) < k) {
                --k;
            }
            // Keeps the position within the list even if the index from the view lies beyond its
            // end.
            const int at = std::clamp(k + int(i), 0, int(target->sublayers().size()));
            target->insertSublayer(layer, std::size_t(at));
            // A layer put directly below a clipping layer joins its stack.
            IMClippingMaskProtocol* clipping = clippingOf(layer);
            // Read after the insertion, when the neighbour above sits at the index before the new
            // one. At index 0 there is no neighbour, and no mark is given.
            const IMClippingMaskProtocol* over = at > 0 ? clippingOf(target->sublayers()[std::size_t(at - 1)]) : nullptr;
            if (over && over->isClippingMaskLayer() && clipping && !clipping->isClippingMaskLayer()) {
                // The record has to be taken while the mark is still off. The step gets no name of
                // its own here, so the drop keeps the name registered above.
                QVariantMap record = _clippingMaskUndoDictionaryForLayers({layer});
                record.insert(kMadeClipping, true);
                clipping->setIsClippingMaskLayer(true);
                registerUndo(&ZVLayersController::_defaultToggleClippingMaskUndo, record);
            }
            placed.push_back(layer);
        }
    }
    loadLayers();
    if (!placed.empty())
        selectLayers(placed);
    imageChanged();
    return true;
}

// Receives the decoded picture while acceptFilesDrop has a file open, because the palette is the
// delegate of that file manager. The bytes are released from their holder and handed to the new
// image buffer, which waits in the member until the loop picks it up.
void ZVLayersController::ZVOSF_QO_ProcessInfo_bytesBuffer(ZVOS_PixelsBuffer bytes, std::uint32_t width,
                                                          std::uint32_t height, std::size_t rowBytes, const QByteArray&,
                                                          bool)
{
    m_dragAndDropBuffer = ZVImageBuffer::initWithPixelsData(bytes.release(), width, height, rowBytes);
}

bool ZVLayersController::acceptFilesDrop(const ZVLayersDragInfo& info, const std::shared_ptr<IMGroupLayer>& target,
                                         int childIndex)
{
    // Files are refused while a modal window is open.
    auto* application = qobject_cast<ZVApplication*>(QCoreApplication::instance());
    IMMagickWand* model = magickWand();
    if ((application && application->modalWindow()) || !model)
        return false;
    // The tree before the drop: the step is registered only once a layer came of it.
    auto saved = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(model->rootLayer());
    LayerList added;
    const platform::Size canvas = model->imageSize();
    for (const QUrl& url : info.pasteboard->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        // Links are followed to their target; a loop has none.
        const QString path = file.canonicalFilePath();
        if (path.isEmpty() || !file.exists() || file.isDir())
            continue;
        // Emptied before each file, so the picture of the previous file cannot be taken for this
        // one if no pixels arrive.
        m_dragAndDropBuffer.reset();
        // A file that cannot be decoded answers an error and is skipped.
        const std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initQuickOpenWithDelegate(this);
        // A result that tests true is an error. On success the pixels have come through the
        // delegate method by the time the call returns, and they are read right below.
        if (manager->QuickOpenImageAtPath(QUrl::fromLocalFile(path), model->workingColorSpace())) {
            manager->cleanupOpenSaveManagers();
            m_dragAndDropBuffer.reset();
            continue;
        }
        // Moving the buffer out leaves the member empty again and makes the new layer's holder
        // independent of it.
        const std::shared_ptr<ZVImageBuffer> buffer = std::move(m_dragAndDropBuffer);
        if (!buffer || buffer->bufferWidth() == 0 || buffer->bufferHeight() == 0)
            continue;
        auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                          QFileInfo(path).completeBaseName());
        // Centres the picture on the canvas at whole coordinates, rounding the halves separately.
        // On a 1000 by 600 canvas a 301 by 200 picture gets x = 500 - 151 = 349 and y = 300 - 100
        // = 200. A picture larger than the canvas gets a negative origin and hangs over on both
        // sides.
        const double halfW = std::round(canvas.width / 2), halfH = std::round(canvas.height / 2);
        layer->setLayerOrigin({halfW - std::round(double(buffer->bufferWidth()) / 2),
                               halfH - std::round(double(buffer->bufferHeight()) / 2)});
        layer->setVisible(true);
        layer->setOpacity(100);
        layer->setCompositeOperator(39);
        // Counts the layers added so far and not the files seen, so skipped files leave no gap:
        // three good files dropped at 2 go to 2, 3 and 4.
        const int at = std::clamp(childIndex + int(added.size()), 0, int(target->sublayers().size()));
        target->insertSublayer(layer, std::size_t(at));
        added.push_back(layer);
    }
    // No file gave a layer, so the tree is unchanged and the saved state is discarded without a
    // step.
    if (added.empty())
        return false;
    model->registerDefaultUndoWithActionNameUndoHolder(ZVLocalizedString("Drag Images"), saved, true);
    imageChanged();
    loadLayers();
    selectLayers(added);
    return true;
}

// With several sources the masks are set one after the other and the last usable one stays. Each
// round registers its own record, so a mask replaced on the way is still kept for undo.
bool ZVLayersController::acceptMasksDrop(const ZVLayersDragInfo& info, const LayerPointer& target)
{
    const LayerList sources = layersNamedOnPasteboard(*info.pasteboard, maskPboardType);
    IMMaskableLayerProtocol* receiver = maskableOf(target);
    bool changed = false;
    for (const auto& source : sources) {
        const MaskPointer mask = maskOf(source);
        if (!mask || source == target || !receiver)
            continue;
        // Read from the source before its mask is taken away, since the link state is to follow
        // the mask to the target.
        const bool linked = maskableOf(source)->isLinkedWithMask();
        const MaskPointer previous = maskOf(target);
        if (info.isCopyDrag()) {
            // The target gets a mask of its own, so later changes to one do not show in the other.
            // A move hands over the very same object.
            const auto copy = std::static_pointer_cast<IMBitmapLayerMask>(mask->copy());
            _registerLayerMaskDragUndoWith_layerFrom(source, mask, target, previous, true);
            receiver->setLayerMask(copy);
        } else {
            // The source gives the mask up before the target takes it. The local pointer keeps it
            // alive in between.
            maskableOf(source)->setLayerMask(nullptr);
            _registerLayerMaskDragUndoWith_layerFrom(source, mask, target, previous, false);
            receiver->setLayerMask(mask);
        }
        receiver->setIsLinkedWithMask(linked);
        changed = true;
    }
    loadLayers();
    imageChanged();
    return changed;
}

// Describes both layers as they were before the drop, which is why the callers pass the source's
// mask and the target's previous mask explicitly: in a move the source has already lost its mask
// by this time.
void ZVLayersController::_registerLayerMaskDragUndoWith_layerFrom(const LayerPointer& layerFrom,
                                                                  const MaskPointer& layerFromMask,
                                                                  const LayerPointer& layerTo,
                                                                  const MaskPointer& layerToMask, bool isCopy)
{
    QVariantMap record{{kLayerFrom, QVariant::fromValue(layerFrom)},
                       {kLayerTo, QVariant::fromValue(layerTo)},
                       {kActionName, isCopy ? ZVLocalizedString("Copy Layer Mask") : ZVLocalizedString("Move Layer Mask")}};
    if (layerFromMask)
        record.insert(kMaskFrom, QVariant::fromValue(layerFromMask));
    if (layerToMask)
        record.insert(kMaskTo, QVariant::fromValue(layerToMask));
    registerUndo(&ZVLayersController::_defaultLayerMaskDragUndo, record, record.value(kActionName).toString());
}

// Puts back both masks and registers the opposite record. If mask M went from A to B, which had N,
// the record says A with M and B with N. Undo stores B with M and A without a mask, then restores
// the first state, and redo applies what was stored. The layers swap their from and to roles each
// time, but each stays paired with its own mask.
void ZVLayersController::_defaultLayerMaskDragUndo(const QVariantMap& record)
{
    const auto from = record.value(kLayerFrom).value<LayerPointer>();
    const auto to = record.value(kLayerTo).value<LayerPointer>();
    QVariantMap inverse{{kLayerFrom, record.value(kLayerTo)},
                        {kLayerTo, record.value(kLayerFrom)},
                        {kActionName, record.value(kActionName)}};
    // Both present masks are read before either is replaced, otherwise redo would get the restored
    // state instead of the undone one.
    if (const MaskPointer mask = maskOf(to))
        inverse.insert(kMaskFrom, QVariant::fromValue(mask));
    if (const MaskPointer mask = maskOf(from))
        inverse.insert(kMaskTo, QVariant::fromValue(mask));
    // A key missing from the record reads as a null pointer, which takes the mask off the layer.
    if (IMMaskableLayerProtocol* maskable = maskableOf(from))
        maskable->setLayerMask(record.value(kMaskFrom).value<MaskPointer>());
    if (IMMaskableLayerProtocol* maskable = maskableOf(to))
        maskable->setLayerMask(record.value(kMaskTo).value<MaskPointer>());
    registerUndo(&ZVLayersController::_defaultLayerMaskDragUndo, inverse, inverse.value(kActionName).toString());
    loadLayers();
    selectionChanged();
    imageChanged();
}
