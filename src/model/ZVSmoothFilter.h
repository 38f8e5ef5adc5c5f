#pragma once

// "ZVSmoothFilter": smooths the edge of a selection mask by blurring it and
// then steepening its alpha ramp again, so the edge comes out rounder but
// about as hard as it was. "inputRadius" is the strength, a whole number
// from 0 (the input itself) to 100.
//
//   auto filter = ZVSmoothFilter::filterWithName();
//   filter->setValue(mask, "inputImage");
//   filter->setValue(5, "inputRadius");
//   ci::Image smoothed = filter->outputImage();

#include "ci/Filter.h"

#include <memory>

class ZVSmoothFilter final : public ci::Filter {
public:
    ZVSmoothFilter() : Filter(description()) {}

    static const ci::FilterDescription& description();
    // Registers the filter under its class name; thread-safe.
    static void registerFilter();
    // A new filter with its defaults; the name is ignored.
    static std::shared_ptr<ci::Filter> filterWithName(const QString& name = {});

    // The blur radius and the ramp for one strength: alpha × mult − sub.
    struct Settings {
        float blurRadius = 0;
        float mult = 1;
        float sub = 0;
    };
    // The strength is clamped to 1 to 100 here.
    static Settings settingsForStrength(int strength);

    // The ramp alone over `image`; its domain is the image's.
    static ci::Image refineEdge(const ci::Image& image, float mult, float sub);

    ci::Image outputImage() const override;
};
