#pragma once

// The mask a layer of the list carries, for the palette's mask commands and
// drops. A mask itself carries none.

#include "model/IMBaseLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMLayerProtocols.h"

#include <memory>

namespace zvlayers {

inline IMMaskableLayerProtocol* maskableOf(const IMBaseLayer::Pointer& layer)
{
    return layer && !layer->isMaskLayer() ? dynamic_cast<IMMaskableLayerProtocol*>(layer.get()) : nullptr;
}

// Null when the layer has no mask.
inline std::shared_ptr<IMBitmapLayerMask> maskOf(const IMBaseLayer::Pointer& layer)
{
    const IMMaskableLayerProtocol* maskable = maskableOf(layer);
    return maskable && maskable->hasLayerMask() ? maskable->layerMask() : nullptr;
}

} // namespace zvlayers
