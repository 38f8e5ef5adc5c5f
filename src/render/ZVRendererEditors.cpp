// Live layer editors in the render chain: the layer's image up to the
// editor's placement comes in as the current image, and the editor's result
// goes on through the rest of the chain like the layer's own pixels.

#include "render/ZVRenderer.h"

#include "model/IMBitmapLayer.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionLayer.h"
#include "model/ZVLayerEditor.h"
#include "platform/Log.h"
#include "render/ZVRendererFilters.h"

#include <optional>

namespace {

constexpr std::int32_t kReplaceCode = 65;

// The rectangle the new content is cut to, in model space; none: not cut.
using ClipRect = std::optional<platform::Rect>;

ClipRect narrowed(const ClipRect& clip, const platform::Rect& rect)
{
    return clip ? platform::intersectionRect(*clip, rect) : rect;
}

} // namespace

ci::Image ZVRenderer::_applyLayerEditorIfNeededForLayer(const IMBaseLayer::Pointer& layer, const ci::Image& image,
                                                        std::int32_t currentPlacement,
                                                        const platform::Rect& visibleRect, float zoom)
{
    const auto editable = std::dynamic_pointer_cast<IMEditableLayer>(layer);
    if (!editable)
        return image;
    // Kept alive while it works: the filter path swaps a copy in meanwhile.
    const ZVLayerEditor::Pointer editor = editable->layerEditor();
    if (!editor || !editor->isEnabled() || editor->placement() != currentPlacement)
        return image;

    // Filter first, then layer, whatever the layer-and-filter mode says.
    ci::Image current = image;
    if (editor->filter()) {
        if (const ci::Image filtered = _renderEditorFilterOfLayer(editable, current, visibleRect, zoom))
            current = filtered;
    }
    if (editor->layer()) {
        if (const ci::Image edited = _renderEditorLayerOfLayer(editable, current, visibleRect, zoom))
            current = edited;
    }
    return current;
}

ci::Image ZVRenderer::_renderEditorFilterOfLayer(const std::shared_ptr<IMEditableLayer>& layer,
                                                 const ci::Image& currentImage, const platform::Rect& visibleRect,
                                                 float zoom)
{
    const ZVLayerEditor::Pointer editor = layer->layerEditor();
    if (!editor || !editor->filter())
        return {};
    const ZVLayerEditor::Pointer copy = editor->copy();

    editor->filter()->setValue(currentImage, "inputImage");
    const ci::Image output = editor->filter()->outputImage();

    // The output goes through the same selection, clipping, blending and
    // transparency rules as an editor layer; code 65 makes it replace the
    // current image unless a blending callback decides otherwise.
    const IMCIImageHolderLayer::Pointer holder = IMCIImageHolderLayer::create();
    holder->setLayerOrigin({0, 0});
    holder->setOpacity(100);
    holder->setCompositeOperator(kReplaceCode);
    holder->setCIImage(output);
    copy->setLayer(holder);

    layer->setLayerEditor(copy);
    const ci::Image result = _renderEditorLayerOfLayer(layer, currentImage, visibleRect, zoom);
    layer->setLayerEditor(editor);
    return result;
}

ci::Image ZVRenderer::_renderEditorLayerOfLayer(const std::shared_ptr<IMEditableLayer>& layer,
                                                const ci::Image& currentImage, const platform::Rect& visibleRect,
                                                float zoom)
{
    const ZVLayerEditor::Pointer editor = layer->layerEditor();
    const IMBaseLayer::Pointer editorLayer = editor ? editor->layer() : nullptr;
    if (!editorLayer)
        return {};
    if (editorLayer == layer) {
        ZV_ASSERT(false, "A layer editor's layer is the layer it edits");
        return {};
    }
    const platform::Rect canvas = canvasRect();
    const platform::Rect layerRect = layer->layerRect();
    const platform::Rect visiblePart = platform::intersectionRect(visibleRect, editorLayer->layerRect());

    ci::Image editorImage = _imageOfLayer(editorLayer, visibleRect, zoom, nullptr);

    const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    bool preserve = false;
    if (bitmap) {
        const std::int32_t mode = editor->preserveTransparencyMode();
        preserve = mode == 0 ? bitmap->preserveTransparency() : mode == 1;
    }

    // The selection.
    const std::shared_ptr<IMSelectionLayer> selectionLayer = editor->selectionLayer();
    const std::int32_t selectionMode = editor->selectionRenderMode();
    ci::Image selectionImage;
    if (selectionLayer && selectionMode != 2) {
        platform::Rect area = visibleRect;
        if (editor->selectionROITarget() && editor->selectionROISelector())
            area = editor->selectionROISelector()(selectionLayer, visibleRect);
        selectionImage = _imageOfLayer(selectionLayer, area, zoom, nullptr);
    }
    std::optional<platform::Rect> selectionExtent;
    if (selectionLayer && selectionMode == 0) {
        if (!selectionImage) {
            // Nothing of the editor shows without a selection image.
            editorImage = ci::Image();
        } else if (editorImage) {
            editorImage = outputOfFilter("ZVApplySelectionMaskFilter",
                                         {{"inputImage", editorImage}, {"inputMaskImage", selectionImage}});
            selectionExtent = flippedRect(selectionImage.extent());
        }
    }

    // The clip rectangle, by the clipping mode, narrowed by the selection and,
    // when preserving transparency, by the layer's rectangle.
    ClipRect clip;
    switch (editor->clippingMode()) {
    case ZVLayerEditor::kClipToLayer:
        clip = layerRect;
        break;
    case ZVLayerEditor::kClipToCanvasWhenOutside:
        if (platform::unionRect(canvas, visiblePart) != canvas)
            clip = canvas;
        break;
    case ZVLayerEditor::kClipToCanvasAndLayer:
        clip = platform::unionRect(canvas, layerRect);
        break;
    case ZVLayerEditor::kNoClipping:
        break;
    default:
        ZV_ASSERT(false, "Unknow clipping mode");
        break;
    }
    if (selectionExtent)
        clip = narrowed(clip, *selectionExtent);
    if (preserve)
        clip = narrowed(clip, layerRect);
    // A clip that holds the rectangle drawn and the pixels around it that a
    // magnified view reads changes none of them: left out, so that a view
    // zoomed out makes the new content at its own resolution (the soft crop
    // reads pixel positions and keeps the view's scale above it). Nor does
    // a clip that holds the canvas change what the canvas shows, except
    // where a view magnified by 1 to 1.5 blends its edge pixels with the
    // ones beyond.
    const bool viewReadsOnlyTheCanvas = m_drawingView && (zoom <= 1.0f || zoom > 1.5f);
    if (clip && (platform::containsRect(*clip, platform::insetRect(visibleRect, -2, -2))
                 || (viewReadsOnlyTheCanvas && platform::containsRect(*clip, canvas))))
        clip.reset();
    if (editorImage && clip) {
        editorImage = outputOfFilter("ZVQuickCropFilter",
                                     {{"inputImage", editorImage}, {"inputRectangle", ci::Vector::fromRect(flippedRect(*clip))}});
    }

    // Blending.
    ci::Image result;
    if (editor->blendingTarget()) {
        if (editor->blendingSelector())
            result = editor->blendingSelector()(editor, currentImage, editorImage,
                                                selectionMode == 1 ? selectionImage : ci::Image());
        else
            result = currentImage;
    } else if (currentImage && editorImage) {
        result = blendImage(editorImage, currentImage, editorLayer->compositeOperator(), zoom);
    } else {
        result = editorImage ? editorImage : currentImage;
    }

    // The edited layer keeps its alpha; nothing can be painted on a layer
    // without pixels here that preserves transparency.
    if (bitmap && preserve && result) {
        result = currentImage ? outputOfFilter("ZVPreserveTransparencyFilter",
                                               {{"inputImage", result}, {"inputOriginalImage", currentImage}})
                              : ci::Image();
    }
    return result;
}
