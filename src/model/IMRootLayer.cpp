#include "model/IMRootLayer.h"

IMRootLayer::IMRootLayer(ConstructionKey key)
    : IMGroupLayer(key)
{
    setCompositeOperatorField(63);
    // Its blend setter marks nothing, so a new root starts clean.
    setDirtyField(false);
}

IMRootLayer::Pointer IMRootLayer::create()
{
    return std::make_shared<IMRootLayer>(ConstructionKey{});
}

IMBaseLayer::Pointer IMRootLayer::makeLayerOfSameClass() const
{
    return create();
}
