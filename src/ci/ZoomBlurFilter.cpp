// CIZoomBlur: the mean over s in [0, k] of the input at c + (p − c)(1 − s),
// with c = "inputCenter" and k = min(1, "inputAmount" / 1000): a streak
// towards the centre that grows with the distance from it; the centre pixel
// stays. The output covers the input's extent scaled about c by 1 / (1 − k)
// (everything for k = 1); the input is transparent outside its extent.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"

#include <algorithm>
#include <cmath>

namespace ci {
namespace {

// The rectangle scaled by `factor` about (cx, cy).
Rect scaledAbout(const Rect& r, double cx, double cy, double factor)
{
    return {cx + (r.origin.x - cx) * factor, cy + (r.origin.y - cy) * factor, r.size.width * factor,
        r.size.height * factor};
}

// The longest streak of a pixel in the rectangle: k times its farthest
// corner's distance from the centre.
double longestStreak(const Rect& r, double cx, double cy, double k)
{
    if (isInfiniteRect(r))
        return HUGE_VAL;
    const double dx = std::max(std::fabs(minX(r) - cx), std::fabs(maxX(r) - cx));
    const double dy = std::max(std::fabs(minY(r) - cy), std::fabs(maxY(r) - cy));
    return k * std::hypot(dx, dy);
}

Image zoomBlurOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double k = std::min(1.0, in.number("inputAmount") / 1000);
    if (!(k > 0))
        return input;
    const Vector center = in.vector("inputCenter");
    const double cx = center.X(), cy = center.Y();
    const Rect extent = input.extent();
    const Rect domain = k >= 1 || isInfiniteRect(extent)
        ? infiniteRect()
        : outsetRect(scaledAbout(extent, cx, cy, 1 / (1 - k)), 1, 1);
    // An output rectangle reads the part of the input between it and its
    // copy shrunk towards the centre, plus a pixel for the linear samples.
    const auto roi = [cx, cy, k](int, const Rect& rect) {
        return outsetRect(uniteRects(rect, scaledAbout(rect, cx, cy, 1 - k)), 1, 1);
    };
    // Tiles far from the centre read long streaks; sharing the rays along
    // them needs the whole area at once, so the blur runs once per render
    // over all it is asked for. Where every streak is short each tile reads
    // little past itself, and tiles stay in cache.
    return applyRegionConvolution(
        "CIZoomBlur", input, domain, roi,
        [cx, cy, k](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, SourceEdges) {
            zoomBlur(source, destination, cx, cy, k);
        },
        !(longestStreak(domain, cx, cy, k) < zoomBlurDirectStreak));
}

} // namespace

void registerZoomBlurFilter()
{
    static const FilterDescription description{
        .name = "CIZoomBlur",
        .displayName = "Zoom Blur",
        .categories = {"CICategoryBlur", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputAmount", "CIAttributeTypeDistance", 20.0, 0.0, 200.0)},
    };
    registerFilterFunction(description, zoomBlurOutput);
}

} // namespace ci
