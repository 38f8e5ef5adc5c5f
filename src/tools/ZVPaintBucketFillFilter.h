#pragma once

// "ZVPaintBucketFillFilter": colours a fill mask. Each pixel is the fill
// colour's red, green and blue, premultiplied by the mask's alpha; the colour's
// own alpha is not used. Registered under its class name; the paint bucket,
// the magic eraser and the magic wand make it by name:
//
//   auto fill = ZVPaintBucketFillFilter::filterWithName();
//   fill->setValue(maskImage, "inputImage");
//   fill->setValue(ci::Color(1, 0, 0), "inputColor");
//   fill->setValue(1.0, "inputZoom");             // not read by this filter

#include "ci/Color.h"
#include "ci/Filter.h"

#include <functional>
#include <memory>

class ZVPaintBucketFillFilter final : public ci::Filter {
public:
    ZVPaintBucketFillFilter() : Filter(description()) {}

    static const ci::FilterDescription& description();
    static void registerFilter();
    static std::shared_ptr<ci::Filter> filterWithName(const QString& name = {});

    ci::Image outputImage() const override;

    // The inputs both fill filters take, under the filter's name.
    static ci::FilterDescription descriptionNamed(const QString& name);
    // The colour premultiplied by alphaMap(mask alpha), over the mask's extent.
    static ci::Image colouredMask(const ci::Image& mask, const ci::Color& color, float (*alphaMap)(float));
};
