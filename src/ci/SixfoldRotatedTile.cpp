// CISixfoldRotatedTile: the hexagonal group of turns (p6): six turns of 60°
// about "inputCenter" on the lattice of hexagons of circumradius
// "inputWidth". In the cell frame (TileMaps.h) the point is taken to its
// nearest lattice point and turned by sixths into the sector [0°, 60°), the
// triangle (0, 0) (1, 0) (1/2, √3/2), which is shown as it is.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image sixfoldRotatedTileOutput(const FilterInputs& in)
{
    return tiling::foldedTile("CISixfoldRotatedTile", in.image("inputImage"), tiling::cellFrame(in), tiling::SixfoldRotatedFold{},
                              tiling::equilateralCell());
}

} // namespace

void registerSixfoldRotatedTileFilter()
{
    static const FilterDescription description{
        .name = "CISixfoldRotatedTile",
        .displayName = "Sixfold Rotated Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), tiling::centreInput(), tiling::angleInput(), tiling::widthInput()},
    };
    registerFilterFunction(description, sixfoldRotatedTileOutput);
}

} // namespace ci
