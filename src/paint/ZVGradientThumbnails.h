#pragma once

// The small gradient pictures of the gradient library and the tool icons,
// drawn by the gradient filters: linear from the left to the right edge,
// radial from the centre to the middle of the right edge, angle round the
// centre from the middle of the bottom edge, undithered, with a gamma of 1.8.
//
//   ci::Image picture = getGradient(*gradient, gradient->gradientType(), {40, 40});
//   generateThumbnailForGradient(*gradient);   // gradient->thumbnail() is now 40 x 40

#include "ci/Image.h"
#include "paint/TinctGradient.h"
#include "platform/Geometry.h"

// Type 1 radial, 2 angle, any other linear; the image covers (0, 0, w, h).
ci::Image getGradient(const TinctGradient& gradient, int type, platform::Size size);
// Renders the gradient's own type at the size (40 x 40 unless a caller asks
// otherwise), moved by (6, 9), and stores it as the thumbnail when that
// extent has a non-negative origin and sides from 1 to 100; otherwise the
// thumbnail stays as it was.
void generateThumbnailForGradient(TinctGradient& gradient, platform::Size size = {40, 40});
