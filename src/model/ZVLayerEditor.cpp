/*
 * Builds and copies layer editors and pairs their callbacks with targets. Apart from the editors,
 * one process-wide slot holds the function that finds the layer to edit. setLayerForEditingSource
 * fills it, and bitmapLayerToEdit calls it afresh each time, caching nothing.
 */
#include "model/ZVLayerEditor.h"

#include "model/IMBitmapLayer.h"

namespace {

ZVLayerEditor::LayerForEditingSource& layerForEditingSource()
{
    // Built on the first call, so a source can be installed even during static initialisation.
    static ZVLayerEditor::LayerForEditingSource source;
    return source;
}

} // namespace

ZVLayerEditor::Pointer ZVLayerEditor::layerEditorWithFilter(std::shared_ptr<ci::Filter> filter, std::int32_t placement)
{
    Pointer editor = create();
    editor->setFilter(std::move(filter));
    editor->setPlacement(placement);
    return editor;
}

ZVLayerEditor::Pointer ZVLayerEditor::copy() const
{
    Pointer editor = create();
    *editor = *this;
    // The assignment also copied the weak link; without this reset the copy would report a layer
    // it was never attached to.
    editor->m_attachedLayer.reset();
    return editor;
}

void ZVLayerEditor::setBlendingSelector(BlendingSelector selector, Object target)
{
    m_blendingSelector = std::move(selector);
    m_blendingTarget = std::move(target);
}

void ZVLayerEditor::setSourceROISelector(SourceROISelector selector, Object target)
{
    m_sourceLayerROISelector = std::move(selector);
    m_sourceLayerROITarget = std::move(target);
}

void ZVLayerEditor::setSelectionROISelector(SelectionROISelector selector, Object target)
{
    m_selectionROISelector = std::move(selector);
    m_selectionROITarget = std::move(target);
}

std::shared_ptr<IMBitmapLayer> ZVLayerEditor::bitmapLayerToEdit()
{
    const LayerForEditingSource& source = layerForEditingSource();
    // Calling an empty std::function would throw.
    if (!source)
        return nullptr;
    const std::shared_ptr<IMBaseLayer> layer = source();
    if (!layer || !layer->isBitmapLayer())
        return nullptr;
    return std::dynamic_pointer_cast<IMBitmapLayer>(layer);
}

void ZVLayerEditor::setLayerForEditingSource(LayerForEditingSource source)
{
    // An empty source makes bitmapLayerToEdit answer null again.
    layerForEditingSource() = std::move(source);
}
