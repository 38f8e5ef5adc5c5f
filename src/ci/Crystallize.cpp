// CICrystallize: one seed per cell of a square grid of spacing r = "inputRadius"
// whose cell (0, 0) starts at "inputCenter", jittered inside its cell by a
// hash of the cell's index; each pixel takes the input's pixel at the seed
// nearest its centre among those of the 3 × 3 cells around its own (Voronoi
// cells). A seed outside the input reads its nearest pixel inside. A radius
// of 0 or less gives the input. Extent: the input's.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/StylizeCells.h"

#include <algorithm>

namespace ci {
namespace {

Image crystallizeOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double requested = in.number("inputRadius");
    if (!(requested > 0))
        return input;
    const Vector centre = in.vector("inputCenter");
    return applySeedColours("CICrystallize", input, std::clamp(requested, 1.0, 100.0), centre.valueAtIndex(0),
                            centre.valueAtIndex(1), SeedRule::Nearest);
}

} // namespace

void registerCrystallizeFilter()
{
    static const FilterDescription description{
        .name = "CICrystallize",
        .displayName = "Crystallize",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 20.0, 1.0, 100.0),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150))},
    };
    registerFilterFunction(description, crystallizeOutput);
}

} // namespace ci
