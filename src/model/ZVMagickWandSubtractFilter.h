#pragma once

// "ZVMagickWandSubtractFilter": takes one mask away from another. The
// background keeps its colour; its coverage is multiplied by one minus the
// image's alpha, so an opaque image pixel clears it and a transparent one
// leaves it as it was.
//
//   auto filter = ZVMagickWandSubtractFilter::filterWithName();
//   filter->setValue(band, "inputImage");
//   filter->setValue(mask, "inputBackgroundImage");
//   ci::Image shrunk = filter->outputImage();   // extent: the union of both

#include "ci/Filter.h"

#include <memory>

class ZVMagickWandSubtractFilter final : public ci::Filter {
public:
    ZVMagickWandSubtractFilter() : Filter(description()) {}

    static const ci::FilterDescription& description();
    // Registers the filter under its class name; thread-safe.
    static void registerFilter();
    // A new filter with its defaults; the name is ignored.
    static std::shared_ptr<ci::Filter> filterWithName(const QString& name = {});

    ci::Image outputImage() const override;
};
