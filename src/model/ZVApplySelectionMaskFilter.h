#pragma once

// "ZVApplySelectionMaskFilter": limits an image to a selection by
// multiplying each of its premultiplied components by the alpha of a mask
// image. The renderer's layer editors, the transform and the adjustments
// make it by name once it is registered:
//
//   ZVApplySelectionMaskFilter::registerFilter();   // once; later calls do nothing
//   auto filter = ci::Filter::filterWithName("ZVApplySelectionMaskFilter");
//   filter->setValue(image, "inputImage");
//   filter->setValue(selectionImage, "inputMaskImage");
//   ci::Image limited = filter->outputImage();     // extent: where both images are

#include "ci/Filter.h"

#include <memory>

class ZVApplySelectionMaskFilter final : public ci::Filter {
public:
    ZVApplySelectionMaskFilter() : Filter(description()) {}

    static const ci::FilterDescription& description();
    // Registers the filter under its class name; thread-safe.
    static void registerFilter();
    // A new filter with its defaults; the name is ignored.
    static std::shared_ptr<ci::Filter> filterWithName(const QString& name = {});

    ci::Image outputImage() const override;
};
