#pragma once

// A live change attached to an editable layer while a tool, filter or
// transform previews; the renderer applies it. For now it knows only the
// layer it is attached to, which the layer itself sets.

#include <memory>

class IMEditableLayer;

class ZVLayerEditor {
public:
    using Pointer = std::shared_ptr<ZVLayerEditor>;

    virtual ~ZVLayerEditor() = default;

    // Not owned: the layer owns its editor.
    std::shared_ptr<IMEditableLayer> attachedLayer() const { return m_attachedLayer.lock(); }
    // Called only by the editable layer when it takes (layer) or drops (null) the editor.
    void _setAttachedToLayer(const std::shared_ptr<IMEditableLayer>& layer) { m_attachedLayer = layer; }

private:
    std::weak_ptr<IMEditableLayer> m_attachedLayer;
};
