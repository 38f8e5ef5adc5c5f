// CIGloom: per premultiplied channel, input − k × max(0, input − G_r(input)),
// G_r = CIGaussianBlur of r = "inputRadius", k = "inputIntensity", clamped
// to valid premultiplied colour: highlights dull and nothing brightens. The
// blur reads the input's edge pixels repeated outward, so a layer's border
// does not fade; the extent is the input's. A radius or an intensity of 0
// gives the input.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"
#include "ci/GlowFilters.h"

#include <cmath>

namespace ci {
namespace {

Image gloomOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const GlowAmounts amounts = glowAmounts(in);
    if (amounts.changesNothing())
        return input;
    // The edge pixels repeated a sigma past the blur's reach (its recursive
    // passes' tails read that far, by less than 1e-4 beyond): then finite,
    // a wide blur runs over the whole area at once, as the Gaussian's own
    // choice has it, not tile by tile.
    const int reach = gaussianBlurReach(amounts.radius);
    const double repeated = reach + std::ceil(amounts.radius);
    Image source = input.imageByClampingToExtent();
    const Image held = source.imageByCroppingToRect(outsetRect(input.extent(), repeated, repeated));
    if (gaussianRendersWholeAreas(held, amounts.radius))
        source = held;
    const Image blurred = Filter::filterWithName("CIGaussianBlur",
        {{"inputImage", source}, {"inputRadius", amounts.radius}})->outputImage();
    return applyGlow("CIGloom", input, blurred, amounts.intensity, false, input.extent());
}

} // namespace

void registerGloomFilter()
{
    static const FilterDescription description = glowDescription("CIGloom", "Gloom");
    registerFilterFunction(description, gloomOutput);
}

} // namespace ci
