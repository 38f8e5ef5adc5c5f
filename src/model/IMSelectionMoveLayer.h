#pragma once

// The floating selection content: the pixels cut or copied out of a layer
// while a selection is moved. The selection model makes it and attaches it
// to its source layer, over which the renderer draws it in full (opacity
// 100, Normal blend) through its own mask. It is never in the layer tree and
// is always named "SELECTION_CONTENT_LAYER".

#include "model/IMBitmapLayer.h"

class IMSelectionMoveLayer : public IMBitmapLayer {
public:
    using Pointer = std::shared_ptr<IMSelectionMoveLayer>;

    static inline const QString contentLayerName = QStringLiteral("SELECTION_CONTENT_LAYER");

    IMSelectionMoveLayer(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMBitmapLayer(key, std::move(holder), name)
    {
        setNameField(contentLayerName);
    }

    static Pointer create() { return initWithWandContainer(ZVLayerPixelsHolder::smallHolder(), contentLayerName); }
    static Pointer initWithWandContainer(ZVLayerPixelsHolder::Pointer holder, const QString& name)
    {
        return std::make_shared<IMSelectionMoveLayer>(ConstructionKey{}, std::move(holder), name);
    }
    static Pointer newLayer() { return create(); }

    std::int32_t opacity() const override { return 100; }
    std::int32_t compositeOperator() const override { return 39; }
    bool isVisible() const override { return true; }
    bool isSelectionMoveLayer() const override { return true; }
    // Whatever the name given.
    void setName(const QString&) override { IMBitmapLayer::setName(contentLayerName); }

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override { return create(); }
};
