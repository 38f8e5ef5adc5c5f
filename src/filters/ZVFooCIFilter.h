#pragma once

// "ZVFooCIFilter": the pass-through filter that stands for a composition in
// a filter chain. Its output is its "inputImage" unchanged; the chain
// evaluation replaces it by the compositions plug-in's rendering.
//
//   ZVFooCIFilter::registerFilter();              // once; later calls do nothing
//   auto foo = ci::Filter::filterWithName("ZVFooCIFilter");

#include "ci/Filter.h"

#include <memory>

class ZVFooCIFilter final : public ci::Filter {
public:
    ZVFooCIFilter() : Filter(description()) {}

    static const ci::FilterDescription& description();
    // Registers the filter under its class name; thread-safe.
    static void registerFilter();
    // A new filter whatever the name.
    static std::shared_ptr<ci::Filter> filterWithName(const QString& name = {});

    // Null without an input image.
    ci::Image outputImage() const override;
};
