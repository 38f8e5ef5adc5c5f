#pragma once

// The general kernel that the clouds filters run over their texture: it
// fills each output row with a caller's function of the lattice table, the
// row's first pixel centre and the pixel count. The texture is evaluated once
// per render and bound whole, since any output pixel may read any texel.

#include "effects/ZVCloudsNoise.h"

#include "ci/Image.h"

#include <functional>

namespace zvclouds {

// Writes `count` premultiplied RGBA pixels for the row of pixel centres (x0 + i, y).
using RowRoutine = std::function<void(const LatticeTable& table, double x0, double y, int count, float* out)>;

// An infinite image; null when the texture is null or has no pixels.
ci::Image applyOverTexture(const QString& name, const ci::Image& texture, RowRoutine routine);

} // namespace zvclouds

// The clouds filter keeps the sums of the rows it last rendered, for one
// texture and seed, while the colours change; a closing palette lets them go.
void releaseCloudsRowSums();
