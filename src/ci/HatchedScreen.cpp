// CIHatchedScreen: two perpendicular line screens crossed,
// turned by "inputAngle" about "inputCenter".
// The output is the screen's grey (see HalftoneScreens.h) of the input's
// luma, with the input's alpha and extent.

#include "ci/BuiltInFilters.h"
#include "ci/HalftoneScreens.h"

namespace ci {

void registerHatchedScreenFilter()
{
    static const FilterDescription description{
        .name = "CIHatchedScreen",
        .displayName = "Hatched Screen",
        .categories = {"CICategoryHalftoneEffect", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = halftone::screenInputs(true),
    };
    registerFilterFunction(description, [](const FilterInputs& in) {
        return halftone::screenFilterOutput(in, halftone::Screen::Hatched);
    });
}

} // namespace ci
