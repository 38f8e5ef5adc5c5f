/*
 * Keeps a layer and its live editor linked both ways: the layer holds the editor, and the editor
 * is told which layer it is attached to, or null once it is replaced or the layer goes.
 */
#include "model/IMEditableLayer.h"

IMEditableLayer::~IMEditableLayer()
{
    if (m_layerEditor)
        m_layerEditor->_setAttachedToLayer(nullptr);
}

IMEditableLayer::Pointer IMEditableLayer::create()
{
    return std::make_shared<IMEditableLayer>(ConstructionKey{});
}

IMBaseLayer::Pointer IMEditableLayer::makeLayerOfSameClass() const
{
    return create();
}

void IMEditableLayer::copyStateTo(IMBaseLayer& copy) const
{
    IMBaseLayer::copyStateTo(copy);
    copy.setLayerOrigin(layerOrigin());
    // Only the clipping flag is carried over here; the live editor stays with the original.
    if (auto* editable = dynamic_cast<IMEditableLayer*>(&copy))
        editable->setIsClippingMaskLayer(isClippingMaskLayer());
}

void IMEditableLayer::setLayerEditor(ZVLayerEditor::Pointer layerEditor)
{
    // Without this return, setting the same editor again would detach and reattach it.
    if (layerEditor == m_layerEditor)
        return;
    if (m_layerEditor)
        m_layerEditor->_setAttachedToLayer(nullptr);
    m_layerEditor = std::move(layerEditor);
    // shared_from_this needs the layer to be owned by a shared pointer already, as create()
    // ensures.
    if (m_layerEditor)
        m_layerEditor->_setAttachedToLayer(std::static_pointer_cast<IMEditableLayer>(shared_from_this()));
}
