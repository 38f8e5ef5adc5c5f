// CIAffineTile: the input's extent repeated without end, seen through
// "inputTransform" T: source = origin + size · frac((T⁻¹ p − origin) / size)
// (TileMaps.h), the repeats meeting without seams. A transform without an
// inverse gives the empty image; an input without edges is only moved.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

bool isFinite(const AffineTransform& t)
{
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) && std::isfinite(t.tx)
        && std::isfinite(t.ty);
}

Image affineTileOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const AffineTransform transform = in.value("inputTransform").toTransform();
    if (input.isInfinite())
        return input.imageByApplyingTransform(transform);
    bool invertible = false;
    const AffineTransform inverse = transform.inverted(&invertible);
    const Rect e = input.extent();
    if (!invertible || !isFinite(inverse) || isEmptyExtent(e))
        return Image::emptyImage();
    const tiling::AffineTileMap map{inverse, {e.origin.x, e.origin.y, e.size.width, e.size.height}};
    return tiling::extentTile("CIAffineTile", input, map);
}

} // namespace

void registerAffineTileFilter()
{
    static const FilterDescription description{
        .name = "CIAffineTile",
        .displayName = "Affine Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), transformInput("inputTransform")},
    };
    registerFilterFunction(description, affineTileOutput);
}

} // namespace ci
