// CIGloom: per premultiplied channel, input − k × max(0, input − G_r(input)),
// G_r = CIGaussianBlur of r = "inputRadius", k = "inputIntensity", clamped
// to valid premultiplied colour: highlights dull and nothing brightens. The
// blur reads the input's edge pixels repeated outward, so a layer's border
// does not fade; the extent is the input's. A radius or an intensity of 0
// gives the input.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/GlowFilters.h"

namespace ci {
namespace {

Image gloomOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const GlowAmounts amounts = glowAmounts(in);
    if (amounts.changesNothing())
        return input;
    const Image blurred = Filter::filterWithName("CIGaussianBlur",
        {{"inputImage", input.imageByClampingToExtent()}, {"inputRadius", amounts.radius}})->outputImage();
    return applyGlow("CIGloom", input, blurred, amounts.intensity, false, input.extent());
}

} // namespace

void registerGloomFilter()
{
    static const FilterDescription description = glowDescription("CIGloom", "Gloom");
    registerFilterFunction(description, gloomOutput);
}

} // namespace ci
