// CISixfoldReflectedTile: three turns of 120° and three mirrors about
// "inputCenter" (the mirrors through the midpoints of the hexagon's edges,
// p31m) on the lattice of hexagons of circumradius "inputWidth". In the
// cell frame (TileMaps.h) the point is taken to its nearest lattice point,
// then mirrored by the lines at 90°, 30° and −30° into the kite between −30°
// and 30°: (0, 0) (3/4, −√3/4) (1, 0) (3/4, √3/4), which is shown as it is.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image sixfoldReflectedTileOutput(const FilterInputs& in)
{
    return tiling::foldedTile("CISixfoldReflectedTile", in.image("inputImage"), tiling::cellFrame(in), tiling::SixfoldReflectedFold{},
                              {{0, 0}, {0.75, -tiling::sqrt3 / 4}, {1, 0}, {0.75, tiling::sqrt3 / 4}});
}

} // namespace

void registerSixfoldReflectedTileFilter()
{
    static const FilterDescription description{
        .name = "CISixfoldReflectedTile",
        .displayName = "Sixfold Reflected Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), tiling::centreInput(), tiling::angleInput(), tiling::widthInput()},
    };
    registerFilterFunction(description, sixfoldReflectedTileOutput);
}

} // namespace ci
