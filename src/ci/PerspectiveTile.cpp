// CIPerspectiveTile: the input's extent repeated in perspective. The map H
// from the unit square onto the four corners ("inputBottomLeft",
// "inputBottomRight", "inputTopRight", "inputTopLeft" at (0, 0), (1, 0),
// (1, 1), (0, 1)) is inverted, the unit square tiled and each point taken
// into the extent: source = origin + size · frac(H⁻¹ p) (TileMaps.h), so the
// corners show the extent's corners and every repeat meets its neighbours
// along the lines of the perspective grid. Behind the map's horizon the
// output is transparent; corners that make no map give the empty image.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

Image perspectiveTileOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    if (input.isInfinite())
        return input;
    const Rect e = input.extent();
    const Point corners[4] = {in.vector("inputBottomLeft").toPoint(), in.vector("inputBottomRight").toPoint(),
                              in.vector("inputTopRight").toPoint(), in.vector("inputTopLeft").toPoint()};
    const std::optional<ProjectiveMap> toUnit = ProjectiveMap::toUnitSquareFrom(corners);
    if (!toUnit || isEmptyExtent(e))
        return Image::emptyImage();
    const tiling::PerspectiveTileMap map{*toUnit, {e.origin.x, e.origin.y, e.size.width, e.size.height}};
    return tiling::extentTile("CIPerspectiveTile", input, map);
}

} // namespace

void registerPerspectiveTileFilter()
{
    static const FilterDescription description{
        .name = "CIPerspectiveTile",
        .displayName = "Perspective Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), vectorInput("inputTopLeft", "CIAttributeTypePosition", Vector(118, 484)),
                   vectorInput("inputTopRight", "CIAttributeTypePosition", Vector(646, 507)),
                   vectorInput("inputBottomRight", "CIAttributeTypePosition", Vector(548, 140)),
                   vectorInput("inputBottomLeft", "CIAttributeTypePosition", Vector(155, 153))},
    };
    registerFilterFunction(description, perspectiveTileOutput);
}

} // namespace ci
