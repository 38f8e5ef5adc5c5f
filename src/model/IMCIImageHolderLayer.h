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

#include <optional>
#include <vector>

class IMCIImageHolderLayer : public IMEditableLayer {
public:
    using Pointer = std::shared_ptr<IMCIImageHolderLayer>;

    explicit IMCIImageHolderLayer(ConstructionKey key) : IMEditableLayer(key) {}

    // Origin (0, 0), no image.
    static Pointer create();
    static Pointer newLayer() { return create(); }

    const ci::Image& ciImage() const { return m_ciImage; }
    void setCIImage(const ci::Image& image);
    // The same, from one who knows that the new image differs from the one
    // it replaces only inside `changedArea` (Core Image space): a canvas
    // that shows an earlier one draws that area again, not the whole image.
    void setCIImage(const ci::Image& image, const ci::Rect& changedArea);
    // Where the image differs from `earlier`, one of the last few it replaced
    // by way of the call above (the changes since, united); none for any other.
    std::optional<ci::Rect> changedAreaSince(const ci::Image& earlier) const;

    // The extent's width and height; zero without an image or for an empty one.
    platform::Size layerSize() const override;
    bool isCIImageHolderLayer() const override { return true; }

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override;
    // The copy shows the same image.
    void copyStateTo(IMBaseLayer& copy) const override;

private:
    ci::Image m_ciImage;
    // The images replaced lately, oldest first, each with the area the
    // replacement changed: a pointer event may set two images before the
    // canvas draws one.
    struct Replacement {
        ci::Image image;
        ci::Rect changedArea;
    };
    std::vector<Replacement> m_replacements;
};
