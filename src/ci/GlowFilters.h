#pragma once

// What CIBloom and CIGloom share: their inputs and the kernel that mixes the
// input with its blur.

#include "ci/Filter.h"
#include "ci/Image.h"

namespace ci {

// "inputRadius" 10 (0 to 100) and "inputIntensity" 0.5 (0 to 1).
FilterDescription glowDescription(const QString& name, const QString& displayName);

struct GlowAmounts {
    double radius = 0;    // clamped to the range
    float intensity = 0;  // clamped to the range
    bool changesNothing() const { return !(radius > 0) || !(intensity > 0); }
};
GlowAmounts glowAmounts(const FilterInputs& in);

// Per premultiplied channel: brightening, input + k × max(0, blurred − input);
// else input − k × max(0, input − blurred); clamped to valid premultiplied
// colour, over `extent`.
Image applyGlow(const QString& kernelName, const Image& input, const Image& blurred, float intensity,
                bool brightens, const Rect& extent);

} // namespace ci
