// CIOpTile: the plane cut into squares of "inputWidth" from "inputCenter";
// each square shows the input about its own centre q magnified by
// "inputScale" and turned by "inputAngle", so the image is taken apart and
// put together again with breaks at the squares' edges:
// source = q + R(−angle) (p − q) / scale (TileMaps.h). Scale 1 and angle 0
// are the identity. A width or scale below the smallest takes the smallest.

#include "ci/BuiltInFilters.h"
#include "ci/TileMaps.h"

namespace ci {
namespace {

constexpr double smallestScale = 0.1;

Image opTileOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    if (isEmptyExtent(input.extent()))
        return Image::emptyImage();
    const Vector centre = in.vector("inputCenter");
    const tiling::OpTileMap map{centre.X(), centre.Y(), std::max(in.number("inputWidth"), tiling::smallestWidth),
                                std::max(in.number("inputScale"), smallestScale), in.number("inputAngle")};
    return distortion::warp("CIOpTile", input, infiniteRect(), map,
                            [map](const Rect& dest) { return map.sourceBounds(dest); });
}

} // namespace

void registerOpTileFilter()
{
    static const FilterDescription description{
        .name = "CIOpTile",
        .displayName = "Op Tile",
        .categories = tiling::categories(),
        .inputs = {imageInput("inputImage"), tiling::centreInput(),
                   numberInput("inputScale", "CIAttributeTypeScalar", 2.8, smallestScale, 10.0),
                   tiling::angleInput(), tiling::widthInput(65, 1000)},
    };
    registerFilterFunction(description, opTileOutput);
}

} // namespace ci
