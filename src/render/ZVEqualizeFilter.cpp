// ZVEqualizeFilter ("Custom Equalize Filter"): a linear stretch of the luma
// that keeps each pixel's hue. With "params" = (gain, offset) the luma Y of
// the unpremultiplied colour becomes Y′ = Y × gain + offset and the colour
// is scaled by Y′ / Y, each channel clamped to 0 to 1; a pixel of luma 0
// has no ratio and becomes the grey (Y′, Y′, Y′), clamped. Alpha is kept.
// The gain and offset are used as given; without them the luma is kept.

#include "ci/AdjustmentRows.h"
#include "ci/Kernel.h"
#include "platform/Log.h"
#include "render/ZVRendererFilters.h"

namespace {

class ZVEqualizeFilter final : public ci::Filter {
public:
    ZVEqualizeFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVEqualizeFilter",
            .displayName = "Custom Equalize Filter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::valueInput("params", ci::Value::Kind::Vector),
                       ci::valueInput("inputImage", ci::Value::Kind::Image)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        // Without a stretch the luma is kept: (1, 0).
        ci::Vector params(1, 0);
        if (hasValue("params"))
            params = finiteVectorValue("params");
        else
            ZV_LOG(QStringLiteral("ZVEqualizeFilter without \"params\": the luma is kept"));
        const float gain = float(params.X()), offset = float(params.Y());
        const ci::ColorKernel kernel("equalize", 1, [gain, offset](const ci::ColorKernelSpan& span) {
            ci::equalizeRow(span.inputs[0], span.output, span.count, gain, offset);
        });
        return kernel.apply(input.extent(), {input});
    }
};

} // namespace

void registerZVEqualizeFilter()
{
    ci::registerFilterClass<ZVEqualizeFilter>();
}
