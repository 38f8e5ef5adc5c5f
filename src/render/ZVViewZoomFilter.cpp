// ZVViewZoomFilter ("ZV Zoom Filter"): the canvas's image read pixel by pixel
// with nearest sampling, for hard pixel edges when magnified. Sampled at the
// pixel centres it gives the input's pixels unchanged; the canvas scales the
// result with nearest sampling itself.

#include "render/ZVRendererFilters.h"

namespace {

class ZVViewZoomFilter final : public ci::Filter {
public:
    ZVViewZoomFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVViewZoomFilter",
            .displayName = "ZV Zoom Filter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage")},
        };
        return d;
    }

    ci::Image outputImage() const override { return imageValue("inputImage"); }
};

} // namespace

void registerZVViewZoomFilter()
{
    ci::registerFilterClass<ZVViewZoomFilter>();
}
