#pragma once

// The top of a document's layer tree, owned by the image model: a group that
// the layers palette never shows and whose properties are fixed (Pass
// Through, visible, opacity 100, no thumbnail).

#include "model/IMGroupLayer.h"

class IMRootLayer : public IMGroupLayer {
public:
    using Pointer = std::shared_ptr<IMRootLayer>;

    explicit IMRootLayer(ConstructionKey key);

    static Pointer create();

    std::int32_t compositeOperator() const override { return 63; }
    // Stays 63 whatever it is given, and marks nothing dirty.
    void setCompositeOperator(std::int32_t) override { setCompositeOperatorField(63); }
    bool isVisible() const override { return true; }
    std::int32_t opacity() const override { return 100; }
    ZVThumbnailImage::Pointer thumbnailWithImageSize(platform::Size, ZVThumbnailDelegate*) override { return nullptr; }

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override;
};
