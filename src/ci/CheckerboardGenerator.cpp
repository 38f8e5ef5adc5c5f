// CICheckerboardGenerator: an infinite checkerboard of two colours, squares
// of "inputWidth" pixels with a corner at "inputCenter"; the square above and
// to the right of the centre has "inputColor0". "inputSharpness" 1 gives hard
// edges; lower values blend the colours over a band of (1 − sharpness) × width
// (the band rule of GeneratorRows.h along each axis, the two multiplied).

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/GeneratorRows.h"
#include "ci/Kernel.h"

#include <vector>

namespace ci {
namespace {

Image checkerboardOutput(const FilterInputs& in)
{
    const Point centre = in.vector("inputCenter").toPoint();
    const Color colour0 = in.value("inputColor0").toColor();
    const auto color0 = colour0.premultiplied();
    const auto color1 = in.value("inputColor1").toColor().premultiplied();
    const double width = in.number("inputWidth");
    const double sharpness = std::clamp(in.number("inputSharpness"), 0.0, 1.0);
    if (!(width > 0)) {
        // No squares: the whole plane is the first colour.
        return Image::imageWithColor(colour0);
    }
    const double halfBand = (1 - sharpness) * width / 2;
    const GeneralKernel kernel("CICheckerboardGenerator", [=](const KernelOutput& out, std::span<const Sampler>) {
        // A column's band value is the same on every row.
        std::vector<double> columns(std::size_t(out.region.width));
        for (int x = out.region.x; x < out.region.maxX(); ++x)
            columns[std::size_t(x - out.region.x)] = bandValue(x + 0.5 - centre.x, width, halfBand);
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            const double vy = bandValue(y + 0.5 - centre.y, width, halfBand);
            float* row = out.row(y);
            for (const double vx : columns) {
                mixBandColours(color0, color1, vx * vy, row);
                row += 4;
            }
        }
    });
    return kernel.apply(infiniteRect(), {}, {});
}

} // namespace

void registerCheckerboardGeneratorFilter()
{
    static const FilterDescription description{
        .name = "CICheckerboardGenerator",
        .displayName = "Checkerboard",
        .categories = {"CICategoryGenerator", "CICategoryVideo", "CICategoryStillImage", "CICategoryHighDynamicRange",
                       "CICategoryBuiltIn"},
        .inputs = bandPatternInputs(),
    };
    registerFilterFunction(description, checkerboardOutput);
}

} // namespace ci
