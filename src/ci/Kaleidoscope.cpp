// CIKaleidoscope: the dihedral group of "inputCount" about "inputCenter": a
// wedge of 2π / count on the axis at "inputAngle", made of a half wedge and
// its mirror image, turned round the centre count times. Fold (TileMaps.h):
// the direction's angle from the axis brought into [−π / count, π / count)
// by turns of 2π / count, then its size taken; the distance from the centre
// stays. The count is taken to the nearest whole number, at least 1.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image kaleidoscopeOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    if (isEmptyExtent(input.extent()))
        return Image::emptyImage();
    const Vector centre = in.vector("inputCenter");
    const tiling::KaleidoscopeMap map{centre.X(), centre.Y(), std::max(std::round(in.number("inputCount")), 1.0),
                                      in.number("inputAngle")};
    // The fold's table holds a turn a wedge, and its guesses from the cheap
    // arctangent stay within a wedge only while wedges are wide: many more
    // (or a count that is not a number) take the map itself, point by point.
    constexpr double kMostFoldedWedges = 4096;
    if (!(map.count <= kMostFoldedWedges))
        return distortion::warp("CIKaleidoscope", input, infiniteRect(), map,
                                [map](const Rect& dest) { return map.sourceBounds(dest); });
    // Along a row the wedge changes seldom: each pixel starts from its left neighbour's.
    return distortion::warpRows(
        "CIKaleidoscope", input, infiniteRect(),
        [fold = tiling::KaleidoscopeFold(map)](double x, double y, int count, double* p) {
            long wedge = fold.wedgeOf(x, y);
            for (int i = 0; i < count; ++i, p += 2) {
                const Point s = fold.fold(x + i, y, wedge);
                p[0] = s.x;
                p[1] = s.y;
            }
        },
        [map](const Rect& dest) { return map.sourceBounds(dest); });
}

} // namespace

void registerKaleidoscopeFilter()
{
    static const FilterDescription description{
        .name = "CIKaleidoscope",
        .displayName = "Kaleidoscope",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), numberInput("inputCount", "CIAttributeTypeScalar", 6.0, 1.0, 64.0),
                   tiling::centreInput(), tiling::angleInput()},
    };
    registerFilterFunction(description, kaleidoscopeOutput);
}

} // namespace ci
