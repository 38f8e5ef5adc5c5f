// CIGaussianBlur: "inputRadius" is the standard deviation, in pixels. The
// output reaches 3 sigma past the input on every side; the input is
// transparent outside its extent.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"

#include <algorithm>
#include <cmath>

namespace ci {
namespace {

class GaussianBlur final : public Filter {
public:
    GaussianBlur() : Filter(description()) {}

    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CIGaussianBlur",
            .displayName = "Gaussian Blur",
            .categories = {"CICategoryBlur", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage"),
                       numberInput("inputRadius", "CIAttributeTypeDistance", 10.0, 0.0, 100.0)},
        };
        return d;
    }

    Image outputImage() const override
    {
        const Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        double sigma = finiteNumberValue("inputRadius");
        if (!(sigma > 0))
            return input;
        sigma = std::min(sigma, maximumBlurRadius);
        return applyRegionConvolution("CIGaussianBlur", input, gaussianBlurReach(sigma), 3 * sigma,
            [sigma](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, SourceEdges edges) {
                gaussianBlur(source, destination, sigma, edges);
            });
    }
};

} // namespace

void registerGaussianBlurFilter()
{
    registerFilterClass<GaussianBlur>();
}

} // namespace ci
