// CITriangleTile: the mirror images of one equilateral triangle of side
// "inputWidth" with a corner at "inputCenter" and its first side along
// "inputAngle" (p3m1: every edge a mirror). In the cell frame (TileMaps.h)
// the point is taken to its nearest point of the hexagonal lattice, then
// mirrored by the lines at 0°, 120° and 60° into the triangle
// (0, 0) (1, 0) (1/2, √3/2), which is shown as it is.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image triangleTileOutput(const FilterInputs& in)
{
    return tiling::foldedTile("CITriangleTile", in.image("inputImage"), tiling::cellFrame(in), tiling::TriangleFold{},
                              tiling::equilateralCell());
}

} // namespace

void registerTriangleTileFilter()
{
    static const FilterDescription description{
        .name = "CITriangleTile",
        .displayName = "Triangle Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), tiling::centreInput(), tiling::angleInput(), tiling::widthInput()},
    };
    registerFilterFunction(description, triangleTileOutput);
}

} // namespace ci
