#pragma once

// ZVFillFilter ("Fill Filter"): a solid colour painted onto a layer's image
// through a mask, at an opacity, with a compositing filter of the caller's
// choosing, optionally keeping the layer's alpha. Behind Edit > Fill.
//
//   auto fill = ZVFillFilter::filterWithName("ZVFillFilter");
//   fill->setValue(layerImage, "inputImage");
//   fill->setValue(maskImage, "inputMaskImage");
//   fill->setValue(ci::Color(1, 0, 0, 1), "fillColor");
//   fill->setValue(0, "originX");
//   fill->setValue(0, "originY");
//   fill->setValue(0.5, "fillOpacity");
//   fill->setValue(IMMagickWand::ciFilterFromCompositeOp(code), "compositeFilter");
//   ci::Image filled = fill->outputImage();
//
// Every input but "preserveTransparency" (off when unset) must be set;
// otherwise the output is null. The chain is built afresh on every call. The
// class registers on first use, outside the built-in categories, so the
// Filters menu never lists it.

#include "ci/Filter.h"

#include <memory>

class ZVFillFilter final : public ci::Filter {
public:
    ZVFillFilter() : Filter(description()) {}
    static const ci::FilterDescription& description();
    // Registers the class (and the renderer's filters it runs); later calls do nothing.
    static void initialize();
    // A new fill filter, whatever the name.
    static std::shared_ptr<ZVFillFilter> filterWithName(const QString& name);

    ci::Image outputImage() const override;
};
