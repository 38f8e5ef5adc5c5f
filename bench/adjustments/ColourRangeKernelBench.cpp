// The colour-range diameter filter beside libvips computing the same
// distance, in one process, on the engine benchmarks' 4096 x 4096 RGBA8
// picture (opaque), both on 8 threads and both writing every result pixel
// to memory. libvips: the HSV from vips_bandrank (greatest and least
// component) and vips_ifthenelse (the hue's sector), the chroma point from
// vips_math's sine and cosine of the hue, the distance from products and a
// square root, and the ramp as one vips_linear cast to 8 bits. The outputs
// are compared (within 1/255) before the pair is timed.

#include "adjustments/ZVAdjustmentsFilters.h"
#include "render/ZVRendererFilters.h"
#include "ColourRangeVips.h"
#include "support/EngineBenchSupport.h"

#include <array>
#include <cmath>

namespace bench {
namespace {

// A colour of the picture's middle and the widest range (slider at 200).
constexpr double kTarget[3] = {0.65, 0.45, 0.4};
constexpr double kDiameter = 200;

ci::Image ourMask()
{
    return applyFilter("ZVSmartReplaceColorDiameterFilter",
                       {{"inputImage", ourImage(picture())},
                        {"targetColor", ci::Color(kTarget[0], kTarget[1], kTarget[2])},
                        {"diameter", kDiameter}});
}

VipsImage* theirMask(VipsChain& chain, VipsImage* in)
{
    VipsImage* q = in ? colourRangeWeight(chain, in, {kTarget[0], kTarget[1], kTarget[2]}, kDiameter) : nullptr;
    VipsImage* alpha = q ? runVips(chain, [&](VipsImage** out) { return vips_extract_band(in, out, 3, nullptr); }) : nullptr;
    if (!q || !alpha)
        return nullptr;
    VipsImage* bands[4] = {q, q, q, alpha};
    return runVips(chain, [&](VipsImage** out) { return vips_bandjoin(bands, out, 4, nullptr); });
}

std::vector<Case> cases()
{
    return {pair("ColourRangeMask", ourMask, onPicture(theirMask))};
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    registerRendererFilters();
    registerAdjustmentsFilters();
    return bench::runEngineBenchmarks(argc, argv, bench::cases(), {{"Memcpy", bench::memcpyBaseline}});
}
