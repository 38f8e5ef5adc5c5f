// CIDisplacementDistortion: each point P reads the input at
// P + scale · (red − 0.5, green − 0.5), the colours (unpremultiplied, kept to
// 0 to 1) of "inputDisplacementImage" at P. The displacement image is tiled
// with a tile's corner at the origin, so an image of any size serves; its
// transparent pixels move nothing. An empty displacement image or scale 0
// is the identity.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

namespace ci {
namespace {

Image displacementOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Image displacement = in.image("inputDisplacementImage");
    const double scale = in.number("inputScale");
    const Rect M = displacement.extent();
    if (isEmptyExtent(M) || scale == 0 || isEmptyExtent(input.extent()))
        return input;
    const bool tiled = !isInfiniteRect(M);
    const PixelRect tile = tiled ? pixelsTouchedBy(M) : PixelRect{};
    const GeneralKernel kernel("CIDisplacementDistortion", [scale, tiled, tile](const KernelOutput& out,
                                                                                 std::span<const Sampler> inputs) {
        const Sampler& source = inputs[0];
        const Sampler& map = inputs[1];
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            float* o = out.row(y);
            for (int x = out.region.x; x < out.region.maxX(); ++x, o += 4) {
                const float* m = tiled ? distortion::tiledPixel(map, tile, 0, 0, x, y) : map.pixel(x, y);
                double dx = 0, dy = 0;
                if (m[3] > 0) {
                    dx = scale * (std::clamp(double(m[0]) / m[3], 0.0, 1.0) - 0.5);
                    dy = scale * (std::clamp(double(m[1]) / m[3], 0.0, 1.0) - 0.5);
                }
                source.sample(x + 0.5 + dx, y + 0.5 + dy, o);
            }
        }
    });
    const double reach = std::abs(scale) / 2 + 1;
    return kernel.apply(input.extent(), {Sampler(input), Sampler(displacement, Sampling::Nearest)},
                        [reach, tiled, tile](int index, const Rect& dest) {
                            if (index == 0)
                                return outsetRect(dest, reach, reach);
                            return tiled ? distortion::tiledSourceRect(tile, 0, 0, dest) : dest;
                        });
}

} // namespace

void registerDisplacementDistortionFilter()
{
    static const FilterDescription description{
        .name = "CIDisplacementDistortion",
        .displayName = "Displacement Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputDisplacementImage"),
                   numberInput("inputScale", "CIAttributeTypeDistance", 50.0, 0.0, 200.0)},
    };
    registerFilterFunction(description, displacementOutput);
}

} // namespace ci
