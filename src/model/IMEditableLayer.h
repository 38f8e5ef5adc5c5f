#pragma once

// Layers whose pixels can be edited: they carry the clipping flag and can
// hold a live layer editor (the change a tool or filter previews).

#include "model/IMBaseLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/ZVLayerEditor.h"

class IMEditableLayer : public IMBaseLayer, public IMClippingMaskProtocol {
public:
    using Pointer = std::shared_ptr<IMEditableLayer>;

    explicit IMEditableLayer(ConstructionKey key) : IMBaseLayer(key) {}
    ~IMEditableLayer() override;

    static Pointer create();

    // A plain flag: the renderer and the Photoshop reader and writer use it.
    bool isClippingMaskLayer() const override { return m_isClippingMaskLayer; }
    void setIsClippingMaskLayer(bool isClippingMaskLayer) override { m_isClippingMaskLayer = isClippingMaskLayer; }
    bool isEditableLayer() const override { return true; }

    const ZVLayerEditor::Pointer& layerEditor() const { return m_layerEditor; }
    // Detaches the old editor and attaches the new one; the same editor
    // changes nothing.
    void setLayerEditor(ZVLayerEditor::Pointer layerEditor);

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override;
    void copyStateTo(IMBaseLayer& copy) const override;

private:
    bool m_isClippingMaskLayer = false;
    ZVLayerEditor::Pointer m_layerEditor;
};
