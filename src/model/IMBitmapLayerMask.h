#pragma once

// A layer mask: a bitmap layer of its own size and origin whose grey
// (0.2125 red + 0.7154 green + 0.0721 blue) multiplies the layer it belongs
// to when drawn. Its edge type says how the area outside its pixels counts:
// 0 as white (the layer shows there; transparent mask pixels show it too),
// anything else as black (the layer is hidden). A mask has no name, opacity
// or blend mode of its own: naming it or setting its opacity changes its
// layer. Hiding it switches it off without removing it.
//
//   auto mask = IMBitmapLayerMask::layerMaskWithEdgeType(0, true);  // shows the whole layer
//   layer->setLayerMask(mask);                                       // mask->maskParentLayer() == layer
//   mask->maskValueAtLayerX(x, y);                                   // 0 shows, 255 hides

#include "model/IMBitmapLayer.h"
#include "model/IMLayerProtocols.h"

class IMBitmapLayerMask : public IMBitmapLayer, public IMLayerMaskProtocol {
public:
    using Pointer = std::shared_ptr<IMBitmapLayerMask>;

    // Mask values at canvas positions, reading the mask's pixels once.
    class MaskValueReader {
    public:
        MaskValueReader(ZVImageBuffer::Pointer buffer, platform::Point origin, std::int32_t edgeType);
        // 0 (the layer shows) to 255 (hidden): 255 − the grey the renderer
        // multiplies by there.
        std::int32_t valueAt(std::int64_t x, std::int64_t y) const;

    private:
        ZVImageBuffer::Pointer m_buffer;
        std::int64_t m_x;
        std::int64_t m_y;
        std::int64_t m_width;
        std::int64_t m_height;
        std::int32_t m_edgeType;
    };

    IMBitmapLayerMask(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name);

    // One transparent pixel at (0, 0), edge type 0, visible.
    static Pointer create();
    // The name has no effect.
    static Pointer initWithWandContainer(ZVLayerPixelsHolder::Pointer holder, const QString& name);
    // A visible mask of one transparent pixel; fill has no effect.
    static Pointer layerMaskWithEdgeType(std::int32_t edgeType, bool fill);
    static Pointer newLayerMask() { return layerMaskWithEdgeType(0, true); }
    static Pointer newLayer() { return newLayerMask(); }
    // The mask a layer gets when its mask is turned on: with a selection in
    // the image model, the selection over its rectangle (grey = selection
    // value, opaque, edge type 1); otherwise one transparent pixel with
    // edge type 0, which shows the whole layer.
    static Pointer layerMaskForMagickWand(IMMagickWand* magickWand);

    std::int32_t edgeType() const override { return m_edgeType; }
    // Marks nothing dirty.
    void setEdgeType(std::int32_t edgeType) override { m_edgeType = edgeType; }
    std::shared_ptr<IMBaseLayer> maskParentLayer() const override { return m_maskParentLayer.lock(); }
    void setMaskParentLayer(const std::shared_ptr<IMBaseLayer>& layer) override { m_maskParentLayer = layer; }

    // Renames the mask's layer; without one nothing happens.
    void setName(const QString& name) override;
    // Sets the mask's layer's opacity; without one nothing happens.
    void setOpacity(std::int32_t opacity) override;
    std::int32_t opacity() const override { return 100; }
    std::int32_t compositeOperator() const override { return 39; }
    bool isMaskLayer() const override { return true; }
    platform::Rect visibleRect() override { return platform::zeroRect; }

    // At a canvas position: 0 where the layer shows fully, 255 where the mask
    // hides it, as the renderer draws it (the area outside the mask's pixels
    // takes the edge value).
    std::int32_t maskValueAtLayerX(std::int64_t x, std::int64_t y) const;
    MaskValueReader maskValueReader() const;

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override;
    void copyStateTo(IMBaseLayer& copy) const override;

private:
    std::weak_ptr<IMBaseLayer> m_maskParentLayer;
    std::int32_t m_edgeType = 0;
};
