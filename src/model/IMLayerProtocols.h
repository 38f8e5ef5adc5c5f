#pragma once

// The operations the layer family shares beyond the base class. Code that
// must know whether a layer can carry a mask asks it with
// dynamic_cast<IMMaskableLayerProtocol*> before asking for the mask.

#include <cstdint>
#include <memory>

class IMBaseLayer;
class IMBitmapLayerMask;
class IMMagickWand;

// Layers that can carry a layer mask: groups and bitmap layers.
class IMMaskableLayerProtocol {
public:
    virtual ~IMMaskableLayerProtocol() = default;

    // Turns the mask on (from the image model's selection when it has one)
    // or off; no image model means no selection.
    virtual void setHasLayerMask(bool hasLayerMask, IMMagickWand* magickWand = nullptr) = 0;
    virtual bool hasLayerMask() const = 0;
    virtual bool isEditingMask() const = 0;
    virtual void setIsEditingMask(bool isEditingMask) = 0;
    virtual bool isLinkedWithMask() const = 0;
    virtual void setIsLinkedWithMask(bool isLinkedWithMask) = 0;
    virtual std::shared_ptr<IMBitmapLayerMask> layerMask() const = 0;
    virtual void setLayerMask(std::shared_ptr<IMBitmapLayerMask> layerMask) = 0;
};

// Layers that act as a mask: layer masks and saved masks.
class IMLayerMaskProtocol {
public:
    virtual ~IMLayerMaskProtocol() = default;

    // How the area outside the mask's pixels counts: 0 as white (the layer
    // shows), anything else as black (the layer is hidden).
    virtual std::int32_t edgeType() const = 0;
    virtual void setEdgeType(std::int32_t edgeType) = 0;
    // The layer the mask belongs to; the link is weak.
    virtual std::shared_ptr<IMBaseLayer> maskParentLayer() const = 0;
    virtual void setMaskParentLayer(const std::shared_ptr<IMBaseLayer>& layer) = 0;
};

class IMClippingMaskProtocol {
public:
    virtual ~IMClippingMaskProtocol() = default;

    virtual bool isClippingMaskLayer() const = 0;
    virtual void setIsClippingMaskLayer(bool isClippingMaskLayer) = 0;
};

class ZVTrimableLayerProtocol {
public:
    virtual ~ZVTrimableLayerProtocol() = default;

    // Cuts the layer to its content; true when the layer changed.
    virtual bool trimLayer() = 0;
};
