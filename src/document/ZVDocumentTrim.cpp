// Trim and Reveal All: the canvas fitted to the image's content. Trim cuts
// background rows and columns from chosen sides, cropping every layer and
// layer mask to what it keeps; Reveal All grows the canvas over every
// layer's pixels and moves the layers, no pixel changing. Each is one undo
// step whose handler serves undo and redo.

#include "document/ZVDocument.h"
#include "document/ZVDocumentGeometrySupport.h"
#include "document/ZVDocumentServices.h"
#include "document/ZVDocumentSheets.h"
#include "document/ZVTrimScan.h"

#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UndoManager.h"

#include <cmath>

using LayerArray = std::vector<std::shared_ptr<IMBaseLayer>>;
// Lets an undo record, a QVariantMap, carry a list of layers. The list holds shared pointers, so
// the layers stay alive as long as the record does.
Q_DECLARE_METATYPE(LayerArray)

namespace {

using namespace zvgeometry;

// Trim records keep the canvas size under this key, Reveal All records under kCanvasSizeKey; each
// undo handler reads only its own.
const QString kOldCanvasSizeKey = QStringLiteral("_oldCanvasSize");
const QString kUndoLayersKey = QStringLiteral("undoGroup_layers");
const QString kUndoMasksKey = QStringLiteral("undoGroup_masks");
const QString kUndoLayerMasksKey = QStringLiteral("undoGroup_layerMasks");
const QString kLayersArrayKey = QStringLiteral("layersArray");
const QString kLayerMasksArrayKey = QStringLiteral("layerMasksArray");
const QString kCanvasSizeKey = QStringLiteral("_canvasSize_");
const QString kTranslateOffsetKey = QStringLiteral("_translateOffset_");
const QString kActionMessageKey = QStringLiteral("_actionMessage_");

QString tooFarMessage()
{
    return ZVLocalizedString("The layers reach too far beyond the canvas to be shown all together.");
}

// Copies the pointers, not the masks, into a list of the base class, the form holderOf takes.
LayerArray asLayers(const IMMagickWand::MaskList& masks) { return LayerArray(masks.begin(), masks.end()); }

LayerArray layerMasksOf(const IMMagickWand& model)
{
    const auto masks = model.layersMasks();
    return LayerArray(masks.begin(), masks.end());
}

// The group takes the layers' state at the time of the call, so it has to be made before they are
// changed; restoreState in _trim_undo puts that state back.
ZVLayerUndoHolderGroup::Pointer holderOf(const LayerArray& layers)
{
    return ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(layers);
}

void selectionEndsMove(IMMagickWand& model)
{
    if (IMSelectionServices* selection = model.selectionController())
        selection->endSelectionContentMove();
}

// A record without an offset gives the default point, so size-only changes go through the same
// handlers.
platform::Point offsetOf(const QVariantMap& record)
{
    return record.contains(kTranslateOffsetKey) ? pointFromString(record.value(kTranslateOffsetKey).toString())
                                                : platform::Point{};
}

// The part of a rectangle inside the kept one, cut to it; its new origin on
// the trimmed canvas. False when they do not meet.
bool cutToKept(const platform::Rect& rect, const platform::Rect& kept, platform::Rect* part)
{
    *part = platform::intersectionRect(rect, kept);
    // Rectangles that only share an edge do not meet: a layer ending at x 20 and a kept part
    // starting at x 20 leave a part of no width.
    return part->size.width > 0 && part->size.height > 0;
}

} // namespace

// The rectangle to keep.

std::optional<platform::Rect> ZVDocument::trimmedCanvasRectByMode(std::int32_t mode, bool trimTop, bool trimRight,
                                                                  bool trimBottom, bool trimLeft, bool canvasOnly)
{
    IMMagickWand& model = *m_magickWand;
    // A selection move still under way is ended first, so the merge below does not read the layers
    // halfway through it.
    selectionEndsMove(model);
    ZVDocumentWindowController* controller = mainWindowController();
    QWidget* window = controller ? controller->window() : nullptr;
    if (!canvasOnly) {
        // Layers moved far off would ask for a merge, and a canvas, larger
        // than any image can be.
        platform::Rect reach = platform::zeroRect;
        // The union covers all the layers, so two small layers very far apart are refused just as
        // one huge layer is.
        for (const IMBaseLayer::Pointer& layer : model.layers())
            reach = platform::unionRect(reach, layer->layerRect());
        if (reach.size.width > kLargestSide || reach.size.height > kLargestSide) {
            ZV_LOG(QStringLiteral("The layers reach over %1 x %2 pixels: not merged for trim")
                       .arg(reach.size.width)
                       .arg(reach.size.height));
            ZVDocumentSheets::shared().showAlert(window, tooFarMessage());
            return std::nullopt;
        }
    }
    platform::Rect merged;
    const ZVLayerPixelsHolder::Pointer holder = model.pixelHolderOfMergedLayers({}, canvasOnly, &merged);
    const ZVImageBuffer::Pointer buffer = holder ? holder->_imageBuffer() : nullptr;
    // The rectangle that the buffer's first pixel belongs to: the canvas at the origin, or the
    // merged layers' own rectangle, whose origin may be negative.
    const platform::Rect area = canvasOnly ? platform::Rect{{0, 0}, model.imageSize()} : merged;
    // A fractional side is rounded up to take in its last partial pixel: 640.5 becomes 641.
    const std::int64_t width = std::int64_t(std::ceil(float(area.size.width)));
    const std::int64_t height = std::int64_t(std::ceil(float(area.size.height)));
    // Nothing to scan is a result, not a failure: an empty rectangle comes back, which revealAll
    // reads as no content. A missing value is kept for a refusal or a failed merge, after the
    // alert has been shown.
    if (width <= 0 || height <= 0)
        return platform::zeroRect;
    // The scan gets a raw pointer with the width and height computed here, so a buffer smaller
    // than those would be read past its end.
    if (!buffer || std::int64_t(buffer->bufferWidth()) < width || std::int64_t(buffer->bufferHeight()) < height) {
        const QString message = QStringLiteral("Could not alloc memory for trim image.");
        ZV_LOG(message);
        ZVDocumentSheets::shared().showAlert(window, ZVLocalizedString("There is not enough memory to trim the image."));
        return std::nullopt;
    }
    const platform::Rect kept =
        ZVTrimScan::keptRect(static_cast<const std::uint8_t*>(buffer->bytes()), buffer->rowBytes(), width, height,
                             mode, {trimTop, trimRight, trimBottom, trimLeft});
    // The scan counts from the buffer's corner, the caller from the canvas's. With the merged area
    // at (-30, 10) and a kept part starting at (5, 0), the result starts at (-25, 10).
    return platform::Rect{area.origin.x + kept.origin.x, area.origin.y + kept.origin.y, kept.size.width,
                          kept.size.height};
}

// Trim.

void ZVDocument::addTrimLayerStates(QVariantMap& record, const LayerArray& layers, const LayerArray& layerMasks) const
{
    // Used by the first trim and by _trim_undo alike, so undo and redo records have the same
    // shape. Call it before any layer changes.
    const ZVLayerUndoHolderGroup::Pointer layersHolder = holderOf(layers);
    record.insert(kUndoLayersKey, QVariant::fromValue(layersHolder));
    record.insert(kUndoMasksKey, QVariant::fromValue(holderOf(asLayers(m_magickWand->masks()))));
    record.insert(kUndoLayerMasksKey, QVariant::fromValue(holderOf(layerMasks)));
    // The lists are stored beside the holders because _trim_undo takes its next snapshot of these
    // same layers, not of whatever the model lists by then.
    record.insert(kLayersArrayKey, QVariant::fromValue(layers));
    record.insert(kLayerMasksArrayKey, QVariant::fromValue(layerMasks));
    // Given the holder's own layers, the list restoreTrimmedTextLayers walks later.
    _imageResize_addTextLayersInfoForOperation(2, layersHolder->layers(), record);
}

void ZVDocument::trim_performWithInfo(const QVariantMap& info)
{
    IMMagickWand& model = *m_magickWand;
    selectionEndsMove(model);
    // The last argument limits the scan to the canvas, so pixels beyond its edges do not affect
    // what is kept.
    const std::optional<platform::Rect> found = trimmedCanvasRectByMode(
        info.value(QStringLiteral("mode")).toInt(), info.value(QStringLiteral("top")).toBool(),
        info.value(QStringLiteral("right")).toBool(), info.value(QStringLiteral("bottom")).toBool(),
        info.value(QStringLiteral("left")).toBool(), true);
    // Without the merged pixels nothing changes and no step is registered.
    if (!found)
        return;
    const platform::Rect kept = *found;
    // What was at the kept corner moves to (0, 0): with a kept origin of (20, 10) the offset is
    // (-20, -10), and a layer at (50, 40) ends at (30, 30).
    const platform::Point offset{-kept.origin.x, -kept.origin.y};

    // From here to registerGeometryUndo the old state is collected; layers, guides and canvas size
    // change only after that.
    QVariantMap record{{kOldCanvasSizeKey, stringFromSize(model.imageSize())}};
    if (hasGuides())
        record.insert(kGuidesKey, guides());
    // This call does two things: it stores the old slice rectangles and then moves the slices by
    // the offset at once. Calling it again would move them twice.
    _addSlicesInfoDictionaryToMutableDictionary(record, offset);
    // A copy of the list, used for the undo record and again for the redraw at the end.
    const LayerArray layers = model.layers();
    addTrimLayerStates(record, layers, layerMasksOf(model));
    registerGeometryUndo(&ZVDocument::_trim_undo, record, ZVLocalizedString("Trim"));

    if (hasGuides())
        setRulersValue(guidesMovedByOffset(offset), kGuidesArrayKey);
    moveLayersForTrim(kept);
    model.setImageSize(kept.size);
    showTrimmedCanvas(layers);
}

void ZVDocument::moveLayersForTrim(const platform::Rect& kept)
{
    // Each layer is cut to its overlap with the kept part, then placed relative to the kept
    // corner. For a layer at (10, 10) of 100 x 80 and a kept part at (20, 0) of 50 x 200, the
    // overlap is (20, 10) of 50 x 80: the pixels are cropped to 50 x 80 from (10, 0), and the new
    // origin is (0, 10).
    for (const IMBaseLayer::Pointer& layer : m_magickWand->layers()) {
        platform::Rect rect = layer->layerRect();
        platform::Point originOffset;
        platform::Point drawOffset;
        const std::shared_ptr<IMBitmapLayer> text = unrasterizedText(layer);
        if (text) {
            // Live text is measured by its trimmed bitmap, which need not start at the layer's
            // origin. The two offsets gathered here are taken off again when the origin is set.
            rect = text->bitmapTrimmedRect_originOffset(&originOffset);
            drawOffset = text->TT_getDrawOffsetPoint();
        }
        // A group's extent follows its children; only its mask is cut.
        if (!layer->isGroupLayer()) {
            platform::Rect part;
            if (cutToKept(rect, kept, &part)) {
                // Layers that are not bitmaps have no pixels to crop here and are only moved.
                const ZVLayerPixelsHolder::Pointer pixels = layer->isBitmapLayer() ? pixelsOf(layer) : nullptr;
                // The overlap lies inside the layer, so an equal size means the whole layer is
                // kept and its pixels can stay as they are.
                if (pixels && part.size != rect.size)
                    pixels->extentImageToWidth(std::uint64_t(part.size.width), std::uint64_t(part.size.height),
                                               std::int64_t(part.origin.x - rect.origin.x),
                                               std::int64_t(part.origin.y - rect.origin.y));
                // For text with the overlap at x 40, the kept part at 20, an origin offset of 3
                // and a draw offset of 2, the origin becomes 15. For other layers both offsets
                // stay at their default.
                layer->setLayerOrigin({part.origin.x - kept.origin.x - originOffset.x - drawOffset.x,
                                       part.origin.y - kept.origin.y - originOffset.y - drawOffset.y});
            } else {
                // Off the kept part: its pixels stay, in their place beside the content.
                const platform::Point origin = layer->layerOrigin();
                // Starts from the layer's origin and not from rect, which for text is the trimmed
                // bitmap's; the text offsets therefore play no part. The result may be negative: x
                // 5 with a kept x of 20 gives -15.
                layer->setLayerOrigin({origin.x - kept.origin.x, origin.y - kept.origin.y});
            }
        }
        // Outside the group test, so a group's mask is cut as well. A mask is cut by its own
        // rectangle, which may be kept whole while its layer is cropped, or the reverse.
        if (const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(*layer)) {
            const platform::Rect maskRect = mask->layerRect();
            platform::Rect part;
            if (cutToKept(maskRect, kept, &part)) {
                if (part.size != maskRect.size)
                    mask->layerPixelsHolder()->extentImageToWidth(
                        std::uint64_t(part.size.width), std::uint64_t(part.size.height),
                        std::int64_t(part.origin.x - maskRect.origin.x), std::int64_t(part.origin.y - maskRect.origin.y));
                mask->setLayerOrigin({part.origin.x - kept.origin.x, part.origin.y - kept.origin.y});
            } else {
                // A mask wholly off the kept part keeps its pixels and is only shifted, as its
                // layer would be.
                mask->setLayerOrigin({maskRect.origin.x - kept.origin.x, maskRect.origin.y - kept.origin.y});
            }
            mask->setDirty(true);
        }
        layer->setDirty(true);
    }
}

void ZVDocument::showTrimmedCanvas(const LayerArray& layers)
{
    // No palette may be installed yet; the canvas is updated all the same.
    if (ZVDocumentLayersPalette* palette = ZVDocumentLayersPalette::shared())
        palette->reloadTable();
    m_magickWand->setDirty(true);
    showNewCanvasSize(m_magickWand->imageSize(), layers, true);
}

void ZVDocument::_trim_undo(const QVariantMap& record)
{
    IMMagickWand& model = *m_magickWand;
    // The test after the asserts returns before anything is registered or changed, so a record
    // without these keys leaves the document as it is.
    ZV_ASSERT(record.contains(kOldCanvasSizeKey), "Undo must have _oldCanvasSize key");
    ZV_ASSERT(record.contains(kLayersArrayKey), "Undo must have layersArray key");
    if (!record.contains(kOldCanvasSizeKey) || !record.contains(kLayersArrayKey))
        return;
    selectionEndsMove(model);
    const LayerArray layers = record.value(kLayersArrayKey).value<LayerArray>();
    const LayerArray layerMasks = record.value(kLayerMasksArrayKey).value<LayerArray>();

    // The redo record holds the state about to be replaced, under the same keys. After a trim from
    // 800 x 600 to 500 x 400, undo reads 800 x 600 from its record and stores 500 x 400 here; redo
    // then swaps them back.
    QVariantMap redo{{kOldCanvasSizeKey, stringFromSize(model.imageSize())}};
    if (hasGuides())
        redo.insert(kGuidesKey, guides());
    addTrimLayerStates(redo, layers, layerMasks);
    // The slices are only recorded here, not moved: restoreSliceRects puts them back below from
    // stored rectangles.
    if (hasSlices())
        redo.insert(kSlicesKey, sliceRectsByUniqueID());
    // Registered with this same method, and before the restoring starts, since the record has to
    // describe the state before it.
    registerGeometryUndo(&ZVDocument::_trim_undo, redo, ZVLocalizedString("Trim"));

    restoreGuides(record.value(kGuidesKey));
    model.setImageSize(sizeFromString(record.value(kOldCanvasSizeKey).toString()));
    // Brings back pixels and positions from the snapshots; cropped pixels cannot be recovered by
    // moving layers back. A key without a holder is skipped.
    for (const QString& key : {kUndoLayersKey, kUndoMasksKey, kUndoLayerMasksKey}) {
        if (const auto holder = valueOf<ZVLayerUndoHolderGroup::Pointer>(record, key))
            holder->restoreState();
    }
    // Comes after restoreState, so the text layers are resized from their restored state.
    restoreTrimmedTextLayers(record);
    restoreSliceRects(record.value(kSlicesKey));
    for (const IMBaseLayer::Pointer& layer : layers)
        layer->setDirty(true);
    showTrimmedCanvas(layers);
}

void ZVDocument::restoreTrimmedTextLayers(const QVariantMap& record)
{
    const auto holder = valueOf<ZVLayerUndoHolderGroup::Pointer>(record, kUndoLayersKey);
    // Keyed by the layer's unique ID, so a text layer without an entry is left as restoreState
    // made it.
    const QVariantMap textLayers = record.value(kTextLayersInfoKey).toMap();
    if (!holder || textLayers.isEmpty())
        return;
    // The layer puts back its mouse-down point, its box and its text view's
    // frame, then has the text tool zoom and redraw it, as the crop does.
    for (const IMBaseLayer::Pointer& layer : holder->layers()) {
        const std::shared_ptr<IMBitmapLayer> text = unrasterizedText(layer);
        if (text && textLayers.contains(text->uniqueID()))
            text->TT_resizeWithExactInfo(textLayers.value(text->uniqueID()).toMap());
    }
}

// Slices.

void ZVDocument::_addSlicesInfoDictionaryToMutableDictionary(QVariantMap& dictionary, platform::Point offset)
{
    // Without slices no key is added, and the undo handlers then pass an empty value to
    // restoreSliceRects.
    if (!hasSlices())
        return;
    // Stored before the loop, while the rectangles are still the old ones.
    dictionary.insert(kSlicesKey, sliceRectsByUniqueID());
    // Walks a copy of the list, so the loop does not depend on the controller's own list while
    // setRect works on it.
    for (const ZVSliceRecord::Pointer& slice : ZVDocumentSlices::SliceList(m_slicesController->slices())) {
        const platform::Rect& r = slice->rect;
        m_slicesController->setRect({r.origin.x + offset.x, r.origin.y + offset.y, r.size.width, r.size.height},
                                    slice);
    }
}

// Reveal All.

void ZVDocument::revealAll()
{
    // With canvasOnly off, the scan covers the merged layers wherever they lie, and all four sides
    // are trimmed down to actual content.
    const std::optional<platform::Rect> content = trimmedCanvasRectByMode(0, true, true, true, true, false);
    if (!content)
        return;
    const platform::Rect canvas{{0, 0}, m_magickWand->imageSize()};
    // Joined with the canvas so that it can only grow. With a canvas of 800 x 600 and content at
    // (-50, 20) of 300 x 700, the result is (-50, 0) of 850 x 720. When there is no content the
    // canvas stands alone.
    const platform::Rect all = content->size.width > 0 && content->size.height > 0
        ? platform::unionRect(*content, canvas)
        : canvas;
    // Everything already fits, so no undo step is registered and no tip is shown.
    if (all == canvas)
        return;
    // A second limit check: layers that fit within it on their own may still exceed it once joined
    // with the canvas, for instance when they lie far to its left.
    if (all.size.width > kLargestSide || all.size.height > kLargestSide) {
        ZV_LOG(QStringLiteral("Reveal All refused: a canvas of %1 x %2").arg(all.size.width).arg(all.size.height));
        ZVDocumentWindowController* controller = mainWindowController();
        ZVDocumentSheets::shared().showAlert(controller ? controller->window() : nullptr, tooFarMessage());
        return;
    }
    const QString message = ZVLocalizedString("Reveal All");
    // The negated corner is the offset that brings it to (0, 0): (-50, 0) above gives (50, 0), so
    // the old canvas content ends 50 pixels further right.
    _translateLayersResizeCanvasWithInfo({
        {kActionMessageKey, message},
        {kTranslateOffsetKey, stringFromPoint({-all.origin.x, -all.origin.y})},
        {kCanvasSizeKey, stringFromSize(all.size)},
    });
    showActionTip(message);
}

void ZVDocument::moveEveryLayerBy(platform::Point offset)
{
    for (const IMBaseLayer::Pointer& layer : m_magickWand->layers()) {
        // A group's own origin is not set, because its extent follows its children; its mask has a
        // place of its own and is moved below.
        if (!layer->isGroupLayer())
            layer->setLayerOrigin({layer->layerOrigin().x + offset.x, layer->layerOrigin().y + offset.y});
        if (const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(*layer)) {
            mask->setLayerOrigin({mask->layerOrigin().x + offset.x, mask->layerOrigin().y + offset.y});
            mask->setDirty(true);
        }
        layer->setDirty(true);
    }
}

void ZVDocument::_translateLayersResizeCanvasWithInfo(const QVariantMap& info)
{
    IMMagickWand& model = *m_magickWand;
    ZV_ASSERT(info.contains(kCanvasSizeKey), "The translate info must have _canvasSize_ key");
    if (!info.contains(kCanvasSizeKey))
        return;
    selectionEndsMove(model);
    const platform::Point offset = offsetOf(info);
    // No layer snapshots are needed, unlike in a trim: pixels stay untouched, so the old size and
    // the opposite offset are enough to go back.
    QVariantMap record{
        {kCanvasSizeKey, stringFromSize(model.imageSize())},
        {kActionMessageKey, info.value(kActionMessageKey)},
    };
    // An offset of (50, 0) is recorded as (-50, 0), which the undo handler applies as it stands.
    if (info.contains(kTranslateOffsetKey))
        record.insert(kTranslateOffsetKey, stringFromPoint({-offset.x, -offset.y}));
    // Guides are recorded as they are and later restored from that, not shifted back by the
    // offset.
    if (hasGuides())
        record.insert(kGuidesKey, guides());
    // Stores the slice rectangles and moves the slices in one call, so it belongs before the
    // registration and must run once.
    _addSlicesInfoDictionaryToMutableDictionary(record, offset);
    registerGeometryUndo(&ZVDocument::_translateLayersResizeCanvasUndoWithInfo, record,
                         info.value(kActionMessageKey).toString());

    if (hasGuides())
        setRulersValue(guidesMovedByOffset(offset), kGuidesArrayKey);
    moveEveryLayerBy(offset);
    model.setImageSize(sizeFromString(info.value(kCanvasSizeKey).toString()));
    showNewCanvasSize(model.imageSize(), model.layers(), true);
}

void ZVDocument::_translateLayersResizeCanvasUndoWithInfo(const QVariantMap& record)
{
    IMMagickWand& model = *m_magickWand;
    selectionEndsMove(model);
    // Already the offset to apply in this direction; it was negated when the record was made.
    const platform::Point offset = offsetOf(record);
    QVariantMap redo{
        {kCanvasSizeKey, stringFromSize(model.imageSize())},
        {kActionMessageKey, record.value(kActionMessageKey)},
    };
    // Negated again for the way back: undo applies (-50, 0) and records (50, 0) for redo, which in
    // turn records (-50, 0).
    if (record.contains(kTranslateOffsetKey))
        redo.insert(kTranslateOffsetKey, stringFromPoint({-offset.x, -offset.y}));
    if (hasGuides())
        redo.insert(kGuidesKey, guides());
    // Current rectangles, taken before restoreSliceRects replaces them. They are stored whole
    // because setRect rounds to whole pixels, so an opposite offset might not return the exact old
    // values.
    if (hasSlices())
        redo.insert(kSlicesKey, sliceRectsByUniqueID());
    // The method registers itself, so undo and redo can alternate without end, with the same
    // action name.
    registerGeometryUndo(&ZVDocument::_translateLayersResizeCanvasUndoWithInfo, redo,
                         record.value(kActionMessageKey).toString());

    restoreGuides(record.value(kGuidesKey));
    model.setImageSize(sizeFromString(record.value(kCanvasSizeKey).toString()));
    moveEveryLayerBy(offset);
    restoreSliceRects(record.value(kSlicesKey));
    model.setDirty(true);
    showNewCanvasSize(model.imageSize(), model.layers(), false);
}
