#pragma once

// The current selection's shape as a mask layer, which the selection model
// builds for layer editors and the transform: the selection value in all
// four bytes of each pixel, edge type 1. It is always drawn: visible, at
// opacity 100 and the Normal blend.

#include "model/IMBitmapLayerMask.h"

class IMSelectionLayer : public IMBitmapLayerMask {
public:
    using Pointer = std::shared_ptr<IMSelectionLayer>;

    IMSelectionLayer(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMBitmapLayerMask(key, std::move(holder), name) {}

    static Pointer create() { return initWithWandContainer(ZVLayerPixelsHolder::smallHolder(), QStringLiteral("")); }
    static Pointer initWithWandContainer(ZVLayerPixelsHolder::Pointer holder, const QString& name)
    {
        return std::make_shared<IMSelectionLayer>(ConstructionKey{}, std::move(holder), name);
    }

    bool isSelectionLayer() const override { return true; }
    std::int32_t opacity() const override { return 100; }
    std::int32_t compositeOperator() const override { return 39; }
    bool isVisible() const override { return true; }

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override { return create(); }
};
