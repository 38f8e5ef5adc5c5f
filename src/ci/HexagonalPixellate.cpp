// CIHexagonalPixellate: a grid of hexagons s = "inputScale" wide (flat sides
// left and right), rows s √3 / 2 apart and every other row shifted by s / 2,
// one centred on "inputCenter". Each pixel belongs to the hexagon whose
// centre is nearest its own and takes the mean of that hexagon's pixels that
// lie inside the input; a pixel centre exactly between two centres goes to
// the lower row, then to the right. A scale of 0 or less gives the input.
// Extent: the input's.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/StylizeCells.h"

#include <algorithm>
#include <cmath>

namespace ci {
namespace {

Image hexagonalPixellateOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double requested = in.number("inputScale");
    if (!(requested > 0))
        return input;
    const double width = std::clamp(requested, 1.0, 100.0);
    const double rowHeight = width * std::sqrt(3.0) / 2;
    const Vector centre = in.vector("inputCenter");
    return applyCellMeans("CIHexagonalPixellate", input,
                          {CellLattice::Shape::Hexagons, width, rowHeight, reducedCentre(centre.valueAtIndex(0), width),
                           reducedCentre(centre.valueAtIndex(1), 2 * rowHeight)});
}

} // namespace

void registerHexagonalPixellateFilter()
{
    static const FilterDescription description{
        .name = "CIHexagonalPixellate",
        .displayName = "Hexagonal Pixellate",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputScale", "CIAttributeTypeDistance", 8.0, 1.0, 100.0)},
    };
    registerFilterFunction(description, hexagonalPixellateOutput);
}

} // namespace ci
