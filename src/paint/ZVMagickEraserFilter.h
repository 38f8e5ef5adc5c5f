#pragma once

// ZVMagickEraserFilter: the magic eraser's blend. With L
// "inputBackgroundImage" (the layer) and F "inputImage" (the coloured fill
// at the eraser's opacity), each premultiplied pixel is L × (1 − F.alpha);
// the output covers the union of both extents.

#include "ci/Filter.h"

class ZVMagickEraserFilter final : public ci::Filter {
public:
    ZVMagickEraserFilter();
    static const ci::FilterDescription& description();

    ci::Image outputImage() const override;
};
