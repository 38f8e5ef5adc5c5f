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
    const PixelRect tile = tiled ? pixelsTouchedBy(T) : PixelRect{};
    const double reach = std::abs(scale) / 2 + 1;
    // Bytes read where they lie make wide margins cheap: tile by tile then.
    const bool once = distortion::readsWideMargins(reach) && !distortion::heldAsBytes(input);
    const Point origin = centre.toPoint();
    const auto routine = [=](const KernelOutput& out, std::span<const Sampler> inputs) {
        const distortion::WarpSource source(inputs[0], distortion::heldBytes(out, inputs, 0));
        const Sampler& tex = inputs[1];
        // An unbounded texture is its own tile, over the pixels rendered.
        const PixelRect t = tiled ? tile : tex.region();
        const double ox = tiled ? origin.x : t.x, oy = tiled ? origin.y : t.y;
        // Each texture pixel's luma once: the gradients read it four times.
        const distortion::PixelTable<double> lumas(tex, distortion::heldBytes(out, inputs, 1), once,
                                                   [](const float* p, double& l) { l = luma(p); });
        distortion::forRowBands(out, once, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const double* below = lumas.row(distortion::tileIndex(y - 1, oy, t.y, t.height));
                const double* row = lumas.row(distortion::tileIndex(y, oy, t.y, t.height));
                const double* above = lumas.row(distortion::tileIndex(y + 1, oy, t.y, t.height));
                distortion::TileWalk left = distortion::tileWalk(out.region.x - 1, ox, t.x, t.width);
                distortion::TileWalk middle = distortion::tileWalk(out.region.x, ox, t.x, t.width);
                distortion::TileWalk right = distortion::tileWalk(out.region.x + 1, ox, t.x, t.width);
                float* o = out.row(y);
                for (int x = out.region.x; x < out.region.maxX(); ++x, o += 4) {
                    const double gx = (row[right.index] - row[left.index]) / 2;
                    const double gy = (above[middle.index] - below[middle.index]) / 2;
                    source.sample(x + 0.5 + scale * gx, y + 0.5 + scale * gy, o);
                    left.next(), middle.next(), right.next();
                }
            }
        });
    };
    const GeneralKernel kernel("CIGlassDistortion", routine, {}, KernelTiles::Engine, KernelInputs::BytesWhereHeld);
    const RegionOfInterest roi = [reach, tiled, tile, origin](int index, const Rect& dest) {
        if (index == 0)
            return outsetRect(dest, reach, reach);
        // With the neighbours of the gradient.
        return tiled ? distortion::tiledSourceRect(tile, origin.x, origin.y, outsetRect(dest, 1, 1))
                     : outsetRect(dest, 1, 1);
    };
    const std::vector<Sampler> inputs{Sampler(input), Sampler(texture, Sampling::Nearest)};
    return once ? kernel.applyOnce(input.extent(), inputs, roi) : kernel.apply(input.extent(), inputs, roi);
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
