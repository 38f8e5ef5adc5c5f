#pragma once

// ZVDocumentStroke: Edit > Stroke of one document. It is the Stroke panel's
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
//   ZVDocumentStroke::installInDocuments(collaborators);   // main: one per document, made on first use
//   document.showStrokePanel();                           // runs the panel with this object as delegate
//
// Main thread only.

#include "ci/Image.h"
#include "document/ZVDocumentServices.h"
#include "model/ZVLayerEditor.h"
#include "paint/ZVStrokeController.h"

#include <memory>

namespace ci {
class ImageAccumulator;
}
class IMBaseLayer;
class IMBitmapLayer;
class ZVDocument;

class ZVDocumentStroke final : public ZVDocumentStrokeOperations,
                               public ZVStrokeControllerDelegate,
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

    int strokeIterationsAccumulated() const { return m_strokeIterationsAccumulated; }
    const ci::ImageAccumulator* strokeAccumulator() const { return m_strokeAccumulator.get(); }

private:
    ZVLayerEditor::Pointer makeLayerEditor();
    float canvasZoom() const;
    void imageChanged();

    ZVDocument& m_document;
    std::unique_ptr<ci::ImageAccumulator> m_strokeAccumulator;
    // The region the accumulator was made for: the source's extent grown by 100.
    ci::Rect m_strokeCacheExtent;
    int m_strokeIterationsAccumulated = 0;
    // The editor this object attached, to tell it from any other.
    std::weak_ptr<ZVLayerEditor> m_editor;
};
