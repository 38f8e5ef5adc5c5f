// ZVReflectionFilter: the bottom band of "inputImage", "height" pixels high
// (at most the image's height), mirrored below the image "space" pixels
// under its bottom edge and fading downwards: weight "opacity" × (1 − t /
// "cutOffValue")³ at t from 0 (the reflection's top) to 1 (its bottom), 0
// beyond the cut-off. The whole is moved up so that its lower-left corner is
// the image's own lower-left corner; the image's band is read wherever the
// image lies. A band of no height gives the image unchanged.

#include "effects/ZVEffectsFilters.h"

#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "render/ZVRendererFilters.h"

#include <algorithm>
#include <cmath>

namespace {

class ZVReflectionFilter final : public ci::Filter {
public:
    ZVReflectionFilter() : Filter(description()) {}

    // The image is no image input: the filter chain feeds this filter its own way.
    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVReflectionFilter",
            .displayName = "Custom Zanvora Reflection Filter",
            .categories = effectsFilterCategories(),
            .inputs = {ci::valueInput("inputImage", ci::Value::Kind::Image),
                       ci::valueInput("height", ci::Value::Kind::Number),
                       ci::valueInput("space", ci::Value::Kind::Number),
                       ci::valueInput("opacity", ci::Value::Kind::Number),
                       ci::valueInput("cutOffValue", ci::Value::Kind::Number)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        const ci::Rect E = input.extent();
        const double rezHeight = std::min(numberValue("height"), E.size.height);
        if (!(rezHeight > 0) || ci::isInfiniteRect(E))
            return input;
        const double space = float(numberValue("space"));
        const float opacity = float(numberValue("opacity"));
        const float cutoff = float(numberValue("cutOffValue"));

        // The reflection occupies (E.x, E.y, E.width, rezHeight); its row at
        // height h above E.y shows the image's row at E.y + rezHeight − h.
        const double bottom = E.origin.y;
        const ci::WarpKernel mirror("reflection", [bottom, rezHeight](const ci::WarpKernelSpan& span) {
            const double sourceY = 2 * bottom + rezHeight - span.y;
            for (int i = 0; i < span.count; ++i) {
                span.sourcePoints[2 * i] = span.x + i;
                span.sourcePoints[2 * i + 1] = sourceY;
            }
        });
        const ci::Rect band(E.origin.x, bottom, E.size.width, rezHeight);
        const ci::Image mirrored = mirror.apply(band, ci::Sampler(input), [bottom, rezHeight](int, const ci::Rect& dest) {
            const double top = 2 * bottom + rezHeight - dest.origin.y;
            const double low = 2 * bottom + rezHeight - (dest.origin.y + dest.size.height);
            return ci::outsetRect(ci::Rect(dest.origin.x, low, dest.size.width, top - low), 1, 1);
        });
        // Premultiplied pixels: weighting alpha after unpremultiplying is weighting all four.
        const ci::ColorKernel fade("yValueOfX", 1, [=](const ci::ColorKernelSpan& span) {
            const float t = float(1 - (span.y - bottom) / rezHeight);
            float w = 0;
            if (t <= cutoff) {
                const float x = 1 - t / cutoff;
                w = x * x * x;
            }
            w *= opacity;
            for (int i = 0; i < 4 * span.count; ++i)
                span.output[i] = span.inputs[0][i] * w;
        }, ci::ColorKernelReads::ColorsAndPosition);
        const ci::Image reflection = fade.apply(band, {mirrored});

        const double lift = float(rezHeight + space);
        const ci::Image lifted = input.imageByApplyingTransform(ci::AffineTransform::translation(0, lift));
        return outputOfFilter("ZVSourceOverCompositing",
                              {{"inputImage", reflection}, {"inputBackgroundImage", lifted}});
    }
};

} // namespace

void registerZVReflectionFilter()
{
    ci::registerFilterClass<ZVReflectionFilter>();
}
