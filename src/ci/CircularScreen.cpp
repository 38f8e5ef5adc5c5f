// CICircularScreen: rings about "inputCenter", "inputWidth"
// pixels apart.
// The output is the screen's grey (see HalftoneScreens.h) of the input's
// luma, with the input's alpha and extent.

#include "ci/BuiltInFilters.h"
#include "ci/HalftoneScreens.h"

namespace ci {

void registerCircularScreenFilter()
{
    static const FilterDescription description{
        .name = "CICircularScreen",
        .displayName = "Circular Screen",
        .categories = {"CICategoryHalftoneEffect", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = halftone::screenInputs(false),
    };
    registerFilterFunction(description, [](const FilterInputs& in) {
        return halftone::screenFilterOutput(in, halftone::Screen::Circular);
    });
}

} // namespace ci
