#pragma once

// "ZVPaintBucketAAFilter": colours a fill mask with a soft edge just outside
// the filled pixels. The mask is blurred by 2 image pixels and its alpha a
// becomes clamp(4a − 1): 0.25 and below transparent, 0.5 and above opaque.
// "inputZoom" is the level of detail the blur runs at (0.05 … 1; 0 counts as
// 1): previews blur a scaled-down mask, the commit runs at 1.

#include "ci/Filter.h"

#include <memory>

class ZVPaintBucketAAFilter final : public ci::Filter {
public:
    ZVPaintBucketAAFilter() : Filter(description()) {}

    static const ci::FilterDescription& description();
    static void registerFilter();
    static std::shared_ptr<ci::Filter> filterWithName(const QString& name = {});

    // The level of detail the zoom input gives.
    static double levelFromZoom(double zoom);

    ci::Image outputImage() const override;
};
