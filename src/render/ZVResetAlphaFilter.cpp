// ZVResetAlphaFilter ("Custom Alpha Filter"): every pixel opaque, its red,
// green and blue taken as they are (not unpremultiplied). The histograms are
// read through it.

#include "ci/Kernel.h"
#include "render/ZVRendererFilters.h"

namespace {

// A single-input colour kernel over the image's own extent: outputImage() looks the input up by
// name, gives a null image when there is none, and otherwise copies colour pixel by pixel and
// overwrites alpha.
class ZVResetAlphaFilter final : public ci::Filter {
public:
    ZVResetAlphaFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVResetAlphaFilter",
            .displayName = "Custom Alpha Filter",
            .categories = {"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryInterlaced",
                           "CICategoryNonSquarePixels"},
            .inputs = {ci::valueInput("inputImage", ci::Value::Kind::Image)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        // Built on the first call that has an image, then shared by every instance, so the lambda
        // must not capture anything belonging to one call.
        static const ci::ColorKernel kernel("resetAlphaFilter", 1, [](const ci::ColorKernelSpan& span) {
            const float* in = span.inputs[0];
            float* out = span.output;
            for (int i = 0; i < span.count; ++i) {
                // Premultiplied half-covered red (0.5, 0, 0, 0.5) comes out as (0.5, 0, 0, 1), a
                // darker red.
                out[4 * i + 0] = in[4 * i + 0];
                out[4 * i + 1] = in[4 * i + 1];
                out[4 * i + 2] = in[4 * i + 2];
                out[4 * i + 3] = 1;
            }
        });
        return kernel.apply(input.extent(), {input});
    }
};

} // namespace

void registerZVResetAlphaFilter()
{
    ci::registerFilterClass<ZVResetAlphaFilter>();
}
