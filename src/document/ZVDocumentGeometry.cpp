// Whole-image geometry of the document: Image Size resamples every layer,
// mask and the selection; Canvas Size moves them by one offset; the turns
// and mirrors move their pixels exactly. Each is one undo step whose handler
// builds the opposite record from the present state, restores the recorded
// one and registers itself again, so one handler serves undo and redo.

#include "document/ZVDocument.h"
#include "document/ZVDocumentGeometrySupport.h"
#include "document/ZVDocumentServices.h"

#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMSelectionLayer.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "model/ZVSelectionUndoHolder.h"
#include "model/ZVTextToolInterface.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UndoManager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

using namespace zvgeometry;

// The commands share one path: the present state goes into a QVariantMap under string keys, the
// layers, slices, guides and selection are changed, and registerGeometryUndo ties the map to a
// handler. The order matters, because an entry recorded after its change would bring back the
// changed state. The selection travels as a layer, which is taken off the model, changed along
// with the other items and made into a selection again once the canvas has its new size. Guides
// and slices go back from recorded values, not by inverse arithmetic, so rounding cannot build up
// over undo and redo.
const QString kGroupHolderKey = QStringLiteral("groupHolder");
const QString kOldSizeKey = QStringLiteral("oldSize");
const QString kSelectionHolderKey = QStringLiteral("selectionUndoHolder");

// Farther than any canvas and layer reach together.
constexpr double kLargestOffset = 1000000;

// Halves away from zero.
double rounded(double value) { return std::round(value); }

// An accepted size becomes the model's size, by which the next Image Size and its undo divide, so
// both sides must be finite and at least 1.
bool isAcceptedSize(platform::Size size)
{
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 1 && size.height >= 1
           && size.width <= kLargestSide && size.height <= kLargestSide;
}

// An item's place and pixel size after Image Size: both edges rounded, and a
// sliver scaled below one pixel keeps one column or row.
platform::Rect scaledRect(const platform::Rect& r, double widthRatio, double heightRatio)
{
    const double x0 = rounded(r.origin.x * widthRatio);
    const double y0 = rounded(r.origin.y * heightRatio);
    // Rounding edges instead of widths keeps touching items touching. At ratio 0.5, items spanning
    // 0 to 3 and 3 to 6 become 0 to 2 and 2 to 3; a width of 1.5 rounded by itself to 2 would
    // carry the second to 4. A one-pixel item at 4 scaled by 0.25 has both edges at 1, and the
    // minimum keeps it one pixel wide.
    const double columns = std::max(1.0, rounded((r.origin.x + r.size.width) * widthRatio) - x0);
    const double rows = std::max(1.0, rounded((r.origin.y + r.size.height) * heightRatio) - y0);
    return {x0, y0, columns, rows};
}

// A layer may grow up to the canvas's bound; one larger already may keep
// its size or shrink.
bool isAcceptedScaling(const platform::Rect& r, double widthRatio, double heightRatio)
{
    const platform::Size scaled = scaledRect(r, widthRatio, heightRatio).size;
    return std::isfinite(scaled.width) && std::isfinite(scaled.height)
           && scaled.width <= std::max(kLargestSide, r.size.width)
           && scaled.height <= std::max(kLargestSide, r.size.height);
}

// A group's own origin does not move (its extent follows its children); its
// mask does.
void moveWithItsMask(IMBaseLayer& layer, platform::Point offset)
{
    layer.setLayerOrigin({layer.layerOrigin().x + offset.x, layer.layerOrigin().y + offset.y});
    // Canvas Size walks model.layers(), whose masks are not entries of their own, so the mask is
    // moved along with its owner here. A list from layersWithTheirMasks must not go through this
    // function, or each mask would move twice.
    if (const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(layer)) {
        mask->setLayerOrigin({mask->layerOrigin().x + offset.x, mask->layerOrigin().y + offset.y});
        mask->setDirty(true);
    }
    layer.setDirty(true);
}

// Every layer of the tree in pre-order, each followed by its mask.
LayerList layersWithTheirMasks(const IMMagickWand& model)
{
    LayerList list;
    for (const IMBaseLayer::Pointer& layer : model.layers()) {
        list.push_back(layer);
        if (std::shared_ptr<IMBitmapLayerMask> mask = maskOf(*layer))
            list.push_back(std::move(mask));
    }
    return list;
}

// The selection layer taken off the selection model, so that changing it
// leaves the model's own cache alone; none without a selection.
std::shared_ptr<IMSelectionLayer> takeSelectionLayer(IMSelectionServices* selection)
{
    if (!selection || !selection->hasSelection())
        return nullptr;
    // The shared pointer is taken before the model drops its own, which keeps the layer alive for
    // the caller to change and hand back through makeSelectionFromMask.
    std::shared_ptr<IMSelectionLayer> layer = selection->selectionLayer();
    selection->_clearSelectionLayer();
    return layer;
}

void addSelectionHolder(QVariantMap& record, IMSelectionServices* selection)
{
    // A holder is recorded even when nothing is selected. Only a model without a selection
    // controller leaves the key out, and restoreSelectionHolder then has nothing to do.
    if (selection)
        record.insert(kSelectionHolderKey, QVariant::fromValue(
                                               ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection)));
}

void restoreSelectionHolder(const QVariantMap& record)
{
    if (const auto holder = valueOf<ZVSelectionUndoHolder::Pointer>(record, kSelectionHolderKey))
        holder->restoreState();
}

// A turn or mirror only moves live text: its box, draw offset and anchor go
// back as they were recorded, with no new layout that could shift them.
void restoreTextGeometry(const LayerList& layers, const QVariantMap& record)
{
    const QVariantMap textLayers = record.value(kTextLayersInfoKey).toMap();
    for (const IMBaseLayer::Pointer& layer : layers) {
        const std::shared_ptr<IMBitmapLayer> text = unrasterizedText(layer);
        // Text that has been rasterized since the record was made, or that has no entry in it,
        // keeps its present geometry.
        if (!text || !textLayers.contains(text->uniqueID()))
            continue;
        const QVariantMap entry = textLayers.value(text->uniqueID()).toMap();
        text->TT_setLayerOrigin(pointFromString(entry.value(QStringLiteral("_ORIGIN_POINT_")).toString()), true);
        text->TT_setLayerSize(sizeFromString(entry.value(QStringLiteral("_SIZE_")).toString()));
        text->TT_setDrawOffsetPoint(pointFromString(entry.value(QStringLiteral("_DRAW_OFFSET_")).toString()));
        text->TT_setOriginalMouseDownPoint(pointFromString(entry.value(QStringLiteral("_MOUSE_DOWN_POINT_")).toString()));
        text->setDirty(true);
    }
}

// Nothing was changed; the person is told why.
void refuseImageSize(ZVDocument& document, const QString& reason)
{
    ZV_LOG(QStringLiteral("Image Size refused: %1").arg(reason));
    document.presentError(platform::Error(QStringLiteral("ZVDocumentErrorDomain"), ENOMEM,
                                          {{platform::Error::LocalizedDescriptionKey,
                                            ZVLocalizedString("The image size could not be changed.")},
                                           {platform::Error::LocalizedFailureReasonKey, reason}}));
}

// Puts back the saved state of the layers a command had changed when it gave up.
void restoreChangedLayers(const ZVLayerUndoHolderGroup& group, const LayerList& changed)
{
    // Only layers whose resample succeeded are in the list. The one that failed and those after it
    // have not been changed, so their holders stay unused.
    for (const ZVLayerUndoHolder::Pointer& holder : group.holders())
        if (std::find(changed.begin(), changed.end(), holder->layer()) != changed.end())
            holder->restoreState();
}

} // namespace

// Shared steps.

QVariantMap ZVDocument::sliceRectsByUniqueID() const
{
    // Map keys are strings, so the slice's number is written as decimal text, and
    // restoreSliceRects reads it back with toInt. A slice added after the record was made has no
    // entry and keeps its rectangle.
    QVariantMap rects;
    if (m_slicesController) {
        for (const ZVSliceRecord::Pointer& slice : m_slicesController->slices())
            rects.insert(QString::number(slice->uniqueID), stringFromRect(slice->rect));
    }
    return rects;
}

void ZVDocument::restoreSliceRects(const QVariant& rects)
{
    const QVariantMap recorded = rects.toMap();
    if (!m_slicesController)
        return;
    for (auto entry = recorded.cbegin(); entry != recorded.cend(); ++entry) {
        // A slice deleted since is skipped.
        if (const ZVSliceRecord::Pointer slice = m_slicesController->sliceWithUniqueID(entry.key().toInt()))
            m_slicesController->setRect(rectFromString(entry.value().toString()), slice);
    }
}

void ZVDocument::restoreGuides(const QVariant& guides)
{
    setRulersValue(guides, kGuidesArrayKey);
}

// To be called once the model has its final size. The commands Image Size and Canvas Size ask for
// recentring, while the turns and the undo handlers do not. The layers passed are those whose
// thumbnails in the palette are refreshed.
void ZVDocument::showNewCanvasSize(platform::Size size, const LayerList& layers, bool recentreInFullScreen)
{
    ZVDocumentWindowController* controller = mainWindowController();
    if (ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr) {
        view->setBaseSize(size);
        view->updateFrameWithNewZoomValue();
        if (recentreInFullScreen && applicationIsFullScreen())
            view->centerScrollView();
        view->setNeedsDisplay();
        view->setClipViewNeedsDisplay();
    }
    mainWindowControllerImageChanged();
    if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared(); palette && !layers.empty())
        palette->updateThumbnailOfLayersIfExists(&layers);
}

void ZVDocument::registerGeometryUndo(void (ZVDocument::*handler)(const QVariantMap&), const QVariantMap& record,
                                      const QString& actionName)
{
    platform::UndoManager* manager = undoManager();
    // Without an undo manager the change already made stands, with no way back.
    if (!manager)
        return;
    // The undo manager can hold the closure longer than the document lives. The weak pointer then
    // makes a late call do nothing instead of reaching a destroyed object. The record is captured
    // by value, so later changes to the caller's map do not reach it.
    std::weak_ptr<ZVDocument*> lifetime = m_lifetime;
    manager->registerUndoWithTarget(this, [lifetime, handler, record] {
        if (const auto document = lifetime.lock())
            ((**document).*handler)(record);
    });
    manager->setActionName(actionName);
}

// Image Size.

void ZVDocument::_imageResize_addTextLayersInfoForOperation(std::int32_t operation, const LayerList& layers,
                                                            QVariantMap& dictionary) const
{
    QVariantMap textLayers;
    for (const IMBaseLayer::Pointer& layer : layers) {
        const std::shared_ptr<IMBitmapLayer> text = unrasterizedText(layer);
        if (!text)
            continue;
        // restoreTextGeometry reads these entries back by the same literal keys and string
        // formats, so a change here has to be made there too.
        QVariantMap entry{
            {QStringLiteral("_ORIGIN_POINT_"), stringFromPoint(text->TT_getLayerOrigin())},
            {QStringLiteral("_SIZE_"), stringFromSize(text->TT_getLayerSize())},
            {QStringLiteral("_DRAW_OFFSET_"), stringFromPoint(text->TT_getDrawOffsetPoint())},
            {QStringLiteral("_MOUSE_DOWN_POINT_"), stringFromPoint(text->TT_getOriginalMouseDownPoint())},
        };
        // Image Size passes 0 because it resizes the text itself, so the text storage must be
        // recorded as well. The turns pass 1: they only move the box.
        if (operation == 0)
            entry.insert(QStringLiteral("_ATT_STRING_"), text->TT_textStorageCopy());
        textLayers.insert(text->uniqueID(), entry);
    }
    if (!textLayers.isEmpty())
        dictionary.insert(kTextLayersInfoKey, textLayers);
}

// The stages are checking, recording, resampling, and then changing text, slices, guides,
// resolution, canvas size and selection. The undo step is registered only after all of them, so a
// refusal or a failed resample leaves no step behind.
void ZVDocument::resizeImageWithInfo(const QVariantMap& info)
{
    IMMagickWand& model = *m_magickWand;
    const platform::Size newSize = sizeFromString(info.value(QStringLiteral("size")).toString());
    const float resolution = info.value(QStringLiteral("resolution")).toFloat();
    const std::int32_t resolutionType = info.value(QStringLiteral("resolutionType")).toInt();
    // toFloat gives 0 for a missing or unreadable value, so an absent resolution is refused here
    // as well.
    if (!isAcceptedSize(newSize) || !std::isfinite(resolution) || resolution <= 0) {
        ZV_LOG(QStringLiteral("Image Size refused: size %1, resolution %2")
                   .arg(info.value(QStringLiteral("size")).toString())
                   .arg(resolution));
        return;
    }
    IMSelectionServices* selection = model.selectionController();
    // A running move of selected pixels has to end before the layers are listed and saved, or the
    // record would hold a half-finished move.
    if (selection)
        selection->endSelectionContentMove();

    LayerList items = layersWithTheirMasks(model);
    const platform::Size oldSize = model.imageSize();
    // Each axis has its own ratio, so the proportions may change: going from 4000 by 3000 to 1000
    // by 1500 gives 0.25 and 0.5.
    const double widthRatio = newSize.width / oldSize.width;
    const double heightRatio = newSize.height / oldSize.height;
    // Layers reach beyond the canvas, so the canvas's bound does not bound them.
    for (const IMBaseLayer::Pointer& item : items) {
        // A group is skipped because its extent follows its children, and these are checked as
        // items of the same list.
        if (!item->isGroupLayer() && !isAcceptedScaling(item->layerRect(), widthRatio, heightRatio)) {
            refuseImageSize(*this, ZVLocalizedString("A layer would be more than %1 pixels wide or high.")
                                .arg(kLargestSide, 0, 'f', 0));
            return;
        }
    }

    const QString actionName = ZVLocalizedString("Image Size");
    const ZVLayerUndoHolderGroup::Pointer group = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(items);
    group->setActionName(actionName);

    QVariantMap record{
        {kGroupHolderKey, QVariant::fromValue(group)},
        {kOldSizeKey, stringFromSize(oldSize)},
        {QStringLiteral("dpiType"), model.imageUnits()},
        {QStringLiteral("dpi"), stringFromSize(model.imageResolution())},
    };
    addSelectionHolder(record, selection);
    if (hasGuides())
        record.insert(kGuidesKey, guides());
    _imageResize_addTextLayersInfoForOperation(0, items, record);

    // This comes after the selection holder has saved the selection and after the group holder was
    // built. The group therefore does not cover the selection layer; undo brings the selection
    // back through its own holder.
    const std::shared_ptr<IMSelectionLayer> selectionLayer = takeSelectionLayer(selection);
    if (selectionLayer)
        items.push_back(selectionLayer);

    // The pixels first, as they alone can fail: a resample that cannot be
    // made puts back what was resampled before it, and nothing else has
    // changed yet.
    LayerList resampled;
    for (const IMBaseLayer::Pointer& item : items) {
        // An item for which pixelsOf gives nothing is passed over; live text is resized by the
        // loop that follows.
        const ZVLayerPixelsHolder::Pointer pixels = pixelsOf(item);
        if (!pixels)
            continue;
        const platform::Rect scaled = scaledRect(item->layerRect(), widthRatio, heightRatio);
        if (!pixels->resizeImageToColumns(std::uint64_t(scaled.size.width), std::uint64_t(scaled.size.height))) {
            restoreChangedLayers(*group, resampled);
            refuseImageSize(*this, ZVLocalizedString("There is not enough memory."));
            return;
        }
        // The origin changes and the item joins the list only after its resample has succeeded, so
        // the list names exactly the items to put back if a later one fails.
        item->setLayerOrigin(scaled.origin);
        item->setDirty(true);
        resampled.push_back(item);
    }
    QVariantMap textInfo = info;
    textInfo.insert(QStringLiteral("__widthRatio"), float(widthRatio));
    textInfo.insert(QStringLiteral("__heightRatio"), float(heightRatio));
    for (const IMBaseLayer::Pointer& item : items) {
        if (const std::shared_ptr<IMBitmapLayer> text = unrasterizedText(item)) {
            text->TT_resizeWithInfo(textInfo);
            text->setDirty(true);
        }
    }

    if (hasSlices()) {
        record.insert(kSlicesKey, sliceRectsByUniqueID());
        // The loop walks a copy of the list, so it does not depend on the controller's own list
        // while setRect works on it.
        for (const ZVSliceRecord::Pointer& slice : ZVDocumentSlices::SliceList(m_slicesController->slices())) {
            const platform::Rect r = slice->rect;
            // Edges are rounded as for layers, which keeps adjoining slices adjoining: at ratio
            // 0.5, slices 0 to 5 and 5 to 9 become 0 to 3 and 3 to 5.
            const double x0 = rounded(r.origin.x * widthRatio);
            const double y0 = rounded(r.origin.y * heightRatio);
            const double x1 = rounded((r.origin.x + r.size.width) * widthRatio);
            const double y1 = rounded((r.origin.y + r.size.height) * heightRatio);
            m_slicesController->setRect({x0, y0, x1 - x0, y1 - y0}, slice);
        }
    }
    if (hasGuides())
        setRulersValue(guidesCopyWithWRatio(float(widthRatio), float(heightRatio)), kGuidesArrayKey);

    // The type in the info counts from 0 and the model's unit from 1: type 0 becomes unit 1,
    // inches, and type 1 becomes unit 2, centimetres.
    model.setImageUnits(resolutionType + 1);
    model.setImageResolution({resolution, resolution});
    model.setImageSize(newSize);
    // The selection is rebuilt from the resampled mask only after the size is set, because a size
    // change empties it.
    if (selectionLayer)
        model.makeSelectionFromMask(selectionLayer, false);

    registerGeometryUndo(&ZVDocument::_imageResizeUndoWithDict, record, group->actionName());

    showNewCanvasSize(model.imageSize(), items, true);
    if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
        textTool->TT_updateFontPanelsWithSelectedLayers();
}

// Each part of the opposite record must be filled before the same part is restored: layers, text
// and guides before restoreState and restoreGuides, slices before restoreSliceRects, and the
// selection before the canvas size changes.
void ZVDocument::_imageResizeUndoWithDict(const QVariantMap& record)
{
    IMMagickWand& model = *m_magickWand;
    IMSelectionServices* selection = model.selectionController();
    if (selection)
        selection->endSelectionContentMove();

    // A record without its group holder is ignored: nothing is restored and no opposite step is
    // registered.
    const auto holder = valueOf<ZVLayerUndoHolderGroup::Pointer>(record, kGroupHolderKey);
    if (!holder)
        return;
    const LayerList layers = holder->layers();
    const platform::Size oldSize = sizeFromString(record.value(kOldSizeKey).toString());
    const platform::Size presentSize = model.imageSize();

    // The opposite covers the holder's own layers, not the model's present list, so undo and redo
    // keep working on the same set.
    const ZVLayerUndoHolderGroup::Pointer present = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(layers);
    present->setActionName(holder->actionName());
    QVariantMap opposite{
        {kGroupHolderKey, QVariant::fromValue(present)},
        {kOldSizeKey, stringFromSize(presentSize)},
        {QStringLiteral("dpiType"), model.imageUnits()},
        {QStringLiteral("dpi"), stringFromSize(model.imageResolution())},
    };
    _imageResize_addTextLayersInfoForOperation(0, layers, opposite);
    if (hasGuides())
        opposite.insert(kGuidesKey, guides());

    holder->restoreState();
    restoreGuides(record.value(kGuidesKey));
    model.setImageResolution(sizeFromString(record.value(QStringLiteral("dpi")).toString()));
    model.setImageUnits(record.value(QStringLiteral("dpiType")).toInt());

    if (hasSlices())
        opposite.insert(kSlicesKey, sliceRectsByUniqueID());
    addSelectionHolder(opposite, selection);

    registerGeometryUndo(&ZVDocument::_imageResizeUndoWithDict, opposite, holder->actionName());

    const QVariantMap textLayers = record.value(kTextLayersInfoKey).toMap();
    for (const IMBaseLayer::Pointer& layer : layers) {
        const std::shared_ptr<IMBitmapLayer> text = unrasterizedText(layer);
        // Recorded text gets its exact earlier geometry and content back, with no rounding from a
        // ratio.
        if (text && textLayers.contains(text->uniqueID())) {
            text->TT_resizeWithExactInfo(textLayers.value(text->uniqueID()).toMap());
        } else if (text) {
            text->setDirty(true);
            QVariantMap ratios;
            // Text that is live now but has no entry can only be scaled back. The ratio is the
            // inverse of the command's: undoing 4000 to 1000 gives 4000 / 1000 = 4.
            ratios.insert(QStringLiteral("__widthRatio"), float(oldSize.width / presentSize.width));
            ratios.insert(QStringLiteral("__heightRatio"), float(oldSize.height / presentSize.height));
            text->TT_resizeWithInfo(ratios);
        } else {
            layer->setDirty(true);
        }
    }
    restoreSliceRects(record.value(kSlicesKey));

    // The size is set before the selection is restored, since the other order would empty the
    // restored selection.
    model.setImageSize(oldSize);
    restoreSelectionHolder(record);
    showNewCanvasSize(model.imageSize(), layers, false);
}

// Canvas Size.

void ZVDocument::setCanvasSizeWithInfo(const QVariantMap& info)
{
    IMMagickWand& model = *m_magickWand;
    const platform::Size newSize = sizeFromString(info.value(QStringLiteral("size")).toString());
    if (!isAcceptedSize(newSize)) {
        ZV_LOG(QStringLiteral("Canvas Size refused: size %1").arg(info.value(QStringLiteral("size")).toString()));
        return;
    }
    IMSelectionServices* selection = model.selectionController();
    const QString offsetKey = QStringLiteral("layersOffset");
    // Without an offset entry the offset is zero: the layers stay where they are, and the record
    // gets no offset either.
    const bool moves = info.contains(offsetKey);
    const platform::Point offset = moves ? pointFromString(info.value(offsetKey).toString()) : platform::Point{};
    // Whole pixels, as the sheet sends them: anything else could not be taken back exactly.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || std::abs(offset.x) > kLargestOffset
        || std::abs(offset.y) > kLargestOffset || offset.x != std::round(offset.x) || offset.y != std::round(offset.y)) {
        ZV_LOG(QStringLiteral("Canvas Size refused: offset %1").arg(info.value(offsetKey).toString()));
        return;
    }
    if (selection)
        selection->endSelectionContentMove();
    QVariantMap record{{QStringLiteral("_canvasSize"), stringFromSize(model.imageSize())}};
    addSelectionHolder(record, selection);
    // Undo moves the layers back by the negated offset, so no layer holders are needed: (10, -5)
    // is recorded as (-10, 5). This is exact because the check above lets only whole numbers
    // through.
    if (moves)
        record.insert(offsetKey, stringFromPoint({-offset.x, -offset.y}));
    if (hasGuides())
        record.insert(kGuidesKey, guides());

    _addSlicesInfoDictionaryToMutableDictionary(record, offset);
    LayerList items = model.layers();
    setRulersValue(guidesMovedByOffset(offset), kGuidesArrayKey);
    const std::shared_ptr<IMSelectionLayer> selectionLayer = takeSelectionLayer(selection);
    // The selection layer joins the list so that it moves by the same offset as the picture
    // beneath it.
    if (selectionLayer)
        items.push_back(selectionLayer);
    for (const IMBaseLayer::Pointer& item : items)
        moveWithItsMask(*item, offset);
    model.setImageSize(newSize);

    registerGeometryUndo(&ZVDocument::_canvasSizeUndoWithInfo, record, ZVLocalizedString("Canvas Size"));
    if (selectionLayer)
        model.makeSelectionFromMask(selectionLayer, false);
    showNewCanvasSize(model.imageSize(), items, true);
}

void ZVDocument::_canvasSizeUndoWithInfo(const QVariantMap& record)
{
    IMMagickWand& model = *m_magickWand;
    IMSelectionServices* selection = model.selectionController();
    if (selection)
        selection->endSelectionContentMove();

    const QString offsetKey = QStringLiteral("layersOffset");
    const platform::Point offset = pointFromString(record.value(offsetKey).toString());
    QVariantMap opposite{{QStringLiteral("_canvasSize"), stringFromSize(model.imageSize())}};
    // The offset is negated once more, so undo and redo alternate between (-10, 5) and (10, -5).
    if (record.contains(offsetKey))
        opposite.insert(offsetKey, stringFromPoint({-offset.x, -offset.y}));
    if (hasGuides())
        opposite.insert(kGuidesKey, guides());
    if (hasSlices())
        opposite.insert(kSlicesKey, sliceRectsByUniqueID());
    // The opposite is complete and registered before the first restoring call below, so it
    // describes the canvas as it was when the handler began.
    addSelectionHolder(opposite, selection);
    registerGeometryUndo(&ZVDocument::_canvasSizeUndoWithInfo, opposite, ZVLocalizedString("Canvas Size"));

    restoreGuides(record.value(kGuidesKey));
    model.setImageSize(sizeFromString(record.value(QStringLiteral("_canvasSize")).toString()));
    const LayerList layers = model.layers();
    // The selection is not moved with the layers here; its holder puts the recorded one back after
    // the size is set.
    for (const IMBaseLayer::Pointer& layer : layers)
        moveWithItsMask(*layer, offset);
    restoreSliceRects(record.value(kSlicesKey));
    restoreSelectionHolder(record);
    model.setDirty(true);
    showNewCanvasSize(model.imageSize(), layers, false);
}

// Rotate and flip.

void ZVDocument::imageRotate180() { rotateCanvas(CanvasTurn::half); }
void ZVDocument::imageRotate90CW() { rotateCanvas(CanvasTurn::clockwise); }
void ZVDocument::imageRotate90CCW() { rotateCanvas(CanvasTurn::counterClockwise); }
void ZVDocument::imageFlipHorizontal() { rotateCanvas(CanvasTurn::flipHorizontal); }
void ZVDocument::imageFlipVertical() { rotateCanvas(CanvasTurn::flipVertical); }

void ZVDocument::rotateCanvas(CanvasTurn turn)
{
    IMMagickWand& model = *m_magickWand;
    IMSelectionServices* selection = model.selectionController();
    if (selection)
        selection->endSelectionContentMove();
    // The old size is read before a quarter turn swaps the model's sides. All the formulas below
    // take W and H from the old canvas.
    const platform::Size size = model.imageSize();
    const double W = size.width;
    const double H = size.height;
    // Open text editing is committed before the layers are recorded, so that the record and the
    // turn work on the finished text.
    commitTextEditing();

    // The rotate strings carry %C where the degree sign goes; a translation without that marker
    // shows no sign.
    const QString degree = QString(QChar(0x00B0));
    QString actionName;
    switch (turn) {
    case CanvasTurn::half:
        actionName = ZVLocalizedString("Rotate Canvas 180%C").replace(QLatin1String("%C"), degree);
        break;
    case CanvasTurn::clockwise:
        actionName = ZVLocalizedString("Rotate Canvas 90%C Right").replace(QLatin1String("%C"), degree);
        break;
    case CanvasTurn::counterClockwise:
        actionName = ZVLocalizedString("Rotate Canvas 90%C Left").replace(QLatin1String("%C"), degree);
        break;
    case CanvasTurn::flipHorizontal:
        actionName = ZVLocalizedString("Flip Canvas Horizontal");
        break;
    case CanvasTurn::flipVertical:
        actionName = ZVLocalizedString("Flip Canvas Vertical");
        break;
    }
    const bool quarter = turn == CanvasTurn::clockwise || turn == CanvasTurn::counterClockwise;

    // The selection goes in the record and comes back after the canvas size
    // is set: a selection step of its own would run before the size is set
    // back on the redo of a quarter turn, and the size change empties it.
    QVariantMap record;
    addSelectionHolder(record, selection);
    const std::shared_ptr<IMSelectionLayer> selectionLayer = takeSelectionLayer(selection);
    if (quarter)
        model.setImageSize({H, W});

    LayerList items = layersWithTheirMasks(model);
    const ZVLayerUndoHolderGroup::Pointer group = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(items);
    group->setActionName(actionName);
    record.insert(kGroupHolderKey, QVariant::fromValue(group));
    record.insert(kOldSizeKey, stringFromSize(size));
    // The holders keep no live text: its boxes go in the record.
    _imageResize_addTextLayersInfoForOperation(1, items, record);

    // The new rectangle of an item of the old canvas; a quarter turn swaps
    // its sides.
    const auto turned = [turn, W, H](const platform::Rect& r) -> platform::Rect {
        // On a canvas of 100 by 80, an item at (10, 20) measuring 30 by 15 turns clockwise to (80
        // - 20 - 15, 10) = (45, 10), measuring 15 by 30. Turning that left on the new canvas of 80
        // by 100 gives (10, 80 - 45 - 15) = (10, 20) again, with its old sides. A horizontal flip
        // of the first rectangle gives x = 100 - 10 - 30 = 60.
        const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
        switch (turn) {
        case CanvasTurn::half:
            return {W - x - w, H - y - h, w, h};
        case CanvasTurn::clockwise:
            return {H - y - h, x, h, w};
        case CanvasTurn::counterClockwise:
            return {y, W - x - w, h, w};
        case CanvasTurn::flipHorizontal:
            return {W - x - w, y, w, h};
        case CanvasTurn::flipVertical:
            return {x, H - y - h, w, h};
        }
        return r;
    };

    if (hasGuides()) {
        record.insert(kGuidesKey, guides());
        // A quarter turn also swaps a guide's direction. Clockwise on a canvas 80 high, a
        // horizontal guide at 20 becomes a vertical one at 60, while a vertical guide at 20
        // becomes a horizontal one at 20. This matches the rectangles: a layer's top edge at 20
        // ends as its right edge at 60.
        setRulersValue(guidesCopyWithTransform([turn, W, H](bool vertical, float p) -> std::pair<bool, double> {
                           switch (turn) {
                           case CanvasTurn::half:
                               return {vertical, vertical ? W - p : H - p};
                           case CanvasTurn::clockwise:
                               return {!vertical, vertical ? p : H - p};
                           case CanvasTurn::counterClockwise:
                               return {!vertical, vertical ? W - p : p};
                           case CanvasTurn::flipHorizontal:
                               return {vertical, vertical ? W - p : p};
                           case CanvasTurn::flipVertical:
                               return {vertical, vertical ? p : H - p};
                           }
                           return {vertical, p};
                       }),
                       kGuidesArrayKey);
    }
    if (hasSlices()) {
        record.insert(kSlicesKey, sliceRectsByUniqueID());
        for (const ZVSliceRecord::Pointer& slice : ZVDocumentSlices::SliceList(m_slicesController->slices()))
            m_slicesController->setRect(turned(slice->rect), slice);
    }

    if (selectionLayer)
        items.push_back(selectionLayer);
    for (const IMBaseLayer::Pointer& item : items) {
        // A group has no place of its own to turn: its children and its mask are separate items in
        // this list.
        if (item->isGroupLayer())
            continue;
        // The rectangle has to be read before the pixels are turned. A quarter turn swaps the
        // pixel sides, and turned expects the rectangle on the old canvas.
        const platform::Rect r = item->layerRect();
        if (const ZVLayerPixelsHolder::Pointer pixels = pixelsOf(item)) {
            switch (turn) {
            case CanvasTurn::half:
                pixels->rotateImageByDegreees(180);
                break;
            case CanvasTurn::clockwise:
                pixels->rotateImageByDegreees(90);
                break;
            case CanvasTurn::counterClockwise:
                // The degrees count clockwise, so 270 is the quarter turn to the left.
                pixels->rotateImageByDegreees(270);
                break;
            case CanvasTurn::flipHorizontal:
                // flopImage mirrors left to right, and flipImage below mirrors top to bottom.
                pixels->flopImage();
                break;
            case CanvasTurn::flipVertical:
                pixels->flipImage();
                break;
            }
        }
        // Live text stays upright: only its box moves.
        const platform::Point origin = turned(r).origin;
        // A fractional rectangle stays fractional through turned, so the origin is brought to
        // whole pixels here. Undo does not have to reverse this rounding, because it restores
        // recorded origins.
        item->setLayerOrigin({rounded(origin.x), rounded(origin.y)});
        item->setDirty(true);
    }
    if (selectionLayer)
        model.makeSelectionFromMask(selectionLayer, false);

    registerGeometryUndo(&ZVDocument::_defaultRotateCanvasUndoGroupActionWithInfo, record, group->actionName());
    showNewCanvasSize(model.imageSize(), items, false);
    showActionTip(actionName);
}

void ZVDocument::_defaultRotateCanvasUndoGroupActionWithInfo(const QVariantMap& record)
{
    IMMagickWand& model = *m_magickWand;
    const auto holder = valueOf<ZVLayerUndoHolderGroup::Pointer>(record, kGroupHolderKey);
    // Without the group holder the handler leaves before it has changed or registered anything.
    if (!holder)
        return;
    const platform::Size oldSize = sizeFromString(record.value(kOldSizeKey).toString());
    const platform::Size presentSize = model.imageSize();
    const LayerList layers = holder->layers();
    IMSelectionServices* selection = model.selectionController();
    if (selection)
        selection->endSelectionContentMove();

    QVariantMap opposite;
    addSelectionHolder(opposite, selection);
    // The present layers must be saved before restoreState replaces them, or redo would bring back
    // the state just restored.
    const ZVLayerUndoHolderGroup::Pointer present = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(layers);
    present->setActionName(holder->actionName());
    // Nothing is turned back by computation: the holders return the recorded pixels, so the same
    // handler fits all five turns and mirrors.
    holder->restoreState();
    commitTextEditing();

    opposite.insert(kGroupHolderKey, QVariant::fromValue(present));
    opposite.insert(kOldSizeKey, stringFromSize(presentSize));
    // The holders do not carry live text, so the text boxes still have their present values after
    // restoreState and can be recorded at this point. They go back only in restoreTextGeometry
    // below.
    _imageResize_addTextLayersInfoForOperation(1, layers, opposite);
    if (hasGuides())
        opposite.insert(kGuidesKey, guides());
    restoreGuides(record.value(kGuidesKey));
    if (hasSlices())
        opposite.insert(kSlicesKey, sliceRectsByUniqueID());
    registerGeometryUndo(&ZVDocument::_defaultRotateCanvasUndoGroupActionWithInfo, opposite, holder->actionName());
    for (const IMBaseLayer::Pointer& layer : layers)
        layer->setDirty(true);
    restoreSliceRects(record.value(kSlicesKey));

    // After a quarter turn the recorded size has the sides swapped; for a half turn or a mirror it
    // equals the present one. It is set before the selection is restored, which a later size
    // change would empty.
    model.setImageSize(oldSize);
    restoreTextGeometry(layers, record);
    restoreSelectionHolder(record);
    showNewCanvasSize(model.imageSize(), layers, false);
}
