// CIFourfoldReflectedTile: a parallelogram of sides "inputWidth" meeting
// at "inputAcuteAngle" (one corner at "inputCenter", the first side along
// "inputAngle") mirrored along both sides: the two mirrors meet at the acute
// angle at the centre and make the half turn about it; the lattice
// translations are twice each side. In the lattice coordinates of the cell
// frame (TileMaps.h) the fold is (i, j) -> (tri i, tri j); at a right angle
// the mirrors are the ordinary ones of a rectangle.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image fourfoldReflectedTileOutput(const FilterInputs& in)
{
    const double acute = tiling::acuteAngle(in);
    return tiling::foldedTile("CIFourfoldReflectedTile", in.image("inputImage"),
                              tiling::cellFrame(in), tiling::ParallelogramFold<tiling::LatticeFold::Reflected>(acute),
                              tiling::parallelogramCell(acute));
}

} // namespace

void registerFourfoldReflectedTileFilter()
{
    static const FilterDescription description{
        .name = "CIFourfoldReflectedTile",
        .displayName = "Fourfold Reflected Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), tiling::centreInput(), tiling::angleInput(),
                   tiling::angleInput("inputAcuteAngle", tiling::defaultAcuteAngle), tiling::widthInput()},
    };
    registerFilterFunction(description, fourfoldReflectedTileOutput);
}

} // namespace ci
