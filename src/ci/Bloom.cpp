// CIBloom: per premultiplied channel, input + k × max(0, G_r(input) − input),
// G_r = CIGaussianBlur of r = "inputRadius", k = "inputIntensity", clamped
// to valid premultiplied colour: the bright surround spreads in and nothing
// darkens. The output reaches as far as the blur does. A radius or an
// intensity of 0 gives the input.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/GlowFilters.h"

namespace ci {
namespace {

Image bloomOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const GlowAmounts amounts = glowAmounts(in);
    if (amounts.changesNothing())
        return input;
    const Image blurred = Filter::filterWithName("CIGaussianBlur",
        {{"inputImage", input}, {"inputRadius", amounts.radius}})->outputImage();
    return applyGlow("CIBloom", input, blurred, amounts.intensity, true, blurred.extent());
}

} // namespace

void registerBloomFilter()
{
    static const FilterDescription description = glowDescription("CIBloom", "Bloom");
    registerFilterFunction(description, bloomOutput);
}

} // namespace ci
