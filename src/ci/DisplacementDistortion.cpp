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
    const double reach = std::abs(scale) / 2 + 1;
    // Bytes read where they lie make wide margins cheap: tile by tile then.
    const bool once = distortion::readsWideMargins(reach) && !distortion::heldAsBytes(input);
    const auto routine = [=](const KernelOutput& out, std::span<const Sampler> inputs) {
        const distortion::WarpSource source(inputs[0], distortion::heldBytes(out, inputs, 0));
        const Sampler& map = inputs[1];
        // An unbounded displacement image is its own tile, over the pixels rendered.
        const PixelRect t = tiled ? tile : map.region();
        const double ox = tiled ? 0 : t.x, oy = tiled ? 0 : t.y;
        // Each map pixel's shift once: the tile repeats over the output.
        struct Shift {
            double dx = 0, dy = 0;
        };
        const distortion::PixelTable<Shift> shifts(map, distortion::heldBytes(out, inputs, 1), once,
                                                   [scale](const float* m, Shift& shift) {
                                                       if (m[3] > 0) {
                                                           shift.dx = scale * (std::clamp(double(m[0]) / m[3], 0.0, 1.0) - 0.5);
                                                           shift.dy = scale * (std::clamp(double(m[1]) / m[3], 0.0, 1.0) - 0.5);
                                                       }
                                                   });
        distortion::forRowBands(out, once, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const Shift* row = shifts.row(distortion::tileIndex(y, oy, t.y, t.height));
                distortion::TileWalk column = distortion::tileWalk(out.region.x, ox, t.x, t.width);
                float* o = out.row(y);
                for (int x = out.region.x; x < out.region.maxX(); ++x, o += 4, column.next()) {
                    const Shift& shift = row[column.index];
                    source.sample(x + 0.5 + shift.dx, y + 0.5 + shift.dy, o);
                }
            }
        });
    };
    const GeneralKernel kernel("CIDisplacementDistortion", routine, {}, KernelTiles::Engine, KernelInputs::BytesWhereHeld);
    const RegionOfInterest roi = [reach, tiled, tile](int index, const Rect& dest) {
        if (index == 0)
            return outsetRect(dest, reach, reach);
        return tiled ? distortion::tiledSourceRect(tile, 0, 0, dest) : dest;
    };
    const std::vector<Sampler> inputs{Sampler(input), Sampler(displacement, Sampling::Nearest)};
    return once ? kernel.applyOnce(input.extent(), inputs, roi) : kernel.apply(input.extent(), inputs, roi);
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
