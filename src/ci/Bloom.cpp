// CIBloom: per premultiplied channel, input + k × max(0, G_r(input) − input),
// G_r = CIGaussianBlur of r = "inputRadius", k = "inputIntensity", clamped
// to valid premultiplied colour: the bright surround spreads in and nothing
// darkens. The output reaches as far as the blur does. A radius or an
// intensity of 0 gives the input.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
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
    // Transparent past the input as it is, but infinite: the blur then goes
    // tile by tile rather than once over the whole render, which here is
    // several times faster, until its reach is wide enough for the whole
    // area to cost less than the tiles' margins.
    const bool wholeArea = gaussianRendersWholeAreas(input, amounts.radius);
    const Image padded =
        wholeArea ? input : input.imageByCompositingOverImage(Image::imageWithColor(Color::clear()));
    const Image blurred = Filter::filterWithName("CIGaussianBlur",
        {{"inputImage", padded}, {"inputRadius", amounts.radius}})->outputImage();
    const Rect reach = outsetRect(input.extent(), 3 * amounts.radius, 3 * amounts.radius);
    return applyGlow("CIBloom", input, blurred, amounts.intensity, true, reach);
}

} // namespace

void registerBloomFilter()
{
    static const FilterDescription description = glowDescription("CIBloom", "Bloom");
    registerFilterFunction(description, bloomOutput);
}

} // namespace ci
