#pragma once

// ZVBlendEraserFilter: a layer with as much of its alpha taken away as an
// eraser image lays down. With L "inputBackgroundImage" (the layer) and B
// "inputImage" (the brush stroke), each premultiplied pixel is
// L × (1 − B.alpha), all four channels; the output covers L's extent.
//
//   ci::registerFilterClass<ZVBlendEraserFilter>();
//   auto erase = ci::Filter::filterWithName("ZVBlendEraserFilter");
//   erase->setValue(stroke, "inputImage");
//   erase->setValue(layer, "inputBackgroundImage");

#include "ci/Filter.h"

class ZVBlendEraserFilter final : public ci::Filter {
public:
    ZVBlendEraserFilter();
    static const ci::FilterDescription& description();

    ci::Image outputImage() const override;

    // L × (1 − E.alpha) over the extent; the magic eraser's filter shares it.
    static ci::Image erasedImage(const ci::Image& layer, const ci::Image& eraser, const ci::Rect& extent);
};
