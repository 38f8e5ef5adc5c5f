// CIStripesGenerator: infinite vertical stripes of "inputWidth" pixels, a
// boundary at the x of "inputCenter", "inputColor0" on the stripe to its
// right and the colours alternating. "inputSharpness" 1 gives hard edges;
// lower values blend the colours over (1 − sharpness) × width by the
// checkerboard's band rule (GeneratorRows.h). A width ≤ 0 gives the first
// colour everywhere, as the checkerboard does. The stripes are constant
// along y: a region's first row is made and copied to the others.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/GeneratorRows.h"
#include "ci/Kernel.h"
#include "ci/PixelRows.h"

#include <cstring>
#include <vector>

namespace ci {
namespace {

struct Stripes {
    double centreX, width, halfBand;
    std::array<float, 4> colour0, colour1;

    void row(float* out, int x, int count) const
    {
        for (int i = 0; i < count; ++i, out += 4)
            mixBandColours(colour0, colour1, bandValue(x + i + 0.5 - centreX, width, halfBand), out);
    }
};

Image stripesOutput(const FilterInputs& in)
{
    const Color colour0 = in.value("inputColor0").toColor();
    const double width = in.number("inputWidth");
    const double sharpness = std::clamp(in.number("inputSharpness"), 0.0, 1.0);
    if (!(width > 0))
        return Image::imageWithColor(colour0);
    const Stripes stripes{in.vector("inputCenter").X(), width, (1 - sharpness) * width / 2, colour0.premultiplied(),
                          in.value("inputColor1").toColor().premultiplied()};
    const GeneralKernel kernel(
        "CIStripesGenerator",
        [stripes](const KernelOutput& out, std::span<const Sampler>) {
            const PixelRect& r = out.region;
            if (r.height <= 0)
                return;
            stripes.row(out.row(r.y), r.x, r.width);
            for (int y = r.y + 1; y < r.maxY(); ++y)
                std::memcpy(out.row(y), out.row(r.y), std::size_t(r.width) * 4 * sizeof(float));
        },
        [stripes](const KernelByteOutput& out) {
            const PixelRect& r = out.region;
            if (r.height <= 0)
                return;
            std::vector<float> floats(std::size_t(r.width) * 4);
            stripes.row(floats.data(), r.x, r.width);
            convertRowFromFloat(floats.data(), out.format, reinterpret_cast<std::byte*>(out.row(r.y)), r.width);
            for (int y = r.y + 1; y < r.maxY(); ++y)
                std::memcpy(out.row(y), out.row(r.y), std::size_t(r.width) * 4);
        });
    return kernel.apply(infiniteRect(), {}, {});
}

} // namespace

void registerStripesGeneratorFilter()
{
    static const FilterDescription description{
        .name = "CIStripesGenerator",
        .displayName = "Stripes",
        .categories = {"CICategoryGenerator", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = bandPatternInputs(),
    };
    registerFilterFunction(description, stripesOutput);
}

} // namespace ci
