// CIGlassDistortion: each point P reads the input at P + scale · ∇L, the
// gradient (central differences) of the luma L = 0.2125 r + 0.7154 g +
// 0.0721 b (premultiplied, kept to 0 to 1) of "inputTexture" at P. The
// texture is tiled with a tile's corner at "inputCenter", its neighbours
// wrapping within the tile, so a texture of any size serves. An empty
// texture or scale 0 is the identity.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

namespace ci {
namespace {

double luma(const float* p)
{
    return std::clamp(0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2], 0.0, 1.0);
}

Image glassOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Image texture = in.image("inputTexture");
    const Vector centre = in.vector("inputCenter");
    const double scale = in.number("inputScale");
    const Rect T = texture.extent();
    if (isEmptyExtent(T) || scale == 0 || isEmptyExtent(input.extent()))
        return input;
    const bool tiled = !isInfiniteRect(T);
    const double cx = tiled ? centre.X() : 0, cy = tiled ? centre.Y() : 0;
    const PixelRect tile = tiled ? pixelsTouchedBy(T) : PixelRect{};
    const GeneralKernel kernel("CIGlassDistortion", [scale, tiled, tile, cx, cy](const KernelOutput& out,
                                                                                 std::span<const Sampler> inputs) {
        const Sampler& source = inputs[0];
        const Sampler& tex = inputs[1];
        const auto at = [&](int x, int y) { return luma(tiled ? distortion::tiledPixel(tex, tile, cx, cy, x, y) : tex.pixel(x, y)); };
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            float* o = out.row(y);
            for (int x = out.region.x; x < out.region.maxX(); ++x, o += 4) {
                const double gx = (at(x + 1, y) - at(x - 1, y)) / 2, gy = (at(x, y + 1) - at(x, y - 1)) / 2;
                source.sample(x + 0.5 + scale * gx, y + 0.5 + scale * gy, o);
            }
        }
    });
    const double reach = std::abs(scale) / 2 + 1;
    return kernel.apply(input.extent(), {Sampler(input), Sampler(texture, Sampling::Nearest)},
                        [reach, tiled, tile, cx, cy](int index, const Rect& dest) {
                            if (index == 0)
                                return outsetRect(dest, reach, reach);
                            // With the neighbours of the gradient.
                            return tiled ? distortion::tiledSourceRect(tile, cx, cy, outsetRect(dest, 1, 1))
                                         : outsetRect(dest, 1, 1);
                        });
}

} // namespace

void registerGlassDistortionFilter()
{
    static const FilterDescription description{
        .name = "CIGlassDistortion",
        .displayName = "Glass Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputTexture"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputScale", "CIAttributeTypeDistance", 200.0, 0.0, 500.0)},
    };
    registerFilterFunction(description, glassOutput);
}

} // namespace ci
