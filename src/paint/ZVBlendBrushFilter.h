#pragma once

// ZVBlendBrushFilter: a filtered copy of a layer laid over the layer through
// a brush stroke's alpha. With T "inputImage" (the filtered layer), B
// "inputBackgroundImage" (the layer) and m the alpha of "inputMaskImage",
// each premultiplied pixel is t + (1 − t.alpha) × B with t = T × m. The
// output covers B's extent and, beyond it, where T and the mask meet.
//
//   ci::registerFilterClass<ZVBlendBrushFilter>();
//   auto blend = ci::Filter::filterWithName("ZVBlendBrushFilter");
//   blend->setValue(blurred, "inputImage");
//   blend->setValue(stroke, "inputMaskImage");
//   blend->setValue(layer, "inputBackgroundImage");

#include "ci/Filter.h"

class ZVBlendBrushFilter final : public ci::Filter {
public:
    ZVBlendBrushFilter();
    static const ci::FilterDescription& description();

    ci::Image outputImage() const override;
};
