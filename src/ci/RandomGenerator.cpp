// CIRandomGenerator: an infinite image of noise. Pixel (x, y) gets four
// independent values uniform in [0, 1) from a counter-based hash of its
// integer coordinates and the channel (see randomRow), so a pixel has the
// same value whatever the tiling or the order of the render. The fourth
// value is alpha; the colour is premultiplied by it.

#include "ci/BuiltInFilters.h"
#include "ci/ColorEffectRows.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

namespace ci {
namespace {

Image randomGeneratorOutput(const FilterInputs&)
{
    static const GeneralKernel kernel(
        "CIRandomGenerator",
        [](const KernelOutput& out, std::span<const Sampler>) {
            randomRows(out.pixels, out.rowStride, out.region.x, out.region.y, out.region.width, out.region.height);
        },
        [](const KernelByteOutput& out) {
            randomByteRows(out.bytes, out.rowStride, out.region.x, out.region.y, out.region.width, out.region.height,
                           out.format, out.outputUncached);
        });
    return kernel.apply(infiniteRect(), {}, {});
}

} // namespace

void registerRandomGeneratorFilter()
{
    static const FilterDescription description{
        .name = "CIRandomGenerator",
        .displayName = "Random Generator",
        .categories = {"CICategoryGenerator", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {},
    };
    registerFilterFunction(description, randomGeneratorOutput);
}

} // namespace ci
