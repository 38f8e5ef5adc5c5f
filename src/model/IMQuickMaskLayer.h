#pragma once

// The quick mask: the saved mask the image model makes from the selection
// while quick-mask mode is on, first in its masks list.

#include "model/IMMask.h"

class IMQuickMaskLayer : public IMMask {
public:
    using Pointer = std::shared_ptr<IMQuickMaskLayer>;

    IMQuickMaskLayer(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMMask(key, std::move(holder), name) {}

    static Pointer create() { return initWithWandContainer(ZVLayerPixelsHolder::smallHolder(), QStringLiteral("")); }
    static Pointer initWithWandContainer(ZVLayerPixelsHolder::Pointer holder, const QString& name)
    {
        return std::make_shared<IMQuickMaskLayer>(ConstructionKey{}, std::move(holder), name);
    }
    static Pointer newLayer() { return create(); }

    bool isQuickMask() const override { return true; }

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override { return create(); }
};
