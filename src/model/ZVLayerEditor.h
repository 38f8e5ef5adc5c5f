#pragma once

// A layer editor: the live, not yet committed change of one editable layer
// while a stroke, fill, gradient, filter preview, crop or transform runs. The
// tool attaches it to the layer (IMEditableLayer::setLayerEditor) and the
// renderer draws the layer as if the change were already in its pixels; the
// commit renders the same result into the pixels and the tool removes it.
// The editor itself is a plain value: a filter and/or an image layer carrying
// the new content, and the modes and callbacks that tell the renderer where
// in the layer's chain it acts, how the selection limits it, whether the
// layer's transparency is kept, how it is clipped and how it is blended.
//
//   auto editor = ZVLayerEditor::layerEditorWithFilter(blur, 0);
//   editor->setClippingMode(2);
//   editor->setSelectionLayer(selection->selectionLayer());
//   layer->setLayerEditor(editor);            // the renderer shows it
//   ...
//   layer->setLayerEditor(nullptr);           // after the commit or cancel
//
// Callbacks are callables with a retained target object: the renderer calls
// one only while its target is set, and a target whose callable is empty
// "does not answer" (the renderer then keeps the value it had).

#include "ci/Filter.h"
#include "ci/Image.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>

class IMBaseLayer;
class IMBitmapLayer;
class IMEditableLayer;
class IMSelectionLayer;

class ZVLayerEditor {
public:
    using Pointer = std::shared_ptr<ZVLayerEditor>;
    // Any object: callback targets and the caller's context object.
    using Object = std::shared_ptr<void>;

    // (editor, the layer's image at the placement, the new content after
    // selection masking and clipping, the selection image in selection mode 1
    // or nil) → the image that becomes the layer's. Any image may be nil.
    using BlendingSelector = std::function<ci::Image(const Pointer& editor, const ci::Image& originalImage,
                                                     const ci::Image& editorImage, const ci::Image& selectionImage)>;
    // (bitmap layer, canvas rectangle to draw) → the rectangle of the layer's pixels to image instead.
    using SourceROISelector =
        std::function<platform::Rect(const std::shared_ptr<IMBitmapLayer>& layer, const platform::Rect& rect)>;
    // (selection layer, canvas rectangle to draw) → the rectangle of the selection mask to image.
    using SelectionROISelector =
        std::function<platform::Rect(const std::shared_ptr<IMSelectionLayer>& layer, const platform::Rect& rect)>;

    // Clipping modes.
    static constexpr std::int32_t kClipToLayer = 0;
    static constexpr std::int32_t kClipToCanvasWhenOutside = 1;
    static constexpr std::int32_t kClipToCanvasAndLayer = 2;
    static constexpr std::int32_t kNoClipping = 4;

    // The defaults: placement 0, selection, preserve-transparency and
    // layer-and-filter modes 0, clipping mode 1, enabled.
    ZVLayerEditor() = default;
    virtual ~ZVLayerEditor() = default;

    static Pointer create() { return std::make_shared<ZVLayerEditor>(); }
    static Pointer layerEditorWithFilter(std::shared_ptr<ci::Filter> filter, std::int32_t placement);
    // Every setting, both image sources, the callbacks and the context
    // object, shared rather than copied; attached to no layer.
    Pointer copy() const;

    // Not owned: the layer owns its editor.
    std::shared_ptr<IMEditableLayer> attachedLayer() const { return m_attachedLayer.lock(); }
    // Called only by the editable layer when it takes (layer) or drops (null) the editor.
    void _setAttachedToLayer(const std::shared_ptr<IMEditableLayer>& layer) { m_attachedLayer = layer; }

    // Applied to the layer's current image.
    const std::shared_ptr<ci::Filter>& filter() const { return m_filter; }
    void setFilter(std::shared_ptr<ci::Filter> filter) { m_filter = std::move(filter); }
    // The point of the layer's chain where the editor acts, 0 to 9.
    std::int32_t placement() const { return m_placement; }
    void setPlacement(std::int32_t placement) { m_placement = placement; }
    // Applied only with a selection layer: 0 masks the new content by the
    // selection, 1 hands the selection image to the blending callback, 2
    // ignores the selection.
    std::int32_t selectionRenderMode() const { return m_selectionRenderMode; }
    void setSelectionRenderMode(std::int32_t mode) { m_selectionRenderMode = mode; }
    // For bitmap layers: 0 follows the layer's own setting, 1 preserves,
    // any other value does not.
    std::int32_t preserveTransparencyMode() const { return m_preserveTransparencyMode; }
    void setPreserveTransparencyMode(std::int32_t mode) { m_preserveTransparencyMode = mode; }
    // Kept and copied: every value renders the filter, then the layer.
    std::int32_t layerAndFilterRenderMode() const { return m_layerAndFilterRenderMode; }
    void setLayerAndFilterRenderMode(std::int32_t mode) { m_layerAndFilterRenderMode = mode; }
    // The layer whose image is the new content, blended by its own code.
    const std::shared_ptr<IMBaseLayer>& layer() const { return m_layer; }
    void setLayer(std::shared_ptr<IMBaseLayer> layer) { m_layer = std::move(layer); }
    const std::shared_ptr<IMSelectionLayer>& selectionLayer() const { return m_selectionLayer; }
    void setSelectionLayer(std::shared_ptr<IMSelectionLayer> selectionLayer) { m_selectionLayer = std::move(selectionLayer); }
    // 0 the edited layer's rectangle, 1 the canvas when the content reaches
    // outside it, 2 the union of the canvas and the layer's rectangle, 4 none.
    std::int32_t clippingMode() const { return m_clippingMode; }
    void setClippingMode(std::int32_t mode) { m_clippingMode = mode; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // The edited layer's own image is left out: the new content alone makes it.
    bool isLayerImageRenderingDisabled() const { return m_layerImageRenderingDisabled; }
    void setLayerImageRenderingDisabled(bool disabled) { m_layerImageRenderingDisabled = disabled; }
    // The caller's data, read back by its blending callback.
    const Object& contextObject() const { return m_contextObject; }
    void setContextObject(Object object) { m_contextObject = std::move(object); }

    const Object& blendingTarget() const { return m_blendingTarget; }
    const BlendingSelector& blendingSelector() const { return m_blendingSelector; }
    void setBlendingSelector(BlendingSelector selector, Object target);
    const Object& sourceLayerROITarget() const { return m_sourceLayerROITarget; }
    const SourceROISelector& sourceLayerROISelector() const { return m_sourceLayerROISelector; }
    void setSourceROISelector(SourceROISelector selector, Object target);
    const Object& selectionROITarget() const { return m_selectionROITarget; }
    const SelectionROISelector& selectionROISelector() const { return m_selectionROISelector; }
    void setSelectionROISelector(SelectionROISelector selector, Object target);

    // The layer the layers palette selects for editing when it is a bitmap
    // layer (text layers and layer masks are), else nil.
    static std::shared_ptr<IMBitmapLayer> bitmapLayerToEdit();
    static bool hasBitmapLayerToEdit() { return bool(bitmapLayerToEdit()); }
    // The layers palette installs how the layer selected for editing is found;
    // without one no layer is.
    using LayerForEditingSource = std::function<std::shared_ptr<IMBaseLayer>()>;
    static void setLayerForEditingSource(LayerForEditingSource source);

private:
    std::weak_ptr<IMEditableLayer> m_attachedLayer;
    std::shared_ptr<ci::Filter> m_filter;
    std::int32_t m_placement = 0;
    std::int32_t m_selectionRenderMode = 0;
    std::int32_t m_preserveTransparencyMode = 0;
    std::int32_t m_layerAndFilterRenderMode = 0;
    std::shared_ptr<IMBaseLayer> m_layer;
    std::shared_ptr<IMSelectionLayer> m_selectionLayer;
    std::int32_t m_clippingMode = kClipToCanvasWhenOutside;
    Object m_blendingTarget;
    BlendingSelector m_blendingSelector;
    Object m_sourceLayerROITarget;
    SourceROISelector m_sourceLayerROISelector;
    bool m_layerImageRenderingDisabled = false;
    Object m_contextObject;
    Object m_selectionROITarget;
    SelectionROISelector m_selectionROISelector;
    bool m_enabled = true;
};
