// CIPointillize: the seeds of CICrystallize; each pixel takes the input's
// pixel at the highest-priority seed (by the same hash) of the 3 × 3 cells
// around its own whose disc of radius r = "inputRadius" covers its centre,
// else at the nearest of those seeds, so that no pixel is left uncovered. A
// radius of 0 or less gives the input. Extent: the input's.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/StylizeCells.h"

#include <algorithm>

namespace ci {
namespace {

Image pointillizeOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double requested = in.number("inputRadius");
    if (!(requested > 0))
        return input;
    const Vector centre = in.vector("inputCenter");
    return applySeedColours("CIPointillize", input, std::clamp(requested, 1.0, 100.0), centre.valueAtIndex(0),
                            centre.valueAtIndex(1), SeedRule::CoveringDisc);
}

} // namespace

void registerPointillizeFilter()
{
    static const FilterDescription description{
        .name = "CIPointillize",
        .displayName = "Pointillize",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 20.0, 1.0, 100.0),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150))},
    };
    registerFilterFunction(description, pointillizeOutput);
}

} // namespace ci
