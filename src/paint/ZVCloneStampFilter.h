#pragma once

// ZVCloneStampFilter: the source image masked by a brush stroke: each
// premultiplied source pixel of "inputImage" times the alpha of
// "inputMaskImage" at the same place, over where both images are defined.

#include "ci/Filter.h"

class ZVCloneStampFilter final : public ci::Filter {
public:
    ZVCloneStampFilter();
    static const ci::FilterDescription& description();

    ci::Image outputImage() const override;
};
