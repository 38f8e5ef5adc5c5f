// CIPixellate: squares of side s = "inputScale" placed so that "inputCenter"
// is a square's centre; each pixel (by its centre) belongs to one square and
// takes the mean of the square's pixels that lie inside the input. A scale
// of 0 or less makes no squares and gives the input. Extent: the input's.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/StylizeCells.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    const double cx = reducedCentre(centre.valueAtIndex(0), scale);
    const double cy = reducedCentre(centre.valueAtIndex(1), scale);
    auto cell = [scale](double p, double c) { return int(std::floor((p - c) / scale + 0.5)); };
    return applyCellMeans("CIPixellate", input, scale, [=](const PixelRect& r, int* cellI, int* cellJ) {
        std::vector<int> columns(std::size_t(r.width));
        for (int x = 0; x < r.width; ++x)
            columns[std::size_t(x)] = cell(r.x + x + 0.5, cx);
        for (int y = r.y; y < r.maxY(); ++y) {
            const int j = cell(y + 0.5, cy);
            std::copy(columns.begin(), columns.end(), cellI);
            std::fill_n(cellJ, r.width, j);
            cellI += r.width, cellJ += r.width;
        }
    });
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
