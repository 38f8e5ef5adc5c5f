/*
 * Previews and commits a stroke along the edge of a layer or selection. Each change of settings
 * reaches performStrokeOperationWithInfo(), which configures a stroke filter and hangs it on a
 * layer editor; when the layer is drawn, the editor calls back into blendStrokeOfEditor(), which
 * computes the stroke and blends it. Stroke passes are kept in an accumulator between draws, so
 * widening a stroke continues from the passes already made. A commit renders through the same
 * editor and then removes it, while cancelStroke() just removes it.
 */
#include "paint/ZVDocumentStroke.h"

#include "ci/Filter.h"
#include "ci/ImageAccumulator.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMSelectionLayer.h"
#include "model/IMSelectionServices.h"
#include "model/ZVColor.h"
#include "model/ZVLayerUndoHolder.h"
#include "paint/ZVPaintFilters.h"
#include "paint/ZVStrokeFilter.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"

#include <algorithm>
#include <cmath>

namespace {

ci::Rect grown(const ci::Rect& rect, double by) { return ci::outsetRect(rect, by, by); }

} // namespace

ZVDocumentStroke::ZVDocumentStroke(ZVDocument& document) : m_document(document) {}

ZVDocumentStroke::~ZVDocumentStroke() = default;

void ZVDocumentStroke::installInDocuments(ZVDocumentCollaborators& collaborators)
{
    // The object must be held by a shared pointer, because showStrokePanel() and makeLayerEditor()
    // call shared_from_this() and weak_from_this().
    collaborators.makeStrokeOperations = [](ZVDocument& document) {
        return std::make_shared<ZVDocumentStroke>(document);
    };
}

void ZVDocumentStroke::showStrokePanel()
{
    // The document stays while its panel runs.
    const std::shared_ptr<platform::Document> keep = m_document.weak_from_this().lock();
    ZVStrokeController::sharedInstance().showPanelWithDelegate(shared_from_this());
}

float ZVDocumentStroke::canvasZoom() const
{
    const ZVDocumentWindowController* controller = m_document.mainWindowController();
    const ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr;
    // Without a window or view the zoom counts as 1, so a commit does not treat the cached passes
    // as reduced.
    return view ? view->zoom() : 1.0f;
}

void ZVDocumentStroke::imageChanged()
{
    if (ZVDocumentWindowController* controller = m_document.mainWindowController())
        controller->imageChanged(this);
}

// The editor of a stroke: an invisible holder layer that only carries the
// opacity and blend code, and the callbacks of this object.
ZVLayerEditor::Pointer ZVDocumentStroke::makeLayerEditor()
{
    auto editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 0);
    const IMCIImageHolderLayer::Pointer holder = IMCIImageHolderLayer::create();
    holder->setVisible(true);
    editor->setLayer(holder);
    // The document owns this object; the targets only point at it.
    const ZVLayerEditor::Object target(static_cast<void*>(this), [](void*) {});
    // The callback holds the object weakly: it keeps nothing alive, and once the object is gone
    // the layer draws as its original image.
    const std::weak_ptr<ZVDocumentStroke> self = weak_from_this();
    editor->setBlendingSelector(
        [self](const ZVLayerEditor::Pointer& editor, const ci::Image& original, const ci::Image& editorImage,
               const ci::Image& selection) {
            const std::shared_ptr<ZVDocumentStroke> stroke = self.lock();
            return stroke ? stroke->blendStrokeOfEditor(editor, original, editorImage, selection) : original;
        },
        target);
    editor->setSelectionRenderMode(1);
    editor->setClippingMode(ZVLayerEditor::kNoClipping);
    editor->setSourceROISelector(
        [](const std::shared_ptr<IMBitmapLayer>& layer, const platform::Rect& rect) {
            return layer ? strokeROIForLayer(*layer, rect) : rect;
        },
        target);
    editor->setSelectionROISelector(
        [](const std::shared_ptr<IMSelectionLayer>& layer, const platform::Rect& rect) {
            return layer ? strokeROIForLayer(*layer, rect) : rect;
        },
        target);
    return editor;
}

// Runs for each preview and once more for the commit. A preview only sets up the editor and asks
// for a redraw; a commit also records undo, renders the stroke into the layer and drops the editor
// and the cache.
void ZVDocumentStroke::performStrokeOperationWithInfo(const QVariantMap& info)
{
    IMMagickWand& model = m_document.magickWand();
    IMSelectionServices* selection = model.selectionController();
    if (selection)
        selection->endSelectionContentMove();
    const std::shared_ptr<IMBitmapLayer> layer = ZVLayerEditor::bitmapLayerToEdit();
    registerPaintFilters();
    auto filter = ci::Filter::filterWithName(QStringLiteral("ZVStrokeFilter"));
    // This return comes before the undo group opens, so a missing layer or filter cannot leave a
    // group without its end.
    if (!layer || !filter)
        return;
    const bool preview = info.value(QStringLiteral("isPreview")).toBool();
    const QString actionName = ZVLocalizedString("Stroke");
    // A missing or unreadable width converts to 0 and becomes 1. The upper limit matters elsewhere
    // too: the cache region and the regions of interest are grown by largestWidth and hold no
    // wider stroke.
    const int width = std::clamp(info.value(QStringLiteral("width")).toInt(), 1, largestWidth);
    const int position = info.value(QStringLiteral("strokePosition")).toInt();

    platform::UndoManager* undoManager = preview ? nullptr : m_document.undoManager();
    if (undoManager) {
        // The whole layer and the rendered rectangle are one step.
        undoManager->beginUndoGrouping();
        // The state is saved before renderLayer() changes the pixels, so undo has the layer as it
        // was.
        auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer);
        holder->setActionName(actionName);
        m_document.registerDefaultUndoActionWithHolder(std::move(holder), actionName);
    }

    filter->setValue(width, QStringLiteral("inputWidth"));
    filter->setValue(position, QStringLiteral("inputStrokeType"));
    const ZVColor::Pointer color = info.value(QStringLiteral("color")).value<ZVColor::Pointer>();
    filter->setValue(color ? color->ciColorWithColorSpace(model.workingColorSpace()) : ci::Color::black(),
                     QStringLiteral("inputColor"));

    ZVLayerEditor::Pointer editor = layer->layerEditor();
    // Later previews reuse the editor this object made. An editor that is absent or not its own is
    // replaced.
    if (!editor || editor != m_editor.lock()) {
        editor = makeLayerEditor();
        if (selection && selection->hasSelection())
            editor->setSelectionLayer(selection->selectionLayer());
        layer->setLayerEditor(editor);
        m_editor = editor;
    }
    // Opacity is a whole percentage here: 62.7 is stored as 62, and blendStrokeOfEditor() divides
    // it by 100.
    editor->layer()->setOpacity(int(info.value(QStringLiteral("opacity")).toFloat()));
    editor->layer()->setCompositeOperator(info.value(QStringLiteral("compositeOp")).toInt());
    editor->setPreserveTransparencyMode(info.value(QStringLiteral("preserveTransparency")).toBool() ? 1 : 2);
    // The editor carries the filter to blendStrokeOfEditor(), which reads it back as a ci::Filter.
    // Each call brings a newly configured filter, so a reused editor still draws with the latest
    // settings.
    editor->setContextObject(filter);

    if (!preview) {
        // Passes computed from reduced previews would show at full size.
        if (canvasZoom() < 1.0f)
            _clearStrokeCache();
        platform::Rect rect = selection && selection->hasSelection() ? selection->selectionRectInViewCoordinates()
                                                                     : layer->layerRect();
        // The rendered rectangle must take in the part of the stroke beyond the edge. Width 5 adds
        // 3 when centred, the half rounded up, 5 when outside, and nothing otherwise.
        const int grow = position == ZVStrokeFilter::Centre ? (width + 1) / 2
                         : position == ZVStrokeFilter::Outside ? width
                                                               : 0;
        rect = grown(rect, grow);
        // Rendering needs the editor still on the layer, since the editor supplies the stroke. It
        // comes off straight afterwards, or the stroke would be drawn again over the pixels that
        // now contain it.
        model.renderLayer(layer, rect, actionName);
        layer->setLayerEditor(nullptr);
        m_editor.reset();
        _clearStrokeCache();
        if (undoManager) {
            undoManager->setActionName(actionName);
            undoManager->endUndoGrouping();
        }
    }

    imageChanged();
    if (!preview) {
        if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared()) {
            const IMLayerList layers{layer};
            palette->updateThumbnailOfLayersIfExists(&layers);
        }
    }
}

// Previews render nothing into the layer and register no undo, so taking the editor off and
// redrawing is enough to bring back the old look.
void ZVDocumentStroke::cancelStroke()
{
    if (const std::shared_ptr<IMBitmapLayer> layer = ZVLayerEditor::bitmapLayerToEdit()) {
        layer->setDirty(true);
        layer->setLayerEditor(nullptr);
    }
    m_editor.reset();
    imageChanged();
    _clearStrokeCache();
}

// The editor's blending callback. The stroke follows the selection image when there is one and
// otherwise the layer's own image. Whenever something needed is missing, the original image is
// returned, so the layer draws without a stroke.
ci::Image ZVDocumentStroke::blendStrokeOfEditor(const ZVLayerEditor::Pointer& editor, const ci::Image& originalImage,
                                                const ci::Image&, const ci::Image& selectionImage)
{
    const ci::Image source = selectionImage ? selectionImage : originalImage;
    // The cache needs a finite region, so an infinite source, or one less than a pixel across,
    // gets no stroke.
    if (!editor || source.isNull() || source.isInfinite() || source.extent().size.width < 1.0
        || source.extent().size.height < 1.0)
        return originalImage;
    const auto filter = std::static_pointer_cast<ci::Filter>(editor->contextObject());
    const IMBaseLayer::Pointer& editorLayer = editor->layer();
    if (!filter || !editorLayer)
        return originalImage;
    filter->setValue(source, QStringLiteral("inputImage"));

    // Growing by the largest width rather than the current one keeps the region the same while the
    // width changes. Only a source with another extent discards the cache.
    const ci::Rect region = grown(source.extent(), largestWidth);
    if (m_strokeAccumulator && m_strokeCacheExtent != region)
        _clearStrokeCache();
    // Hands the filter the cached passes and their count as a pair. It must run again whenever the
    // accumulator changes, or the filter would work from the old count.
    const auto useCache = [&](int count) {
        filter->setValue(m_strokeAccumulator ? ci::Value(m_strokeAccumulator->image()) : ci::Value(),
                         QStringLiteral("inputCache"));
        filter->setValue(count, QStringLiteral("inputCachedIterationsCount"));
    };
    useCache(m_strokeIterationsAccumulated);

    const int width = int(std::lround(filter->valueForKey(QStringLiteral("inputWidth")).toNumber()));
    const bool centre = std::lround(filter->valueForKey(QStringLiteral("inputStrokeType")).toNumber()) == ZVStrokeFilter::Centre;
    // A centred stroke reaches half its width to each side, so width 9 needs 5 passes; the other
    // positions need 9.
    const int needed = centre ? (width + 1) / 2 : width;
    // With 4 passes cached and 9 needed, the filter continues from the fourth. A later stroke that
    // needs 6 finds 9 cached and skips this block.
    if (needed > m_strokeIterationsAccumulated) {
        // The cache is carried on to the passes this stroke needs.
        filter->setValue(needed, QStringLiteral("inputWidth"));
        const ci::Image continued = filter->valueForKey(QStringLiteral("outputUpdatedCache")).toImage();
        if (!m_strokeAccumulator) {
            m_strokeAccumulator = std::make_unique<ci::ImageAccumulator>(region, ci::PixelFormat::RGBAf);
            m_strokeCacheExtent = region;
        }
        m_strokeAccumulator->clear();
        m_strokeAccumulator->setImage(continued);
        m_strokeIterationsAccumulated = needed;
        // The width was lent to the cache update as a pass count. A centred stroke of width 9 had
        // 5 there and must get its 9 back before outputImage() is asked for.
        filter->setValue(width, QStringLiteral("inputWidth"));
        useCache(needed);
    }

    ci::Image stroke = filter->outputImage();
    const double opacity = editorLayer->opacity() / 100.0;
    ci::Image background = originalImage;
    // Without a selection the stroke comes from the layer's own shape, so the filter also prepares
    // the layer image that lies beneath, and it needs the stroke's opacity for that.
    if (!selectionImage) {
        filter->setValue(opacity, QStringLiteral("inputStrokeOpacity"));
        background = filter->valueForKey(QStringLiteral("outputAdjustedLayerImage")).toImage();
    }
    // At full opacity the extra filter is skipped; an opacity of 40 gives a factor of 0.4.
    if (opacity != 1.0) {
        if (auto fade = ci::Filter::filterWithName(QStringLiteral("ZVOpacityFilter"))) {
            fade->setValue(stroke, QStringLiteral("inputImage"));
            fade->setValue(opacity, QStringLiteral("inputOpacity"));
            stroke = fade->outputImage();
        }
    }
    const std::shared_ptr<ci::Filter> blend = IMMagickWand::ciFilterFromCompositeOp(editorLayer->compositeOperator());
    if (!blend)
        return originalImage;
    blend->setValue(stroke, QStringLiteral("inputImage"));
    blend->setValue(background, QStringLiteral("inputBackgroundImage"));
    return blend->outputImage();
}

platform::Rect ZVDocumentStroke::strokeROIForLayer(const IMBaseLayer& layer, const platform::Rect& visibleRect)
{
    // A stroke pixel at the edge of the visible part can depend on source pixels up to the largest
    // width away, so the visible rectangle is grown as well as the layer's. The intersection
    // leaves out what lies beyond the reach of either.
    return platform::intersectionRect(grown(layer.layerRect(), largestWidth), grown(visibleRect, largestWidth));
}

void ZVDocumentStroke::_clearStrokeCache()
{
    // The three are reset together: a pass count left without its accumulator would make
    // useCache() promise passes that no image holds.
    m_strokeAccumulator.reset();
    m_strokeCacheExtent = ci::Rect();
    m_strokeIterationsAccumulated = 0;
}
