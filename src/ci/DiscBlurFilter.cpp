// CIDiscBlur: the mean over a disc of radius r = "inputRadius", each pixel
// weighed by its coverage clamp(r + 0.5 − d, 0, 1), d the distance of its
// centre. The output reaches ⌈r⌉ past the input; the input is transparent
// outside its extent.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"

#include <algorithm>

namespace ci {
namespace {

class DiscBlur final : public Filter {
public:
    DiscBlur() : Filter(description()) {}

    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CIDiscBlur",
            .displayName = "Disc Blur",
            .categories = {"CICategoryBlur", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage"),
                       numberInput("inputRadius", "CIAttributeTypeDistance", 8.0, 0.0, 100.0)},
        };
        return d;
    }

    Image outputImage() const override
    {
        const Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        const double radius = std::min(finiteNumberValue("inputRadius"), maximumBlurRadius);
        if (!(radius > 0))
            return input;
        const int reach = discBlurReach(radius);
        return applyRegionConvolution("CIDiscBlur", input, reach, reach,
            [radius](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, SourceEdges) {
                discBlur(source, destination, radius);
            });
    }
};

} // namespace

void registerDiscBlurFilter()
{
    registerFilterClass<DiscBlur>();
}

} // namespace ci
