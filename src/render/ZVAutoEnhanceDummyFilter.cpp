// ZVAutoEnhanceDummyFilter: no kernel; its output is "inputResultImage" as it
// is ("inputImage" is ignored). Auto Enhance computes its result itself and
// hands it through this filter so the result is committed the usual way.

#include "render/ZVRendererFilters.h"

namespace {

class ZVAutoEnhanceDummyFilter final : public ci::Filter {
public:
    ZVAutoEnhanceDummyFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVAutoEnhanceDummyFilter",
            .displayName = "ZVAutoEnhanceDummyFilter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::valueInput("inputImage", ci::Value::Kind::Image),
                       ci::valueInput("inputResultImage", ci::Value::Kind::Image)},
        };
        return d;
    }

    ci::Image outputImage() const override { return imageValue("inputResultImage"); }
};

} // namespace

void registerZVAutoEnhanceDummyFilter()
{
    ci::registerFilterClass<ZVAutoEnhanceDummyFilter>();
}
