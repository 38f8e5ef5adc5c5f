// CIGlideReflectedTile: a glide reflection along the cell frame's first
// axis, (u, v) -> (u + 1, −v) in the frame of "inputCenter", "inputAngle"
// and "inputWidth", with the translations by one width across and two
// along. Fold: k = floor u, (u, v) -> (u − k, frac((−1)^k v)); the
// fundamental cell is the square [0, 1)² of the frame, shown as it is.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image glideReflectedTileOutput(const FilterInputs& in)
{
    return tiling::foldedTile("CIGlideReflectedTile", in.image("inputImage"), tiling::cellFrame(in), tiling::GlideReflectedFold{},
                              tiling::squareCell());
}

} // namespace

void registerGlideReflectedTileFilter()
{
    static const FilterDescription description{
        .name = "CIGlideReflectedTile",
        .displayName = "Glide Reflected Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), tiling::centreInput(), tiling::angleInput(), tiling::widthInput()},
    };
    registerFilterFunction(description, glideReflectedTileOutput);
}

} // namespace ci
