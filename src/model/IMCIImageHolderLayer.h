#pragma once

// An editable layer whose content is a lazy image rather than pixels: layer
// editors, strokes, gradients, filter previews and Refine Selection use it to
// show computed content in the layer tree. The renderer draws it by its
// image as it stands (the image's own extent, in Core Image space); the
// layer's size is the image's extent size, its origin what its user sets.
//
//   auto holder = IMCIImageHolderLayer::create();
//   holder->setCIImage(filter->outputImage());
//   holder->setCompositeOperator(65);     // replace what lies beneath

#include "ci/Image.h"
#include "model/IMEditableLayer.h"

class IMCIImageHolderLayer : public IMEditableLayer {
public:
    using Pointer = std::shared_ptr<IMCIImageHolderLayer>;

    explicit IMCIImageHolderLayer(ConstructionKey key) : IMEditableLayer(key) {}

    // Origin (0, 0), no image.
    static Pointer create();
    static Pointer newLayer() { return create(); }

    const ci::Image& ciImage() const { return m_ciImage; }
    void setCIImage(const ci::Image& image);

    // The extent's width and height; zero without an image or for an empty one.
    platform::Size layerSize() const override;
    bool isCIImageHolderLayer() const override { return true; }

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override;
    // The copy shows the same image.
    void copyStateTo(IMBaseLayer& copy) const override;

private:
    ci::Image m_ciImage;
};
