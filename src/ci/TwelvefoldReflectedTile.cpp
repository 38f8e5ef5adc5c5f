// CITwelvefoldReflectedTile: the hexagonal group with mirrors (p6m): six
// turns of 60° and six mirrors about "inputCenter" on the lattice of
// hexagons of circumradius "inputWidth". In the cell frame (TileMaps.h) the
// point is taken to its nearest lattice point, then mirrored by the lines
// at 0°, 90°, 60° and 30° into the triangle (0, 0) (1, 0) (3/4, √3/4) between
// 0° and 30°, which is shown as it is.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image twelvefoldReflectedTileOutput(const FilterInputs& in)
{
    return tiling::foldedTile("CITwelvefoldReflectedTile", in.image("inputImage"), tiling::cellFrame(in), tiling::TwelvefoldReflectedFold{},
                              {{0, 0}, {1, 0}, {0.75, tiling::sqrt3 / 4}});
}

} // namespace

void registerTwelvefoldReflectedTileFilter()
{
    static const FilterDescription description{
        .name = "CITwelvefoldReflectedTile",
        .displayName = "Twelvefold Reflected Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), tiling::centreInput(), tiling::angleInput(), tiling::widthInput()},
    };
    registerFilterFunction(description, twelvefoldReflectedTileOutput);
}

} // namespace ci
