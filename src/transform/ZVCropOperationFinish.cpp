// Cropping the whole document and taking it back. finishCropProcess cuts or
// moves every layer, layer mask and saved mask, moves the text layers,
// guides and slices, rotates the bitmap layers with the frame, and sets the
// new canvas size, as one undo step "Crop". The undo handler saves the
// present state in a record with the same keys, restores the given one and
// registers itself with the new record, so it serves undo and redo.

#include "transform/ZVCropOperation.h"

#include "ci/Filter.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentGeometrySupport.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionLayer.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "model/ZVSelectionUndoHolder.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"
#include "render/ZVView.h"
#include "transform/ZVCropOverlayContentView.h"
#include "transform/ZVCropTool.h"
#include "window/ZVDrawWindowController.h"

#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <set>

// Joins a crop and its undo through one QVariantMap, for which these declarations let holders and
// layer lists travel in a QVariant. finishCropProcess turns the y-up crop area into image-model
// coordinates, records the state, changes guides, slices and layers, removes what fell outside,
// registers the record and then resizes the canvas. _cropUndo works from such a record and the
// live document, and builds the opposite record before it restores anything. In both directions
// the order matters: a value recorded after its change could not be brought back.
Q_DECLARE_METATYPE(std::shared_ptr<ZVLayerUndoHolder>)
Q_DECLARE_METATYPE(std::vector<std::shared_ptr<IMBaseLayer>>)

namespace {

using namespace zvgeometry;
using Op = ZVCropOperation;


// Layers whose pixels the crop cuts or turns: bitmap layers, masks and
// rasterized text.
std::shared_ptr<IMBitmapLayer> pixelLayer(const IMBaseLayer::Pointer& layer)
{
    // Null sends the layer down the path that just moves its origin: a group has its pixels in its
    // children, and live text is moved as text and not cut.
    if (layer->isGroupLayer() || unrasterizedText(layer))
        return nullptr;
    return std::dynamic_pointer_cast<IMBitmapLayer>(layer);
}

// The masks of the flat list's layers that have one.
LayerList layerMasksOf(const LayerList& layers)
{
    LayerList masks;
    for (const IMBaseLayer::Pointer& layer : layers)
        if (std::shared_ptr<IMBitmapLayerMask> mask = maskOf(*layer))
            masks.push_back(mask);
    return masks;
}

LayerList savedMasksOf(const IMMagickWand& model)
{
    return {model.masks().begin(), model.masks().end()};
}

// Image-model rectangle ↔ base rectangle (y up) on a canvas of height H.
platform::Rect flipped(const platform::Rect& r, double H)
{
    // Its own inverse, so it serves both directions. With H 100, a rectangle at y 10 and 30 high
    // goes to y 60, and flipping that gives 100 - 90 = 10 again.
    return {r.origin.x, H - (r.origin.y + r.size.height), r.size.width, r.size.height};
}

bool hasNoOverlap(const platform::Rect& a, const platform::Rect& b)
{
    // Rectangles that merely share an edge count as apart, since they have no pixel in common.
    return platform::isEmptyRect(platform::intersectionRect(a, b));
}

// The present state under the record's keys, up to the guides; the text
// layers and slices are added by the callers.
QVariantMap stateRecord(ZVDocument& document, ZVView* view, const ZVLayerUndoHolderGroup::Pointer& undoGroup,
                        const LayerList& layerMasks, bool removing)
{
    // Reads the document as it stands, so callers take the record before they change anything.
    // undoGroup may be null here; finishCropProcess puts the real group in later under the same
    // key.
    IMMagickWand& model = document.magickWand();
    QVariantMap record;
    if (IMSelectionServices* selection = model.selectionController())
        record.insert(Op::selectionHolderKey,
                      QVariant::fromValue(ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection)));
    record.insert(Op::isRemoveKey, removing);
    record.insert(Op::undoGroupKey, QVariant::fromValue(undoGroup));
    const platform::Size size = model.imageSize();
    record.insert(Op::imageSizeKey, QSizeF(size.width, size.height));
    record.insert(Op::masksKey, QVariant::fromValue(ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(savedMasksOf(model))));
    if (view) {
        const platform::Rect visible = view->visibleRect();
        record.insert(Op::visibleZVViewRectKey,
                      QRectF(visible.origin.x, visible.origin.y, visible.size.width, visible.size.height));
    }
    // The layer tree itself is saved only for a crop that can remove layers; otherwise the layers'
    // own holders are enough. _cropUndo tests the same flag before it looks for this key.
    if (removing)
        record.insert(Op::rootLayerHolderKey,
                      QVariant::fromValue(ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(model.rootLayer())));
    record.insert(Op::layerMasksKey, QVariant::fromValue(ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(layerMasks)));
    // The plain list goes along with the holders because _cropUndo needs the mask layers
    // themselves, to save their present state in the opposite record.
    record.insert(Op::layerMasksArrayKey, QVariant::fromValue(layerMasks));
    // A document without guides leaves the key out, and _cropUndo then passes an invalid value on
    // to the rulers.
    if (document.hasGuides())
        record.insert(Op::guidesKey, document.guides());
    return record;
}

// A copy of every slice as it is now, by unique ID.
QVariantMap slicesByUniqueID(const ZVDocumentSlices& slices)
{
    QVariantMap copies;
    // Copies and not the shared records: setRect changes the live slices afterwards, and a shared
    // pointer would change the saved rectangles with them.
    for (const ZVSliceRecord::Pointer& slice : slices.slices())
        copies.insert(QString::number(slice->uniqueID), QVariant::fromValue(std::make_shared<ZVSliceRecord>(*slice)));
    return copies;
}

// The canvas of the new size shown, and the palette's rows reloaded.
void showCanvasOfSize(ZVDocument& document, ZVView* view, platform::Size size)
{
    // A new size empties the selection; its mask keeps its place instead.
    IMMagickWand& model = document.magickWand();
    IMSelectionServices* selection = model.selectionController();
    std::shared_ptr<IMSelectionLayer> kept;
    if (selection && selection->hasSelection()) {
        // The shared pointer keeps the mask alive through the clearing. It is made the selection
        // again only after the new size is set, which would otherwise empty it.
        kept = selection->selectionLayer();
        selection->_clearSelectionLayer();
    }
    model.setImageSize(size);
    if (kept)
        model.makeSelectionFromMask(kept, false);
    ZVDocumentWindowController* controller = document.mainWindowController();
    if (ZVDocumentCanvasView* canvas = controller ? controller->mainView() : nullptr) {
        // The base size goes first, because the frame is worked out from it and the zoom. The
        // given view is a fallback for a document whose controller has no main view.
        canvas->setBaseSize(size);
        canvas->updateFrameWithNewZoomValue();
    } else if (view) {
        view->setBaseSize(size);
        view->updateFrameWithNewZoomValue();
    }
    if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared())
        palette->reloadTable();
    if (auto* window = dynamic_cast<ZVDrawWindowController*>(controller))
        window->redrawWithThreads(false);
}

// The frame's rotation of one layer (T in base coordinates), over the
// rectangle R (image-model coordinates); the layer's own rectangle after.
platform::Rect renderRotated(IMMagickWand& model, const std::shared_ptr<IMBitmapLayer>& layer,
                             const ci::AffineTransform& T, const platform::Rect& R)
{
    std::shared_ptr<ci::Filter> filter = ci::Filter::filterWithName(QStringLiteral("CIAffineTransform"));
    filter->setValue(ci::Value(T), QStringLiteral("inputTransform"));
    ZVLayerEditor::Pointer editor = ZVLayerEditor::layerEditorWithFilter(filter, 0);
    // A turned layer's corners reach beyond its old rectangle, so the result must not be clipped
    // to it. How far the rendering goes is decided by R alone.
    editor->setClippingMode(ZVLayerEditor::kNoClipping);
    editor->setSourceROISelector(&ZVCropOperation::roiForCropLayer, std::make_shared<int>(0));
    editor->setPreserveTransparencyMode(2);
    layer->setLayerEditor(editor);
    model.renderLayer(layer, R, QString());
    // The editor serves this one rendering. Left in place, it would turn the layer again the next
    // time it is drawn.
    layer->setLayerEditor(nullptr);
    return layer->layerRect();
}

// Cuts the layer's pixels to J (image-model coordinates, inside the layer).
void cutTo(IMBitmapLayer& layer, const platform::Rect& J)
{
    // The offsets count from the layer's own corner, so its rectangle is read before the origin
    // changes. A layer at (10, 20) cut to a J at (30, 25) drops 20 columns and 5 rows. J must not
    // be negative in size, as the sizes are cast to unsigned.
    const platform::Rect r = layer.layerRect();
    if (const ZVLayerPixelsHolder::Pointer& pixels = layer.layerPixelsHolder())
        pixels->extentImageToWidth(std::uint64_t(J.size.width), std::uint64_t(J.size.height),
                                   std::int64_t(J.origin.x - r.origin.x), std::int64_t(J.origin.y - r.origin.y));
    layer.setLayerOrigin(J.origin);
    layer.setDirty(true);
}

} // namespace

void ZVCropOperation::finishCropProcess()
{
    ZVDocument* document = this->document();
    ZVView* view = m_zvView;
    if (document && view) {
        IMMagickWand& model = document->magickWand();
        // Selection content still being moved is settled before any state is recorded; otherwise
        // the record would describe layers that this commit then changes.
        if (IMSelectionServices* selection = model.selectionController(); selection && selection->hasSelectionContent()) {
            selection->endSelectionContentMove();
            // The commit is a step of its own, ahead of the crop.
            if (platform::UndoManager* manager = document->undoManager(); manager && manager->groupingLevel() > 0)
                manager->endUndoGrouping();
        }

        const double x = m_cropArea.origin.x;
        const double y = m_cropArea.origin.y;
        const double w = std::round(m_cropArea.size.width);
        const double h = std::round(m_cropArea.size.height);
        const ZVCropTool* tool = ZVCropTool::paletteCropTool();
        // Without a palette tool, or with crop type 0, nothing is cut or removed: the layers are
        // shifted, or turned and shifted, and keep their pixels outside the new canvas.
        const bool removing = tool && tool->cropType() != 0;
        // A side below one pixel would leave a canvas nothing can be drawn on.
        if (w >= 1 && h >= 1 && std::isfinite(w) && std::isfinite(h)) {
            const platform::Size oldSize = model.imageSize();
            const double H = oldSize.height;
            // The distance from the old canvas's top to the crop's top: with H 100, y 20 and h 50
            // it is 30. Moving by (-x, -top) carries C, in old coordinates, onto N, in new ones,
            // and everything below uses that same shift.
            const double top = H - (y + h);
            const platform::Rect C{x, top, w, h};
            const platform::Rect N{0, 0, w, h};

            // The affected layers, once each.
            const LayerList layers = model.layers();
            const LayerList layerMasks = layerMasksOf(layers);
            const LayerList savedMasks = savedMasksOf(model);
            LayerList affected;
            // Tells layers apart by address. One met in two lists and handled twice would be
            // shifted twice.
            std::set<const IMBaseLayer*> seen;
            for (const LayerList* list : {&layers, &layerMasks, &savedMasks})
                for (const IMBaseLayer::Pointer& layer : *list)
                    if (seen.insert(layer.get()).second)
                        affected.push_back(layer);
            // Masks are not layers of the tree, so the removal step below uses this set to keep
            // them out of removeLayers.
            std::set<const IMBaseLayer*> masks;
            for (const LayerList* list : {&layerMasks, &savedMasks})
                for (const IMBaseLayer::Pointer& layer : *list)
                    masks.insert(layer.get());

            // The rotation comes from the frame's view and not from m_cropTransform, so this
            // method has to run before hideCropWindow. Without an overlay the crop is unrotated.
            const ci::AffineTransform T =
                contentView() ? contentView()->rotateTransform() : ci::AffineTransform::identity();
            const bool rotated = !T.isIdentity();

            // A layer cut without rotation hands its former pixels to the
            // undo store as they are; every other layer is saved now (one
            // wholly inside keeps its buffer, which must not be handed over).
            const auto isCut = [&](const IMBaseLayer::Pointer& layer) {
                // Asked twice for a layer, here and just before its cut, and both times the layer
                // must still be at its old place: the two answers have to agree for it to get
                // exactly one holder. A layer at (0, 0) of 50 by 50 with C from (20, 20) is cut;
                // one wholly inside or wholly outside C is not.
                const platform::Rect J = platform::intersectionRect(layer->layerRect(), C);
                return removing && !rotated && pixelLayer(layer) && !platform::isEmptyRect(J) && J != layer->layerRect();
            };
            ZVUndoHolderProtocol::HolderList holders;
            for (const IMBaseLayer::Pointer& layer : affected)
                if (!isCut(layer))
                    holders.push_back(ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer));
            // Taken before the first change. The undo group stays null for now, because the layers
            // that are cut add their holders during the loop below.
            QVariantMap record = stateRecord(*document, view, nullptr, layerMasks, removing);
            document->_imageResize_addTextLayersInfoForOperation(1, affected, record);

            // The former guides are already in the record, so they can be replaced here.
            if (document->hasGuides())
                document->setRulersValue(document->guidesMovedByOffset({-x, -top}), kGuidesArrayKey);

            ZVDocumentSlices* state = document->slicesController();
            if (state && state->hasSlices()) {
                record.insert(slicesKey, slicesByUniqueID(*state));
                QVariantMap removedSlices;
                ZVDocumentSlices::SliceList removed;
                // A copy of the list. With the removal held back until after the loop, each index
                // is the slice's stacking place before the crop, which undo needs to put it back.
                const ZVDocumentSlices::SliceList slices = state->slices();
                for (std::size_t index = 0; index < slices.size(); ++index) {
                    const ZVSliceRecord::Pointer& slice = slices[index];
                    platform::Rect r = slice->rect;
                    if (rotated)
                        r = {std::round(r.origin.x), r.origin.y, std::round(r.size.width), std::round(r.size.height)};
                    // Shifts the slice to the new canvas and clips it there. For x 30 and top 20,
                    // a slice at (10, 10) of 40 by 40 moves to (-20, -10) and keeps (0, 0) of 20
                    // by 30. With less than one pixel left on either side it is removed.
                    r = platform::intersectionRect(platform::offsetRect(r, -x, -top), N);
                    if (r.size.width < 1 || r.size.height < 1) {
                        removed.push_back(slice);
                        removedSlices.insert(QString::number(slice->uniqueID), qint64(index));
                    } else {
                        state->setRect(r, slice);
                    }
                }
                state->removeSlices(removed, false);
                if (!removedSlices.isEmpty())
                    record.insert(removedSlicesKey, removedSlices);
            }

            LayerList removal;
            std::set<const IMBaseLayer*> moved;
            const auto moveBy = [&](const IMBaseLayer::Pointer& layer) {
                const platform::Point o = layer->layerOrigin();
                layer->setLayerOrigin({o.x - x, o.y - top});
                layer->setDirty(true);
                // Marks the layer as shifted, so that the pass over the layers that stay after the
                // removal does not shift it a second time.
                moved.insert(layer.get());
            };
            for (const IMBaseLayer::Pointer& layer : affected) {
                const std::shared_ptr<IMBitmapLayer> pixels = pixelLayer(layer);
                if (pixels && rotated) {
                    const platform::Rect L = layer->layerRect();
                    // The bounds after the turn, found in y-up coordinates because T is defined
                    // there: flipped up, turned, widened to whole pixels and flipped back.
                    const platform::Rect B = flipped(platform::integralRect(T.apply(flipped(L, H))), H);
                    // A layer turned wholly out of the crop is not rendered at all. It keeps its
                    // old place for now; if it has to stay, the pass after the removal shifts it.
                    if (removing && hasNoOverlap(B, C)) {
                        removal.push_back(layer);
                        continue;
                    }
                    // The old pixels under the rendering are replaced, so no
                    // unrotated pixel is left where the layer is kept.
                    const platform::Rect around = platform::unionRect(B, L);
                    // When pixels are removed, rendering everything would be wasted work: the
                    // region is limited to the crop and one pixel around it, so 100 by 50 becomes
                    // at most 102 by 52. cutTo trims that border afterwards.
                    const platform::Rect R =
                        removing ? platform::intersectionRect(around, platform::insetRect(C, -1, -1)) : around;
                    const platform::Rect after = renderRotated(model, pixels, T, R);
                    // Placed by the rectangle the rendering left, which may differ from both L and
                    // B.
                    layer->setLayerOrigin({after.origin.x - x, after.origin.y - top});
                    moved.insert(layer.get());
                    if (removing) {
                        // Tested against N and not C, since the origin is already in the new
                        // canvas's coordinates. A layer that touches just the one-pixel border
                        // ends up empty here and is removed.
                        const platform::Rect J = platform::intersectionRect(layer->layerRect(), N);
                        if (platform::isEmptyRect(J))
                            removal.push_back(layer);
                        else
                            cutTo(*pixels, J);
                    }
                    layer->setDirty(true);
                } else if (pixels && removing) {
                    const platform::Rect J = platform::intersectionRect(layer->layerRect(), C);
                    if (platform::isEmptyRect(J)) {
                        removal.push_back(layer);
                        continue;
                    }
                    // The former pixel buffer has to be fetched before cutTo changes the layer's
                    // pixels. Layers that are not cut got their holder before the loop.
                    if (isCut(layer))
                        holders.push_back(ZVLayerUndoHolder::undoHolderWithFormerPixelsOfLayer(
                            layer, pixels->layerPixelsHolder() ? pixels->layerPixelsHolder()->_imageBuffer() : nullptr));
                    cutTo(*pixels, J);
                    // cutTo leaves the origin at J in old coordinates, and this moves it to the
                    // new ones. With x and top both 20, a layer at (0, 0) cut to (20, 20) lands at
                    // (0, 0).
                    layer->setLayerOrigin({J.origin.x - x, J.origin.y - top});
                    moved.insert(layer.get());
                } else {
                    // Reached by groups and live text, and by pixel layers too when nothing is
                    // turned or removed.
                    moveBy(layer);
                    // A group's extent follows its children: it is tested once they are.
                    if (removing && !layer->isGroupLayer() && hasNoOverlap(layer->layerRect(), N))
                        removal.push_back(layer);
                }
            }

            if (!removal.empty()) {
                // A group goes only when every layer under it goes.
                std::set<const IMBaseLayer*> removed;
                for (const IMBaseLayer::Pointer& layer : removal)
                    removed.insert(layer.get());
                // A group around another can go only once the inner one is marked as removed.
                // Walking backwards settles inner groups first, as long as the list puts a group
                // ahead of its sublayers.
                for (auto group = layers.rbegin(); group != layers.rend(); ++group) {
                    const auto asGroup = std::dynamic_pointer_cast<IMGroupLayer>(*group);
                    if (!asGroup)
                        continue;
                    const LayerList under = asGroup->flatListOfSublayers();
                    // std::all_of is true for an empty range, so without the first test a group
                    // that was empty before the crop would be removed.
                    if (!under.empty() && std::all_of(under.begin(), under.end(), [&](const IMBaseLayer::Pointer& l) {
                            return removed.count(l.get()) > 0;
                        })) {
                        removed.insert(group->get());
                        removal.push_back(*group);
                    }
                }
                LayerList treeLayers;
                // Masks that fell outside are left out here; they stay with their owner and are
                // shifted below.
                for (const IMBaseLayer::Pointer& layer : removal)
                    if (!masks.count(layer.get()))
                        treeLayers.push_back(layer);
                if (!treeLayers.empty())
                    model.removeLayers(treeLayers);
                // What stays (masks, the last top-level layer) stays in
                // register with the new canvas.
                const LayerList kept = model.layers();
                for (const IMBaseLayer::Pointer& layer : removal) {
                    const bool inTree = std::find(kept.begin(), kept.end(), layer) != kept.end();
                    if ((inTree || masks.count(layer.get())) && !moved.count(layer.get()))
                        moveBy(layer);
                }
            }
            // A document is not left without layers: if the removal took them all, an empty one is
            // put in the tree.
            if (model.layers().empty()) {
                auto untitled = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::smallHolder(),
                                                                     ZVLocalizedString("Untitled Layer"));
                model.rootLayer()->addSublayer(untitled);
            }

            // Inserted only now, when the cut layers have added their holders, and before the
            // registration, which captures the record as it is at that moment.
            record.insert(undoGroupKey, QVariant::fromValue(ZVLayerUndoHolderGroup::initWithUndoHoldersArray(holders)));
            ZVCropTool::registerCropUndo(*document, record);
            showCanvasOfSize(*document, view, {w, h});
        }

        view->setNeedsDisplay();
        if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared())
            palette->updateThumbnailOfLayersIfExists(nullptr);
        if (QWidget* window = view->window())
            window->activateWindow();
        view->setFocus();
        if (ZVDrawWindowController* controller = windowController(); controller && controller->isInFullScreen())
            view->setFrameOrigin({0, 0});
    }
    // Ends the crop on each path, even without a document or with a refused size.
    m_cropTransform.reset();
    if (ZVDocumentSlices* slices = document ? document->slicesController() : nullptr)
        slices->previewDidEndRealTimeOperation();
}

// Undo and redo.

void ZVCropTool::registerCropUndo(ZVDocument& document, const QVariantMap& record)
{
    platform::UndoManager* manager = document.undoManager();
    if (!manager)
        return;
    // The target identifies the undo action to the manager; the handler itself does not use it.
    // The document stands in when no palette tool exists.
    const void* target = paletteCropTool() ? static_cast<const void*>(paletteCropTool()) : &document;
    ZVDocument* crops = &document;
    // The document's own undo manager goes with the document.
    manager->registerUndoWithTarget(target, [crops, record] { _cropUndo(*crops, record); });
    manager->setActionName(ZVLocalizedString("Crop"));
}

void ZVCropTool::_cropUndo(ZVDocument& document, const QVariantMap& U)
{
    IMMagickWand& model = document.magickWand();
    ZVDrawWindowController* controller = dynamic_cast<ZVDrawWindowController*>(document.mainWindowController());
    ZVView* view = controller ? controller->view() : nullptr;

    const QSizeF recordedSize = U.value(ZVCropOperation::imageSizeKey).toSizeF();
    const platform::Size s{recordedSize.width(), recordedSize.height()};
    const bool removing = U.value(ZVCropOperation::isRemoveKey).toBool();
    const auto g = U.value(ZVCropOperation::undoGroupKey).value<ZVLayerUndoHolderGroup::Pointer>();
    const LayerList layerMasks = U.value(ZVCropOperation::layerMasksArrayKey).value<LayerList>();

    // Saves the state about to be replaced, so it comes before the first restore. The group holds
    // the model's present layers, and the crop's mask list is handed on so that the next turn
    // finds the same masks.
    QVariantMap R = stateRecord(document, view, ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(model.layers()),
                                layerMasks, removing);
    // Handed on unchanged in both directions: the slices the crop removed, with their places, stay
    // the same however often it is undone and redone.
    if (U.contains(ZVCropOperation::removedSlicesKey))
        R.insert(ZVCropOperation::removedSlicesKey, U.value(ZVCropOperation::removedSlicesKey));
    const QVariant guides = U.value(ZVCropOperation::guidesKey);
    document.setRulersValue(guides.isValid() ? guides : QVariant(), kGuidesArrayKey);
    const LayerList recordedLayers = g ? g->layers() : LayerList();
    document._imageResize_addTextLayersInfoForOperation(1, recordedLayers, R);

    // The size goes before the selection, because a new size empties the selection and would undo
    // the restore below.
    model.setImageSize(s);
    if (view)
        view->setBaseSize(s);

    IMSelectionServices* selection = model.selectionController();
    if (selection)
        selection->willChangeSelection();
    if (const auto holder = U.value(ZVCropOperation::selectionHolderKey).value<ZVSelectionUndoHolder::Pointer>())
        holder->restoreState();
    if (selection)
        selection->selectionChanged();

    // The layers' own states come back first, then the masks, and last the tree, which is recorded
    // only for a crop that removes.
    if (g)
        g->restoreState();
    for (const QString& key : {ZVCropOperation::masksKey, ZVCropOperation::layerMasksKey})
        if (const auto group = U.value(key).value<ZVLayerUndoHolderGroup::Pointer>())
            group->restoreState();
    if (removing)
        if (const auto root = U.value(ZVCropOperation::rootLayerHolderKey).value<std::shared_ptr<ZVLayerUndoHolder>>())
            root->restoreState();

    ZVDocumentSlices* state = document.slicesController();
    // Must be read before the slices are changed below and before R is registered. If the document
    // has no slices now, the key is missing and reads as an empty map next time.
    if (state && state->hasSlices())
        R.insert(ZVCropOperation::slicesKey, slicesByUniqueID(*state));

    const QVariantMap textLayers = U.value(kTextLayersInfoKey).toMap();
    for (const IMBaseLayer::Pointer& layer : recordedLayers) {
        // Live text takes its geometry from the saved info, found by unique ID. Layers without an
        // entry are skipped.
        const std::shared_ptr<IMBitmapLayer> text = unrasterizedText(layer);
        if (text && textLayers.contains(text->uniqueID()))
            text->TT_resizeWithExactInfo(textLayers.value(text->uniqueID()).toMap());
    }
    model.setDirty(true);
    // R is complete at this point: the slices below are changed from U, and their present state is
    // already saved in it.
    registerCropUndo(document, R);

    // Slices: those the crop removed go again when going to the cropped
    // state, and come back at their old places when leaving it.
    const QVariantMap recordedSlices = U.value(ZVCropOperation::slicesKey).toMap();
    const QVariantMap removedSlices = U.value(ZVCropOperation::removedSlicesKey).toMap();
    if (state) {
        ZVDocumentSlices::SliceList removeAgain;
        // On undo the record lists the removed slices as well, so nothing matches. On redo it
        // holds those left after the crop, so each removed ID is missing from it and its slice
        // goes again.
        for (auto entry = removedSlices.cbegin(); entry != removedSlices.cend(); ++entry)
            if (!recordedSlices.contains(entry.key()))
                if (const ZVSliceRecord::Pointer slice = state->sliceWithUniqueID(entry.key().toInt()))
                    removeAgain.push_back(slice);
        state->removeSlices(removeAgain, false);
        QStringList keys = recordedSlices.keys();
        // Slices that stayed have no entry, get -1 and come first; the removed ones follow by
        // rising old index, so each insertion finds the lower places filled. If B (1) and D (3)
        // were removed from A B C D E, then A C E becomes A B C E and then A B C D E.
        std::stable_sort(keys.begin(), keys.end(), [&removedSlices](const QString& a, const QString& b) {
            return removedSlices.value(a, -1).toLongLong() < removedSlices.value(b, -1).toLongLong();
        });
        const platform::Rect restoredCanvas{{0, 0}, s};
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const auto recorded = recordedSlices.value(keys[i]).value<ZVSliceRecord::Pointer>();
            // Entries that hold no record, and slices wholly outside the restored canvas, are
            // passed over.
            if (!recorded || !platform::intersectsRect(recorded->rect, restoredCanvas))
                continue;
            // A slice still present gets back just its rectangle. A missing one is inserted as a
            // new copy, so that later changes to it do not reach the record.
            if (const ZVSliceRecord::Pointer present = state->sliceWithUniqueID(recorded->uniqueID))
                state->setRect(recorded->rect, present);
            else
                state->_insertSlice(std::make_shared<ZVSliceRecord>(*recorded),
                                    qint32(removedSlices.value(keys[i], i).toLongLong()));
        }
    }

    if (ZVDocumentCanvasView* canvas = controller ? controller->mainView() : nullptr) {
        // The frame gets its restored size first: the saved visible rectangle belongs to that
        // size, and scrolling earlier could be held back by the old frame.
        canvas->updateFrameWithNewZoomValue();
        const QRectF visible = U.value(ZVCropOperation::visibleZVViewRectKey).toRectF();
        canvas->scrollRectToVisible({visible.x(), visible.y(), visible.width(), visible.height()});
    }
    if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared())
        palette->reloadTable();
    if (controller)
        controller->redrawWithThreads(false);
    if (view)
        view->setNeedsDisplay();
    if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared())
        palette->updateThumbnailOfLayersIfExists(nullptr);
}
