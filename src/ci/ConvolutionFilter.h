#pragma once

// What the blur filters share: a general kernel over one input whose output
// pixel reads the input within `reach` pixels, handing the rendered region of
// interest to a plain function of Convolution.h.

#include "ci/Convolution.h"
#include "ci/Image.h"
#include "ci/Kernel.h"

#include <QString>

#include <functional>

namespace ci {

using RegionConvolution = std::function<void(const ConstFloatPixelRegion& source,
    const FloatPixelRegion& destination, SourceEdges edges)>;

// The input transparent outside its extent; the output's extent is the
// input's grown by `growth` on every side (an infinite one stays infinite).
Image applyRegionConvolution(const QString& kernelName, const Image& input, int reach, double growth,
    RegionConvolution convolution, bool rendersWholeAreas = false);
// Whether a filter of the input, whose cost follows the area it reads,
// reading this far around each pixel had better run once over the whole
// region a render needs than tile by tile: from `leastReach` on, where the
// margins the tiles read cost more than moving a whole area through memory.
// Sums of many taps and running sums keep their tiles, which stay in cache.
bool rendersWholeAreas(const Image& input, int reach, int leastReach = 16);
// The same for the Gaussian of this sigma.
bool gaussianRendersWholeAreas(const Image& input, double sigma);

// The same for an operation with a domain of definition and a region of
// interest of its own. `rendersWholeAreas`: the convolution runs once over
// the whole region a render needs and splits it over threads itself
// (GeneralKernel::applyOnce).
Image applyRegionConvolution(const QString& kernelName, const Image& input, const Rect& domain,
    RegionOfInterest roi, RegionConvolution convolution, bool rendersWholeAreas = false);

} // namespace ci
