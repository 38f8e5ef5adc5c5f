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
// The Gaussian's: its recursive passes over a whole area move all of it
// through memory several times (the source, a pass, its transpose, a pass,
// the result). At 4096 x 4096 on 8 threads that costs what 256 x 64 tiles
// cost when each reads about eight times its own pixels: a reach of about 108.
inline constexpr int gaussianWholeAreaReach = 108;

// The same for an operation with a domain of definition and a region of
// interest of its own. `rendersWholeAreas`: the convolution runs once over
// the whole region a render needs and splits it over threads itself
// (GeneralKernel::applyOnce).
Image applyRegionConvolution(const QString& kernelName, const Image& input, const Rect& domain,
    RegionOfInterest roi, RegionConvolution convolution, bool rendersWholeAreas = false);

} // namespace ci
