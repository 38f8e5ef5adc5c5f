// CIPerspectiveTransform: the input's extent mapped projectively onto four
// points ("inputBottomLeft", "inputBottomRight", "inputTopRight",
// "inputTopLeft"), sampled bilinearly; the extent is the points' bounding
// box. Four points that make no projective map (three on one line, or a
// coordinate that is not finite) give the empty image.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/ProjectiveMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace ci {
namespace {

// A filter whose work is done in outputImage: it inverts the map from the unit square to the
// corners, then hands the warp kernel two callbacks built on one point function, one giving sample
// positions and one giving the input area a destination rectangle needs. Both share the same test
// for the horizon, so sampling and area agree.
class PerspectiveTransform final : public Filter {
public:
    PerspectiveTransform() : Filter(description()) {}

    static const FilterDescription& description()
    {
        // Built on the first call and shared by every instance, since the constructor hands the
        // base class this same object.
        static const FilterDescription d{
            .name = "CIPerspectiveTransform",
            .displayName = "Perspective Transform",
            .categories = {"CICategoryGeometryAdjustment", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryHighDynamicRange", "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage"),
                       vectorInput("inputTopLeft", "CIAttributeTypePosition", Vector(118, 484)),
                       vectorInput("inputTopRight", "CIAttributeTypePosition", Vector(646, 507)),
                       vectorInput("inputBottomRight", "CIAttributeTypePosition", Vector(548, 140)),
                       vectorInput("inputBottomLeft", "CIAttributeTypePosition", Vector(155, 153))},
        };
        return d;
    }

    Image outputImage() const override
    {
        const Image input = imageValue("inputImage");
        // No input gives a default Image, while an input that cannot be mapped gives emptyImage
        // below.
        if (input.isNull())
            return {};
        const Rect E = input.extent();
        // The order is the unit square's, (0, 0), (1, 0), (1, 1), (0, 1), not the order the inputs
        // are declared in; swapping two would fold the picture.
        const Point corners[4] = {vectorValue("inputBottomLeft").toPoint(), vectorValue("inputBottomRight").toPoint(),
                                  vectorValue("inputTopRight").toPoint(), vectorValue("inputTopLeft").toPoint()};
        const std::optional<ProjectiveMap> toUnit = ProjectiveMap::toUnitSquareFrom(corners);
        // The negated comparison also rejects a NaN size. toUnit may only be dereferenced after
        // this test.
        if (isInfiniteRect(E) || !(E.size.width > 0 && E.size.height > 0) || !toUnit)
            return Image::emptyImage();
        // Destination -> unit square -> the input's extent.
        const ProjectiveMap m = *toUnit;
        const double ex = E.origin.x, ey = E.origin.y, ew = E.size.width, eh = E.size.height;
        // Everything is captured by value, so the callbacks hold no reference to this call's
        // locals. For an extent of 100 × 50 at (10, 0), unit point (0.5, 0.5) gives (60, 25).
        const auto source = [m, ex, ey, ew, eh](double x, double y, double& sx, double& sy) {
            if (!(m.w(x, y) > 0)) { // behind the map's horizon: nothing
                // Two units outside the origin corner, beyond the reach of a bilinear sample.
                sx = ex - 2, sy = ey - 2;
                return false;
            }
            const Point unit = m.apply(x, y);
            sx = ex + ew * unit.x;
            sy = ey + eh * unit.y;
            return true;
        };
        // The result of source is ignored here, because it has written the outside point already.
        const WarpKernel warp("CIPerspectiveTransform", [source](const WarpKernelSpan& span) {
            for (int i = 0; i < span.count; ++i)
                source(span.x + i, span.y, span.sourcePoints[2 * i], span.sourcePoints[2 * i + 1]);
        });
        double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
        for (const Point& p : corners)
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        return warp.apply(Rect(minX, minY, maxX - minX, maxY - minY), Sampler(input), [source, E](int, const Rect& dest) {
            // Straight lines stay straight: the corners' images bound the rectangle's, unless it crosses the horizon.
            const double xs[2] = {dest.origin.x, dest.origin.x + dest.size.width};
            const double ys[2] = {dest.origin.y, dest.origin.y + dest.size.height};
            double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            for (int i = 0; i < 4; ++i) {
                double sx = 0, sy = 0;
                // One corner behind the horizon is enough to ask for the whole extent, as the
                // corners then bound nothing.
                if (!source(xs[i % 2], ys[i / 2], sx, sy))
                    return E;
                if (i == 0)
                    x0 = x1 = sx, y0 = y1 = sy;
                x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
            }
            // The extra unit on each side covers the neighbours bilinear sampling reads.
            return intersectRects(outsetRect(Rect(x0, y0, x1 - x0, y1 - y0), 1, 1), E);
        });
    }
};

} // namespace

void registerPerspectiveTransformFilter()
{
    registerFilterClass<PerspectiveTransform>();
}

} // namespace ci
