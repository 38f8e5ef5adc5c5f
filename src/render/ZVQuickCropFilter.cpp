// ZVQuickCropFilter: an image cut to "inputRectangle" (x, y, width, height in
// Core Image space) with a soft edge: pixels whose centre lies at least half
// a pixel inside keep their value, nearer the edge they fade linearly to 0,
// so a whole-pixel rectangle keeps exactly the pixels inside it.

#include "ci/Kernel.h"
#include "render/ZVPixelMath.h"
#include "render/ZVRendererFilters.h"

#include <algorithm>
#include <cmath>

namespace {

class ZVQuickCropFilter final : public ci::Filter {
public:
    ZVQuickCropFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVQuickCropFilter",
            .displayName = "ZVQuickCropFilter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"),
                       ci::vectorInput("inputRectangle", "CIAttributeTypeRectangle", ci::Vector(0, 0, 0, 0))},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        const ci::Rect rect = vectorValue("inputRectangle").toRect();
        const double x0 = rect.origin.x, y0 = rect.origin.y;
        const double x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
        const ci::ColorKernel kernel("ZVQuickCropFilter", 1, [=](const ci::ColorKernelSpan& span) {
            const double y = span.y;
            const double inside = std::min(y - y0, y1 - y);
            auto fade = [&](int from, int to) {
                for (int i = from; i < to; ++i) {
                    const double x = span.x + i;
                    const float weight = zvpixel::clamp01(float(2 * std::min({x - x0, x1 - x, inside})));
                    for (int c = 0; c < 4; ++c)
                        span.output[4 * i + c] = span.inputs[0][4 * i + c] * weight;
                }
            };
            // Pixels half a pixel or more inside keep their value: copied,
            // but for the ones at either end, which the rule decides.
            int first = span.count, last = span.count;
            if (inside >= 1.0) {
                first = std::clamp(int(std::ceil(x0 + 0.5 - span.x)) + 1, 0, span.count);
                last = std::clamp(int(std::floor(x1 - 0.5 - span.x)), first, span.count);
            }
            fade(0, first);
            std::copy(span.inputs[0] + 4 * first, span.inputs[0] + 4 * last, span.output + 4 * first);
            fade(last, span.count);
        }, ci::ColorKernelReads::ColorsAndPosition);
        return kernel.apply(ci::intersectRects(input.extent(), rect), {input});
    }
};

} // namespace

void registerZVQuickCropFilter()
{
    ci::registerFilterClass<ZVQuickCropFilter>();
}
