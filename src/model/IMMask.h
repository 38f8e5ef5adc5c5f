#pragma once

// A saved selection mask of the document, kept in the image model's masks
// list outside the layer tree: the selection value in all four bytes of each
// pixel. It belongs to no layer, so it answers the mask operations with
// constants, and it is always drawn visible, at opacity 100 and the Normal
// blend. It keeps its own name.

#include "model/IMBitmapLayer.h"
#include "model/IMLayerProtocols.h"

class IMMask : public IMBitmapLayer, public IMLayerMaskProtocol {
public:
    using Pointer = std::shared_ptr<IMMask>;

    IMMask(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMBitmapLayer(key, std::move(holder), name) {}

    static Pointer create() { return initWithWandContainer(ZVLayerPixelsHolder::smallHolder(), QStringLiteral("")); }
    static Pointer initWithWandContainer(ZVLayerPixelsHolder::Pointer holder, const QString& name)
    {
        return std::make_shared<IMMask>(ConstructionKey{}, std::move(holder), name);
    }
    static Pointer newLayer() { return create(); }

    std::int32_t edgeType() const override { return -1; }
    void setEdgeType(std::int32_t) override {}
    std::shared_ptr<IMBaseLayer> maskParentLayer() const override { return nullptr; }
    void setMaskParentLayer(const std::shared_ptr<IMBaseLayer>&) override {}

    bool isVisible() const override { return true; }
    std::int32_t opacity() const override { return 100; }
    bool isMaskLayer() const override { return true; }
    std::int32_t compositeOperator() const override { return 39; }
    // "Mask layer <description>".
    QString description() const override { return QStringLiteral("Mask layer %1").arg(IMBitmapLayer::description()); }

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override { return create(); }
};
