#pragma once

// A text layer whose rendering is a blank holder of the given size, for the
// palette's questions and commands about text layers.

#include "model/IMBitmapLayer.h"

class RenderedTextLayer : public IMBitmapLayer {
public:
    RenderedTextLayer(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMBitmapLayer(key, std::move(holder), name)
    {
    }
    static std::shared_ptr<RenderedTextLayer> initWithSize(platform::Size size, const QString& name)
    {
        auto layer = std::make_shared<RenderedTextLayer>(ConstructionKey{}, ZVLayerPixelsHolder::smallHolder(), name);
        layer->rendering = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize(size));
        return layer;
    }
    bool isTextLayer() const override { return true; }
    ZVLayerPixelsHolder::Pointer TT_rasterizedLayerPixelsHolder() override { return rendering; }
    bool TT_acceptsDynamicName() const override { return acceptsDynamicName; }
    void TT_setAcceptsDynamicName(bool accepts) override { acceptsDynamicName = accepts; }

    ZVLayerPixelsHolder::Pointer rendering;
    // A new text layer is named after its text.
    bool acceptsDynamicName = true;
};
