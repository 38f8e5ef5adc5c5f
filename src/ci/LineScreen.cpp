// CILineScreen: parallel lines "inputWidth" pixels apart,
// running along x at angle 0, turned by "inputAngle" about "inputCenter".
// The output is the screen's grey (see HalftoneScreens.h) of the input's
// luma, with the input's alpha and extent.

#include "ci/BuiltInFilters.h"
#include "ci/HalftoneScreens.h"

namespace ci {

void registerLineScreenFilter()
{
    static const FilterDescription description{
        .name = "CILineScreen",
        .displayName = "Line Screen",
        .categories = {"CICategoryHalftoneEffect", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = halftone::screenInputs(true),
    };
    registerFilterFunction(description, [](const FilterInputs& in) {
        return halftone::screenFilterOutput(in, halftone::Screen::Line);
    });
}

} // namespace ci
