// CIFourfoldRotatedTile: the square group of turns (p4) about
// "inputCenter": four quarter turns about the centre, repeated every
// 2 · "inputWidth". In the cell frame (TileMaps.h) u and v are brought to
// [−1, 1) by that period, then turned by quarter turns into the quadrant
// [0, 1)², the fundamental cell, which the centre's corner shows as it is.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image fourfoldRotatedTileOutput(const FilterInputs& in)
{
    return tiling::foldedTile("CIFourfoldRotatedTile", in.image("inputImage"), tiling::cellFrame(in), tiling::FourfoldRotatedFold{},
                              tiling::squareCell());
}

} // namespace

void registerFourfoldRotatedTileFilter()
{
    static const FilterDescription description{
        .name = "CIFourfoldRotatedTile",
        .displayName = "Fourfold Rotated Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), tiling::centreInput(), tiling::angleInput(), tiling::widthInput()},
    };
    registerFilterFunction(description, fourfoldRotatedTileOutput);
}

} // namespace ci
