// CIEightfoldReflectedTile: the square group with mirrors (p4m) about
// "inputCenter": four quarter turns about the centre and four mirrors (the
// cell frame's axes and diagonals), repeated every 2 · "inputWidth". In the
// cell frame (TileMaps.h) the fold is (u, v) -> (tri u, tri v), the larger
// coordinate first; the fundamental cell is the triangle (0, 0) (1, 0) (1, 1)
// of the frame, which the centre's corner shows as it is.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image eightfoldReflectedTileOutput(const FilterInputs& in)
{
    return tiling::foldedTile("CIEightfoldReflectedTile", in.image("inputImage"), tiling::cellFrame(in), tiling::EightfoldFold{},
                              {{0, 0}, {1, 0}, {1, 1}});
}

} // namespace

void registerEightfoldReflectedTileFilter()
{
    static const FilterDescription description{
        .name = "CIEightfoldReflectedTile",
        .displayName = "Eightfold Reflected Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), tiling::centreInput(), tiling::angleInput(), tiling::widthInput()},
    };
    registerFilterFunction(description, eightfoldReflectedTileOutput);
}

} // namespace ci
