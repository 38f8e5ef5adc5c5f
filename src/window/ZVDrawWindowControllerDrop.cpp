// Drops on the canvas. Layers dragged from the layers palette of any open
// document are copied in at the drop point; dropped files become layers
// (images, through the quick open) or are imported into the brushes. The
// whole drop is one undo step.

#include "window/ZVDrawWindowController.h"

#include "app/ZVApplication.h"
#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "model/IMBaseLayer.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVLinkedLayersGroup.h"
#include "platform/DocumentController.h"
#include "platform/LocalizedString.h"
#include "platform/PropertyList.h"
#include "render/ZVView.h"
#include "render/ZVViewDraggingInfo.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVViewInterfaceController.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Three pasteboard formats drive a drop. The layer type holds a property list of layer IDs, the
// document type holds the source document's unique ID as UTF-8, and the third is the standard MIME
// type for dropped file URLs.
const QString kLayerPboardType = QStringLiteral("ZVLayerPboardType");
const QString kDocumentIDPboardType = QStringLiteral("ZVPrivateDocumentIDPboardType");
const QString kFileNamesType = QStringLiteral("text/uri-list");

ZVShellLayers& layersPalette() { return ZVShellService<ZVShellLayers>::shared(); }

// The drag info travels inside a QVariant. A variant holding another type yields a
// default-constructed info rather than an error.
ZVViewDraggingInfo draggingInfoOf(const QVariant& info) { return info.value<ZVViewDraggingInfo>(); }

// Forwards the canvas's drag messages while the controller lives.
class DragDelegate : public ZVViewDragDelegate {
public:
    explicit DragDelegate(ZVDrawWindowController* controller) : m_controller(controller) {}

    std::optional<int> draggingEntered(const QVariant& info) override
    {
        // Once the controller is gone the answer is still a definite 0 (no operation), not an
        // empty optional.
        return m_controller ? m_controller->draggingEntered(draggingInfoOf(info)) : 0;
    }
    std::optional<int> draggingUpdated(const QVariant& info) override
    {
        return m_controller ? m_controller->draggingUpdated(draggingInfoOf(info)) : 0;
    }
    std::optional<bool> wantsPeriodicDraggingUpdates() override { return false; }
    bool draggingEnded(const QVariant& info) override
    {
        if (m_controller)
            m_controller->draggingEnded(draggingInfoOf(info));
        return true;
    }
    bool draggingExited(const QVariant&) override { return true; }
    std::optional<bool> prepareForDragOperation(const QVariant& info) override
    {
        // A missing controller short-circuits to false, so the drop is refused without unpacking
        // the info.
        return m_controller && m_controller->prepareForDragOperation(draggingInfoOf(info));
    }
    std::optional<bool> performDragOperation(const QVariant& info) override
    {
        return m_controller && m_controller->performDragOperation(draggingInfoOf(info));
    }
    bool concludeDragOperation(const QVariant&) override { return true; }

private:
    // Guarded pointer: Qt clears it when the controller is destroyed, so a delegate that outlives
    // its window answers with refusals instead of reaching a dead object.
    QPointer<ZVDrawWindowController> m_controller;
};

// Compares by address, not by ID. If the layer is not among the sublayers the result is their
// count, the position after the last one.
std::size_t indexInParent(const IMGroupLayer& parent, const IMBaseLayer& layer)
{
    const auto& sublayers = parent.sublayers();
    const auto found = std::find_if(sublayers.begin(), sublayers.end(),
                                    [&](const IMBaseLayer::Pointer& each) { return each.get() == &layer; });
    return std::size_t(found - sublayers.begin());
}

// The group and index that put a new layer directly above the layer (index 0
// is the top), or the top of the root when the layer has no parent.
void insertAbove(IMMagickWand& model, const IMBaseLayer::Pointer& layer, const IMBaseLayer::Pointer& newLayer)
{
    // Inserting at the anchor's own index pushes the anchor down by one. With the anchor at index
    // 2, a first new layer takes 2 and the anchor moves to 3; a second takes 3. Repeated inserts
    // above one anchor therefore keep their order from top to bottom, whereas without an anchor
    // each new layer goes to index 0 and the last one ends on top.
    if (const std::shared_ptr<IMGroupLayer> parent = layer ? layer->parentLayer() : nullptr) {
        parent->insertSublayer(newLayer, indexInParent(*parent, *layer));
        return;
    }
    model.rootLayer()->insertSublayer(newLayer, 0);
}

// The layer of this document a dropped file goes above: the palette's edited
// layer (a mask stands for its layer) when the palette shows this document,
// otherwise none, which puts the file at the top.
IMBaseLayer::Pointer fileDropAnchor(const IMMagickWand& model)
{
    // The palette is shared by the whole application, so its edited layer may belong to another
    // document and has to be checked against this model before use.
    IMBaseLayer::Pointer editing = layersPalette().selectedLayerForEditing();
    if (const auto* mask = dynamic_cast<const IMLayerMaskProtocol*>(editing.get()))
        editing = mask->maskParentLayer();
    if (!editing)
        return nullptr;
    const IMGroupLayer* root = model.rootLayer().get();
    // Climbs through the enclosing groups until it meets this model's root, so a layer nested at
    // any depth qualifies. Reaching the end without meeting the root means the layer lives
    // elsewhere.
    for (std::shared_ptr<IMGroupLayer> parent = editing->parentLayer(); parent; parent = parent->parentLayer())
        if (parent.get() == root)
            return editing;
    return nullptr;
}

QStringList droppedPaths(const QMimeData& pasteboard)
{
    QStringList paths;
    // Remote URLs are dropped here, so a drag holding nothing but web links gives an empty list
    // and the file drop ends up returning false.
    for (const QUrl& url : pasteboard.urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

} // namespace

// The delegate class is private to this source file, so this factory is how the rest of the
// controller obtains one. The delegate does not keep the controller alive.
std::shared_ptr<ZVViewDragDelegate> ZVDrawWindowController::makeDragDelegate(ZVDrawWindowController* controller)
{
    return std::make_shared<DragDelegate>(controller);
}

ZVDocument* ZVDrawWindowController::documentWithID(const QString& uniqueID)
{
    platform::DocumentController* controller = platform::DocumentController::sharedDocumentController();
    if (!controller || uniqueID.isEmpty())
        return nullptr;
    // Documents of other classes are skipped by the cast. The returned pointer is not owned and is
    // good only while the document stays open.
    for (const std::shared_ptr<platform::Document>& document : controller->documents())
        if (auto* zvDocument = dynamic_cast<ZVDocument*>(document.get()); zvDocument && zvDocument->uniqueID() == uniqueID)
            return zvDocument;
    return nullptr;
}

void ZVDrawWindowController::setDragAndDropBuffer(std::shared_ptr<ZVImageBuffer> buffer)
{
    m_dragAndDropBuffer = std::move(buffer);
}

// The quick open delivers its decoded pixels through this callback. They are parked in
// m_dragAndDropBuffer, where performFilesDrop picks them up as soon as the open call returns. The
// colour space data and the conversion flag are not used.
void ZVDrawWindowController::ZVOSF_QO_ProcessInfo_bytesBuffer(ZVOS_PixelsBuffer bytes, std::uint32_t width,
                                                              std::uint32_t height, std::size_t rowBytes,
                                                              const QByteArray&, bool)
{
    // The buffer takes the bytes over, so the layer made of it owns them.
    setDragAndDropBuffer(ZVImageBuffer::initWithPixelsData(bytes.release(), width, height, rowBytes));
}

// Decides between none (0) and copy (1) without changing anything, so it can run on every drag
// move. An application-wide modal window, an absent canvas or pasteboard, a crop or Save for Web
// in progress, or an interface mode that disables dragging each refuse the drag before its
// contents are looked at.
int ZVDrawWindowController::dragOperatioWithDraggingInfo(const ZVViewDraggingInfo& info) const
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    if ((application && application->modalWindow()) || !m_view || !info.pasteboard)
        return 0;
    if (m_view->hasCropInProgress() || m_view->isSaveForWebInProgress())
        return 0;
    if (ZVViewInterfaceController* interface = viewInterfaceController();
        interface && interface->shouldDisableCanvasAndLayersDragging())
        return 0;
    if (info.pasteboard->hasFormat(kLayerPboardType)) {
        // Onto its own window only as an explicit copy.
        const bool isMain = ZVApplication::currentDocument() == static_cast<platform::Document*>(m_document);
        // The comparison is with the current document; the source ID on the pasteboard is not read
        // here. Over a window that is not current the answer is 1 whatever the action; over the
        // current one it is 1 only when the proposed action is a copy.
        return !isMain || info.proposedAction == Qt::CopyAction ? 1 : 0;
    }
    return info.pasteboard->hasFormat(kFileNamesType) ? 1 : 0;
}

int ZVDrawWindowController::draggingEntered(const ZVViewDraggingInfo& info) const
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    // Only a sheet on this very window blocks the drag; one on another document's window does not.
    // Updates pass through here too, so a sheet that opens during a drag turns the answer to 0.
    if (application && m_window && application->attachedSheet(m_window.data()))
        return 0;
    return dragOperatioWithDraggingInfo(info);
}

bool ZVDrawWindowController::prepareForDragOperation(const ZVViewDraggingInfo&) const
{
    // Asked again just before the drop, because a modal window may have appeared since the last
    // drag update.
    const ZVApplication* application = ZVApplication::sharedApplication();
    return !(application && application->modalWindow());
}

void ZVDrawWindowController::draggingEnded(const ZVViewDraggingInfo&)
{
    // The cursor under the pointer is set again by the next move over the
    // canvas; Qt restores its own drag cursor when the drag ends.
}

bool ZVDrawWindowController::performDragOperation(const ZVViewDraggingInfo& info)
{
    if (!info.pasteboard || !m_document)
        return false;
    // Layers are tested before files, so a pasteboard carrying both formats is handled as a layer
    // drop.
    if (info.pasteboard->hasFormat(kLayerPboardType))
        return performLayersDrop(info);
    if (info.pasteboard->hasFormat(kFileNamesType))
        return performFilesDrop(info);
    return false;
}

// Centres the layer on the drop point and shifts the k-th one by k pixels right and down, so that
// several layers do not hide each other exactly. A centred drop ignores both the point and k, so
// layers of equal size land on the same spot.
platform::Point ZVDrawWindowController::dropOriginForLayer(int k, platform::Size layerSize,
                                                           platform::Point locationInView, bool centred) const
{
    const platform::Size image = m_document->magickWand().imageSize();
    if (centred)
        return {std::round(float((image.width - layerSize.width) / 2)),
                std::round(float((image.height - layerSize.height) / 2))};
    // Without a canvas or a positive zoom the scale is 1, which also keeps the divisions below
    // from dividing by zero.
    const float zoom = m_view && m_view->zoom() > 0 ? m_view->zoom() : 1.0f;
    const double x0 = locationInView.x / double(zoom);
    // Turns the view's upward y into the image's downward y. For an 800 x 600 image at zoom 2 and
    // a drop at (400, 300), x0 is 200 and yTop is 600 - 150 = 450. A 100 x 50 layer with k = 0
    // then gets the origin (150, 425), and with k = 1 (151, 426).
    const double yTop = image.height - locationInView.y / double(zoom);
    return {std::round(float(k + x0 - layerSize.width / 2)), std::round(float(k + yTop - layerSize.height / 2))};
}

bool ZVDrawWindowController::performLayersDrop(const ZVViewDraggingInfo& info)
{
    IMMagickWand& model = m_document->magickWand();
    // The layer tree is saved before the first insertion; taken later, the undo state would
    // already contain some of the copies. The early returns below simply let it go unregistered.
    auto saved = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(model.rootLayer());
    ZVDocument* source = documentWithID(QString::fromUtf8(info.pasteboard->data(kDocumentIDPboardType)));
    // The IDs mean something only inside their source document, so nothing can be copied once that
    // document is no longer open.
    if (!source)
        return false;
    const bool sameDocument = source == m_document;
    const bool centred = info.modifiers.testFlag(Qt::ShiftModifier);
    const std::optional<QVariant> ids = platform::PropertyList::fromData(info.pasteboard->data(kLayerPboardType));

    // The anchor is the layer last selected in this document, looked up by document ID, since the
    // palette may currently be showing the source document instead.
    const QString lastSelectedID = layersPalette().lastSelectedLayerUUIDForDocumentWithUUID(m_document->uniqueID());
    const IMBaseLayer::Pointer anchor = lastSelectedID.isEmpty() ? nullptr : model.layerWithID(lastSelectedID);

    std::map<QString, IMBaseLayer::Pointer> copyOfSource;
    std::vector<std::pair<IMBaseLayer::Pointer, IMBaseLayer::Pointer>> dropped; // source, copy
    for (const QVariant& id : ids ? ids->toList() : QVariantList()) {
        const IMBaseLayer::Pointer layer = source->magickWand().layerWithID(id.toString());
        // Skips IDs the source no longer has and IDs listed twice, so each source layer gives one
        // copy at most.
        if (!layer || copyOfSource.count(layer->uniqueID()))
            continue;
        IMBaseLayer::Pointer copy = layer->copy();
        if (!copy)
            continue;
        // The copy leaves any link group taken from its source; otherwise it could stay tied to
        // layers that were not dragged. Links among the copies are rebuilt after the loop.
        copy->setLinkedLayersGroup(nullptr);
        copyOfSource[layer->uniqueID()] = copy;
        if (sameDocument)
            copy->setName(QStringLiteral("%1 %2").arg(layer->name(), ZVLocalizedString("copy")));
        // The offset counts the copies made so far, not the position in the ID list, so skipped
        // IDs leave no gap in the cascade.
        copy->setLayerOrigin(dropOriginForLayer(int(dropped.size()), layer->layerSize(), info.locationInView, centred));
        auto* from = dynamic_cast<IMMaskableLayerProtocol*>(layer.get());
        auto* to = dynamic_cast<IMMaskableLayerProtocol*>(copy.get());
        // Must follow the placing of the copy, whose new origin gives the shift. If the layer goes
        // from (10, 20) to (110, 70), the shift is (100, 50) and a mask at (15, 25) goes to (115,
        // 75). The position is worked out from the source's mask, so it does not depend on where
        // the copy's mask was before.
        if (from && to && from->layerMask() && to->layerMask()) {
            // The mask keeps its offset from the layer.
            const platform::Point shift{float(copy->layerOrigin().x - layer->layerOrigin().x),
                                        float(copy->layerOrigin().y - layer->layerOrigin().y)};
            const platform::Point maskOrigin = from->layerMask()->layerOrigin();
            to->layerMask()->setLayerOrigin({shift.x + maskOrigin.x, shift.y + maskOrigin.y});
            to->setIsLinkedWithMask(from->isLinkedWithMask());
        }
        insertAbove(model, anchor, copy);
        dropped.emplace_back(layer, copy);
    }
    if (dropped.empty())
        return false;

    // Copies of layers linked in the source are linked with each other only.
    for (const auto& [layer, copy] : dropped) {
        // Needs its own pass: a linked partner may come later in the drop, and its copy can be
        // looked up only once all copies exist.
        const std::shared_ptr<ZVLinkedLayersGroup>& group = layer->linkedLayersGroup();
        if (!group)
            continue;
        for (const IMBaseLayer::Pointer& linked : group->linkedLayers()) {
            if (linked == layer)
                continue;
            const auto other = copyOfSource.find(linked->uniqueID());
            if (other == copyOfSource.end())
                continue;
            // A group is created only when a linked partner was dropped too, so a layer dragged
            // without its partners stays unlinked. The next line relies on addLayer having set the
            // copy's group. For a linked pair A and B, A's turn makes the group and adds B, and
            // B's turn finds that same group.
            if (!copy->linkedLayersGroup())
                ZVLinkedLayersGroup::newGroup()->addLayer(copy);
            copy->linkedLayersGroup()->addLayer(other->second);
        }
    }

    // In the same document the palette only has to show the new rows; a drop from another document
    // brings this window to the front first, before the copies are selected.
    if (sameDocument)
        layersPalette().reloadTable();
    else
        makeWindowKeyAndOrderFront();
    // Registered once, after all insertions and with the state saved at the start, which makes the
    // whole drop a single undo step.
    model.registerDefaultUndoWithActionNameUndoHolder(
        dropped.size() == 1 ? ZVLocalizedString("Drag Layer") : ZVLocalizedString("Drag Layers"), saved, true);
    imageChanged(this);
    ZVLayerList copies;
    for (const auto& entry : dropped)
        copies.push_back(entry.second);
    layersPalette().selectLayers(copies);
    return true;
}

bool ZVDrawWindowController::performFilesDrop(const ZVViewDraggingInfo& info)
{
    IMMagickWand& model = m_document->magickWand();
    auto saved = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(model.rootLayer());
    const QStringList paths = droppedPaths(*info.pasteboard);
    std::uint64_t total = 0;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        // Missing files and folders count as 0 bytes, as they are skipped below. Brush files do
        // count towards the total.
        total += file.exists() && !file.isDir() ? std::uint64_t(file.size()) : 0;
    }
    // Strictly greater: 500000 bytes in all show no sheet, 500001 do.
    const bool showsSheet = total > kDropProgressSheetBytes;
    if (showsSheet)
        showProgressIndicator();

    // Holding Alt turns off the making of new collections for imported brushes; it has no effect
    // on images.
    const bool newCollections = !info.modifiers.testFlag(Qt::AltModifier);
    const bool centred = info.modifiers.testFlag(Qt::ShiftModifier);
    ZVShellBrushes& brushes = ZVShellService<ZVShellBrushes>::shared();
    bool imported = false;
    ZVLayerList added;
    for (int k = 0; k < paths.size(); ++k) {
        const QFileInfo file(paths[k]);
        if (!file.exists() || file.isDir())
            continue;
        const QString lower = paths[k].toLower();
        if (lower.endsWith(QLatin1String("zvb"))) {
            // The import stands on the left of the || so that it runs for every brush file; with
            // the operands swapped, one success would skip all later imports.
            imported = brushes.importBrushesFromFile(paths[k], kDropBrushesIndex, newCollections) || imported;
            continue;
        }
        if (lower.endsWith(QLatin1String("abr"))) {
            imported = brushes.importPhotoshopBrushesFromFile(paths[k], kDropBrushesIndex, false, newCollections) ||
                       imported;
            continue;
        }
        // A link is followed to its image.
        const QString resolved = file.canonicalFilePath();
        // Qt returns an empty canonical path when the target does not exist, for instance when a
        // file vanishes during the drop.
        if (resolved.isEmpty())
            continue;
        // Emptied before each open, so that a file delivering no pixels cannot pick up those of
        // the file before it.
        setDragAndDropBuffer(nullptr);
        const std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initQuickOpenWithDelegate(this);
        // A nonzero result means failure: the manager is cleaned up and the loop goes on, so one
        // unreadable file does not stop the rest.
        if (manager->QuickOpenImageAtPath(QUrl::fromLocalFile(resolved), model.workingColorSpace())) {
            manager->cleanupOpenSaveManagers();
            continue;
        }
        const std::shared_ptr<ZVImageBuffer> buffer = std::move(m_dragAndDropBuffer);
        setDragAndDropBuffer(nullptr);
        if (!buffer)
            continue;
        // The name comes from the resolved file, so a link gives its target's name. Only the last
        // suffix is cut: "photo.v2.png" becomes "photo.v2".
        auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                          QFileInfo(resolved).completeBaseName());
        // Here k is the position in the dropped list, brushes and skipped files included. With an
        // image, a brush file and an image, the two layers are offset by 0 and 2 pixels.
        layer->setLayerOrigin(dropOriginForLayer(
            k, {double(buffer->bufferWidth()), double(buffer->bufferHeight())}, info.locationInView, centred));
        layer->setVisible(true);
        layer->setOpacity(100);
        layer->setCompositeOperator(39);

        insertAbove(model, fileDropAnchor(model), layer);
        added.push_back(layer);
    }

    // Importing brushes alone leaves the layers untouched, so no undo step is registered for it.
    // The action name depends on the number of dropped paths, not of layers made: one image plus
    // one brush file reads "Drag Layers".
    if (!added.empty()) {
        model.registerDefaultUndoWithActionNameUndoHolder(
            paths.size() == 1 ? ZVLocalizedString("Drag Layer") : ZVLocalizedString("Drag Layers"), saved, true);
        imageChanged(this);
        // The palette loads the new layers before it is asked to select them.
        layersPalette().loadLayers();
        layersPalette().selectLayers(added);
    }
    // The loop leaves a file only through continue, so a sheet shown above is taken down here even
    // when every file failed.
    if (showsSheet)
        hideProgressIndicator();
    // The drop counts as accepted when at least one brush import succeeded or one layer was added.
    return imported || !added.empty();
}
