// CIPixellate: squares of side s = "inputScale" placed so that "inputCenter"
// is a square's centre; each pixel (by its centre) belongs to one square and
// takes the mean of the square's pixels that lie inside the input. A scale
// of 0 or less makes no squares and gives the input. Extent: the input's.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/StylizeCells.h"

#include <algorithm>

namespace ci {
namespace {

Image pixellateOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double requested = in.number("inputScale");
    if (!(requested > 0))
        return input;
    const double scale = std::clamp(requested, 1.0, 100.0);
    const Vector centre = in.vector("inputCenter");
    return applyCellMeans("CIPixellate", input,
                          {CellLattice::Shape::Squares, scale, scale, reducedCentre(centre.valueAtIndex(0), scale),
                           reducedCentre(centre.valueAtIndex(1), scale)});
}

} // namespace

void registerPixellateFilter()
{
    static const FilterDescription description{
        .name = "CIPixellate",
        .displayName = "Pixellate",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputScale", "CIAttributeTypeDistance", 8.0, 1.0, 100.0)},
    };
    registerFilterFunction(description, pixellateOutput);
}

} // namespace ci
