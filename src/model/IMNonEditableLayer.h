#pragma once

// The base of group layers: a layer without pixels of its own.

#include "model/IMBaseLayer.h"

class IMNonEditableLayer : public IMBaseLayer {
public:
    explicit IMNonEditableLayer(ConstructionKey key) : IMBaseLayer(key) {}
};
