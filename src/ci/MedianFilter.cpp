// CIMedianFilter: the 3 × 3 median of each channel of the premultiplied
// pixels, which keeps colour within alpha. The input is transparent outside
// its extent; the output keeps the input's extent.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"

namespace ci {
namespace {

class MedianFilter final : public Filter {
public:
    MedianFilter() : Filter(description()) {}

    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CIMedianFilter",
            .displayName = "Blur Median",
            .categories = {"CICategoryBlur", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage")},
        };
        return d;
    }

    Image outputImage() const override
    {
        const Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        return applyRegionConvolution("CIMedianFilter", input, 1, 0,
            [](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, SourceEdges) {
                medianFilter(source, destination);
            });
    }
};

} // namespace

void registerMedianFilter()
{
    registerFilterClass<MedianFilter>();
}

} // namespace ci
