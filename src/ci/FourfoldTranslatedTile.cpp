// CIFourfoldTranslatedTile: the translations of a parallelogram lattice
// (p1), sides of "inputWidth" meeting at "inputAcuteAngle", one corner at
// "inputCenter", the first side along "inputAngle". In the lattice
// coordinates of the cell frame (TileMaps.h) the fold is
// (i, j) -> (frac i, frac j): every cell a copy of the one at the centre.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image fourfoldTranslatedTileOutput(const FilterInputs& in)
{
    const double acute = tiling::acuteAngle(in);
    return tiling::foldedTile("CIFourfoldTranslatedTile", in.image("inputImage"),
                              tiling::cellFrame(in), tiling::ParallelogramFold<tiling::LatticeFold::Translated>(acute),
                              tiling::parallelogramCell(acute));
}

} // namespace

void registerFourfoldTranslatedTileFilter()
{
    static const FilterDescription description{
        .name = "CIFourfoldTranslatedTile",
        .displayName = "Fourfold Translated Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), tiling::centreInput(), tiling::angleInput(),
                   tiling::angleInput("inputAcuteAngle", tiling::defaultAcuteAngle), tiling::widthInput()},
    };
    registerFilterFunction(description, fourfoldTranslatedTileOutput);
}

} // namespace ci
