#pragma once

// ZVDocumentStroke: Edit > Stroke and Edit > Fill of one document.
//
// Stroke. It is the Stroke panel's
// delegate: a preview attaches the stroke to the layer selected for editing
// as a live layer editor (the renderer draws the layer through
// blendStrokeOfEditor at every redraw), the commit renders the same into the
// layer's pixels with one undo step "Stroke", a cancel takes the editor away.
//
// The stroke's spreading passes, one per pixel of width, are the costly part:
// they are kept in a float accumulator over the source's extent grown by
// 100 pixels, with their count. Later previews of a smaller width take the
// surplus off, a larger one continues from the count; colour, opacity, blend
// mode and transparency changes compute none. The cache lives until a
// commit, a cancel or a change of the source's extent; a commit below zoom 1
// starts again from the full-resolution layer.
//
// Fill (ZVDocumentStrokeFill.cpp). It is the Fill panel's delegate. The
// mask is prepared first: the selection's, else an opaque one over the canvas
// or, for a layer not smaller than the canvas both ways, over the union of
// layer and canvas. A preview and a commit are each one filter operation
// over "ZVFillFilter"; the commit sets the layer's own preserve-transparency
// flag to the panel's box for its run and registers one undo step.
//
//   ZVDocumentStroke::installInDocuments(collaborators);   // main: one per document, made on first use
//   document.showStrokePanel();                           // runs the panel with this object as delegate
//   document.showFillPanel();
//
// Main thread only.

#include "ci/Image.h"
#include "document/ZVDocumentServices.h"
#include "model/ZVLayerEditor.h"
#include "paint/ZVFillController.h"
#include "paint/ZVStrokeController.h"
#include "platform/Geometry.h"

#include <memory>

namespace ci {
class Filter;
class ImageAccumulator;
}
class IMBaseLayer;
class IMBitmapLayer;
class ZVDocument;

class ZVDocumentStroke final : public ZVDocumentStrokeOperations,
                               public ZVStrokeControllerDelegate,
                               public ZVFillControllerDelegate,
                               public std::enable_shared_from_this<ZVDocumentStroke> {
public:
    // The widest stroke, and the margin the cache and the source regions keep.
    static constexpr int largestWidth = 100;

    explicit ZVDocumentStroke(ZVDocument& document);
    ~ZVDocumentStroke() override;

    // Documents make their stroke operations with this.
    static void installInDocuments(ZVDocumentCollaborators& collaborators);

    void showStrokePanel() override;
    // With "isPreview" the live stroke is attached or updated; without it the
    // stroke is committed with undo. Nothing without a bitmap layer to edit.
    void performStrokeOperationWithInfo(const QVariantMap& info) override;
    void cancelStroke() override;

    // The layer image with the stroke composited, as the renderer asks at each
    // draw of the layer. The editor image is not used.
    ci::Image blendStrokeOfEditor(const ZVLayerEditor::Pointer& editor, const ci::Image& originalImage,
                                  const ci::Image& editorImage, const ci::Image& selectionImage);
    // The layer's rectangle and the visible rectangle, each grown by 100
    // pixels, intersected: where the renderer supplies the source images.
    static platform::Rect strokeROIForLayer(const IMBaseLayer& layer, const platform::Rect& visibleRect);
    void _clearStrokeCache();

    // Edit > Fill. The panel runs with the mask prepared for the layer
    // selected for editing.
    void showFillPanel() override;
    // The mask of a fill of the layer selected for editing and its origin
    // (Core Image space, y up from the canvas's lower edge).
    void _prepareForFillOperationWithSelectedLayer() override;
    // The selection's mask, at (0, 0): the Delete-key fills act on a selection.
    void generateMaskImageFromCurrentLayer() override;
    // Every byte 255 (opaque white) over (0, 0, width, height); nothing to
    // allocate, so it cannot fail.
    static ci::Image generateTransparentCIImageWithWidth(float width, float height);
    // The live fill on the layer selected for editing.
    void fillApplyAction(const QVariantMap& info) override;
    // The fill committed with one undo step ("actionName", else "Fill").
    // Nothing without a bitmap layer to edit or a mask.
    void fillOkAction(const QVariantMap& info) override;
    void fillCancelAction() override;

    const ci::Image& maskImage() const { return m_maskImage; }
    platform::Point maskPoint() const { return m_maskPoint; }

    int strokeIterationsAccumulated() const { return m_strokeIterationsAccumulated; }
    const ci::ImageAccumulator* strokeAccumulator() const { return m_strokeAccumulator.get(); }

private:
    ZVLayerEditor::Pointer makeLayerEditor();
    // "ZVFillFilter" set up from the fill information; none without a mask
    // or a known blend code.
    std::shared_ptr<ci::Filter> fillFilterWithInfo(const QVariantMap& info, bool withPreserveTransparency) const;
    float canvasZoom() const;
    void imageChanged();

    ZVDocument& m_document;
    std::unique_ptr<ci::ImageAccumulator> m_strokeAccumulator;
    // The region the accumulator was made for: the source's extent grown by 100.
    ci::Rect m_strokeCacheExtent;
    int m_strokeIterationsAccumulated = 0;
    // The editor this object attached, to tell it from any other.
    std::weak_ptr<ZVLayerEditor> m_editor;

    // The fill's mask and where the fill filter places it, from preparation
    // to the next; the layer showing the live fill.
    ci::Image m_maskImage;
    platform::Point m_maskPoint;
    std::shared_ptr<IMBitmapLayer> m_lastOperationLayer;
};
