// CIComicEffect: CILineOverlay of the input at its defaults, source over
// CICMYKHalftone of the input at its defaults.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"

namespace ci {
namespace {

Image comicEffectOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Image halftone = Filter::filterWithName("CICMYKHalftone", {{"inputImage", input}})->outputImage();
    return Filter::filterWithName("CILineOverlay", {{"inputImage", input}})
        ->outputImage()
        .imageByCompositingOverImage(halftone);
}

} // namespace

void registerComicEffectFilter()
{
    static const FilterDescription description{
        .name = "CIComicEffect",
        .displayName = "Comic Effect",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage")},
    };
    registerFilterFunction(description, comicEffectOutput);
}

} // namespace ci
