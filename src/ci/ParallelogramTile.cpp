// CIParallelogramTile: a parallelogram of sides "inputWidth" meeting at
// "inputAcuteAngle" (one corner at "inputCenter", the first side along
// "inputAngle") and its mirror image along its second side, tiled: the
// lattice translations by the first side and twice the second, and the
// mirror j -> −j. In the lattice coordinates of the cell frame (TileMaps.h)
// the fold is (i, j) -> (frac i, tri j); the cell at the centre is shown as
// it is.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image parallelogramTileOutput(const FilterInputs& in)
{
    const double acute = tiling::acuteAngle(in);
    return tiling::foldedTile("CIParallelogramTile", in.image("inputImage"),
                              tiling::cellFrame(in), tiling::ParallelogramFold<tiling::LatticeFold::Parallelogram>(acute),
                              tiling::parallelogramCell(acute));
}

} // namespace

void registerParallelogramTileFilter()
{
    static const FilterDescription description{
        .name = "CIParallelogramTile",
        .displayName = "Parallelogram Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), tiling::centreInput(), tiling::angleInput(),
                   tiling::angleInput("inputAcuteAngle", tiling::defaultAcuteAngle), tiling::widthInput()},
    };
    registerFilterFunction(description, parallelogramTileOutput);
}

} // namespace ci
