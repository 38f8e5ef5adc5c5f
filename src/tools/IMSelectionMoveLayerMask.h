#pragma once

// IMSelectionMoveLayerMask: the mask of floating selection content, a copy
// of the selection layer (the selection byte in all four bytes of a pixel,
// edge type 1). While the content floats the selection model is its origin
// delegate: when the mask is moved, the selection follows. Its name is always
// "SELECTION_CONTENT_LAYER_MASK".

#include "model/IMSelectionLayer.h"

class ZVSelectionController;

class IMSelectionMoveLayerMask final : public IMSelectionLayer {
public:
    using Pointer = std::shared_ptr<IMSelectionMoveLayerMask>;

    static inline const QString contentMaskName = QStringLiteral("SELECTION_CONTENT_LAYER_MASK");

    IMSelectionMoveLayerMask(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMSelectionLayer(key, std::move(holder), name)
    {
        setNameField(contentMaskName);
    }

    static Pointer create() { return initWithWandContainer(ZVLayerPixelsHolder::smallHolder(), contentMaskName); }
    static Pointer initWithWandContainer(ZVLayerPixelsHolder::Pointer holder, const QString& name)
    {
        return std::make_shared<IMSelectionMoveLayerMask>(ConstructionKey{}, std::move(holder), name);
    }

    QString name() const override { return contentMaskName; }
    void setName(const QString&) override { setNameField(contentMaskName); }

    // Tells the delegate when the origin actually changed.
    void setLayerOrigin(platform::Point origin) override;

    // Not owned: the selection model, which clears it before it lets go.
    ZVSelectionController* _selectionContentMoveLayerOriginChangedDelegate() const { return m_delegate; }
    void _setSelectionContentMoveLayerOriginChangedDelegate(ZVSelectionController* delegate) { m_delegate = delegate; }

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override { return create(); }

private:
    ZVSelectionController* m_delegate = nullptr;
};
